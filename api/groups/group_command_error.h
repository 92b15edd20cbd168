#pragma once

#include "api/codec/codec.h"
#include "api/errors/binding_error.h"

#include <array>
#include <cstdint>

namespace mervanta {

// Why the core library refused a group command's setter (adding, changing or
// removing a member, setting the picture). Raised at the caller; it belongs
// to the binding errors, so a synchronous call lets it through unchanged.
// Each variant carries the core's text.
class GroupCommandError : public BindingError {
public:
    enum class Variant : int32_t {
        missingAlias = 0,
        attachmentNotReady = 1,
        badAttachmentEncryptionVersion = 2,
    };
    static constexpr std::array variantNames = {"missingAlias", "attachmentNotReady",
                                                "badAttachmentEncryptionVersion"};

    GroupCommandError(Variant variant, QString message) : BindingError(std::move(message)), m_variant(variant) {}

    Variant variant() const { return m_variant; }

    // "GroupCommandError.<variant>", so the text form reads
    // "GroupCommandError.attachmentNotReady(<core's text>)".
    QString typeName() const override
    {
        return QStringLiteral("GroupCommandError.") +
               QString::fromLatin1(variantNames[static_cast<std::size_t>(m_variant)]);
    }

    friend bool operator==(const GroupCommandError& a, const GroupCommandError& b)
    {
        return a.m_variant == b.m_variant && a.message() == b.message();
    }

private:
    Variant m_variant;
};

// A union on the wire: the i32 tag, then the one text.
template <>
struct Codec<GroupCommandError> {
    static constexpr qsizetype minSize = 8;
    static GroupCommandError read(ByteReader& r)
    {
        const int32_t tag = readUnionTag(r, int32_t(GroupCommandError::variantNames.size()));
        return GroupCommandError(static_cast<GroupCommandError::Variant>(tag), r.readText());
    }
};

} // namespace mervanta

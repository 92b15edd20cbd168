#pragma once

#include "api/attachments/attachment_media_info.h"
#include "api/attachments/mimetype.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

namespace mervanta {

// What the core library knows of a stored attachment.
struct AttachmentMetadata {
    // The file name; exports write the file under it. It comes from the
    // sender: reduce it to a safe last component before it names a file.
    QString name;
    int64_t size = 0;
    Mimetype mimetype;
    // Present for pictures and voice notes.
    std::optional<AttachmentMediaInfo> mediaInfo;

    static constexpr const char* typeName = "AttachmentMetadata";
    static constexpr std::array fieldNames = {"name", "size", "mimetype", "mediaInfo"};
    auto fields() { return std::tie(name, size, mimetype, mediaInfo); }
    auto fields() const { return std::tie(name, size, mimetype, mediaInfo); }
    friend bool operator==(const AttachmentMetadata&, const AttachmentMetadata&) = default;
};

} // namespace mervanta

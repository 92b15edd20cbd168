#pragma once

#include <QString>

#include <array>
#include <tuple>

namespace mervanta {

// Why reading or exporting a stored file failed.
struct AttachmentReadError {
    QString kind;
    QString message;

    // The event log's form: kind, ": ", message.
    QString logText() const { return kind + QLatin1String(": ") + message; }

    static constexpr const char* typeName = "AttachmentReadError";
    static constexpr std::array fieldNames = {"kind", "message"};
    auto fields() { return std::tie(kind, message); }
    auto fields() const { return std::tie(kind, message); }
    friend bool operator==(const AttachmentReadError&, const AttachmentReadError&) = default;
};

} // namespace mervanta

#pragma once

#include "api/contacts/uid.h"

#include <QList>
#include <QString>

#include <array>
#include <tuple>

namespace mervanta {

// A draft's header, replaced as a whole by editFields.
struct EmailFields {
    // The signed-in user's own identifier.
    Uid sender;
    QList<Uid> to;
    QList<Uid> cc;
    QList<Uid> bcc;
    QString subject;

    static constexpr const char* typeName = "EmailFields";
    static constexpr std::array fieldNames = {"sender", "to", "cc", "bcc", "subject"};
    auto fields() { return std::tie(sender, to, cc, bcc, subject); }
    auto fields() const { return std::tie(sender, to, cc, bcc, subject); }
    friend bool operator==(const EmailFields&, const EmailFields&) = default;
};

} // namespace mervanta

#pragma once

// A contact's shown name, and the two alias pickers of a contact: its e-mail
// address and its user name, chosen from the contact's aliases in the core
// library's order.

#include "api/handles/handle_types.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

// The name every place shows for a contact or group: the user's own
// nickname for it when one is set (not blank), else its display name.
QString contactShownName(const std::optional<QString>& nickname, const QString& display);
QString contactShownName(const Contact& contact);

// A user name: 3 to 254 ASCII letters, digits, "_", ".", "+" or "-", not made
// of digits only. Built once, at first use.
const QRegularExpression& usernamePattern();

// The first trimmed alias that contains "@".
std::optional<QString> getContactEmail(const QStringList& aliases);

// The first trimmed alias without "@" that is a user name.
std::optional<QString> getContactUsername(const QStringList& aliases);

// The same over the contact's aliases, read from the core library.
std::optional<QString> getContactEmail(const Contact& contact);
std::optional<QString> getContactUsername(const Contact& contact);

} // namespace mervanta

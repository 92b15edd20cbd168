#pragma once

// The markers of a mail body's list lines: bullets by the mail's bullet style
// and ordered numbers, brackets or letters by its numbering style.

#include "app/mail/engine/mail_format.h"

#include <QString>

#include <optional>

namespace mervanta {

// Bijective base 26 in "a" to "z": 1 "a", 26 "z", 27 "aa", 52 "az", 53 "ba",
// 702 "zz", 703 "aaa"; empty below 1.
QString mailListLetters(int number);

// The marker of a line of the list kind `list` (the line's "list" attribute:
// "bullet" or "ordered") at item number `number` (below 1 counts as 1); none
// for any other kind, which keeps the editor's own marker.
std::optional<QString> mailListMarker(const QString& list, const MailFormat& format, int number);

} // namespace mervanta

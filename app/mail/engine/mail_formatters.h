#pragma once

// The size and time texts of the mail and calendar panes.

#include "api/codec/codec.h"

#include <QString>

#include <cstdint>

namespace mervanta {

class AppLocalizations;

// Size with one decimal once it reaches a kilobyte, at most in gigabytes:
// 2048 gives "2.0 KB", 5 × 1024⁴ gives "5120.0 GB".
QString mailFileSize(int64_t bytes);

// An attachment's name as the mail screens show it: a name from another
// system may carry a path (only its last component shows, "\\" counting
// as a separator), and nothing in it may make it read otherwise than it
// ends (controls and direction marks show as "[U+XXXX]", as in chat).
QString mailShownAttachmentName(const QString& name);

// "HH:mm" for an instant on today's local date, otherwise abbreviated month
// and day in the catalogue's language and order ("Dec 13", "13. Dez.").
QString mailShortTime(const AppLocalizations& localizations, MicrosecondTime instant);
QString mailShortTime(const AppLocalizations& localizations, MicrosecondTime instant, MicrosecondTime now);

// Date and clock time of a quoted mail's header line in the catalogue's
// language, the clock as that language writes it ("Dec 13, 2026 3:05 PM").
QString mailQuoteTime(const AppLocalizations& localizations, MicrosecondTime instant);

} // namespace mervanta

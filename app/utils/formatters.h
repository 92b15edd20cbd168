#pragma once

// Text formatters shared by chat bubbles, transfer labels, conversation rows
// and the preferences: sizes, durations, clock times, dates and text scales.

#include "api/codec/codec.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace mervanta {

class AppLocalizations;

// Size in whole units of 1024, the remainder dropped: 1536 gives "1 KB",
// 1048575 gives "1023 KB"; a negative size stays in bytes.
QString formatFileSize(int64_t bytes);

// Size with one decimal once it reaches a kilobyte: 1536 gives "1.5 KB",
// 1048575 gives "1024.0 KB" (the division stops below 1024 before rounding).
QString formatTransferSize(int64_t bytes);

// The size divided by 1024 while it is at least 1024 and a larger unit is
// left among the first `unitCount` of B, KB, MB, GB, TB, PB and EB; bytes
// without decimals, larger units with one.
QString decimalSize(int64_t bytes, size_t unitCount);

// "mm:ss", or "hh:mm:ss" from one hour on (hours may take more digits).
QString formatDuration(std::chrono::microseconds duration);

// Clock time "HH:mm" in local time.
QString formatTimestamp(MicrosecondTime instant);

// "Today - Dec 13, 2026" for an instant after today's local midnight,
// "Yesterday - ..." for one in the 24 hours before it, else the date alone.
QString formatDateTime(MicrosecondTime instant);
// The same, measured from `now`.
QString formatDateTime(MicrosecondTime instant, MicrosecondTime now);

// Name of a text scale: the catalogue's small, medium and large for 0.8, 1.0
// and 1.2; any other factor as its decimal number ("1.1").
QString getFontSize(const AppLocalizations& localizations, double factor);

// A file name from outside as the interface shows it: each control
// character, each direction control or mark (which could make
// "invoice\u202Efdp.exe" read as "invoiceexe.pdf"), each line or paragraph
// separator, tag character and Hangul filler shows as a visible
// "[U+XXXX]", so the extension shown is the one the name ends with.
QString shownFileName(const QString& name);

// A number in its shortest decimal form, with at least one digit after the
// point for whole values ("2.0", "1.25").
QString shortestDecimal(double value);

} // namespace mervanta

/*
 * Turns sizes, durations, instants, text scales and file names into the texts the interface shows.
 * Sizes come in two styles: formatFileSize divides whole numbers, while formatTransferSize goes
 * through decimalSize and its floating-point division. The date functions take both the day's
 * start and the written date from IcuDateFormat. getFontSize falls back on shortestDecimal for
 * factors without a name.
 */
#include "app/utils/formatters.h"

#include "app_localizations.h"
#include "app/utils/icu_date_format.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace mervanta {

namespace {

// Each unit is 1024 times the one before. The largest int64_t is just under 8 EB, so no size needs
// a further unit.
constexpr std::array<const char*, 7> kUnits = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};

// Two digits at least: "5" becomes "05"; longer texts stay as they are.
QString twoDigits(int64_t value)
{
    QString text = QString::number(value);
    if (text.size() < 2) {
        text.prepend(QLatin1Char('0'));
    }
    return text;
}

// Controls, direction controls and marks, the line and paragraph separators
// (which break a name over two lines), the tag characters (invisible) and the
// Hangul fillers (shown as a blank or a box).
bool isControlOrDirection(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 ||
           (c >= 0xe0000 && c <= 0xe007f) || c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0;
}

} // namespace

QString shownFileName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    // Going through UCS-4 tests whole code points; in UTF-16 a tag character would arrive as two
    // surrogates and match no range.
    for (const char32_t c : name.toUcs4()) {
        if (isControlOrDirection(c)) {
            // Padded to four digits, longer codes kept whole: U+0007 gives "[U+0007]" and U+E0041
            // gives "[U+E0041]".
            shown += QStringLiteral("[U+%1]").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return shown;
}

QString formatFileSize(int64_t bytes)
{
    size_t unit = 0;
    while (bytes >= 1024 && unit < kUnits.size() - 1) {
        bytes /= 1024;
        ++unit;
    }
    return QString::number(bytes) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString formatTransferSize(int64_t bytes)
{
    return decimalSize(bytes, kUnits.size());
}

QString decimalSize(int64_t bytes, size_t unitCount)
{
    // At least one unit, so that units - 1 cannot wrap around for a count of 0, and at most the
    // table's length. With two units 1048576 stays at "1024.0 KB".
    const size_t units = std::clamp<size_t>(unitCount, 1, kUnits.size());
    double value = double(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit < units - 1) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString formatDuration(std::chrono::microseconds duration)
{
    const int64_t hours = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    // The cast gives the total minutes, and the remainder drops the full hours: 3725 seconds are
    // 62 minutes, so 2 remain beside 1 hour and 5 seconds, giving "01:02:05".
    const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count() % 60;
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count() % 60;
    QString text = twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    if (hours != 0) {
        text.prepend(twoDigits(hours) + QLatin1Char(':'));
    }
    return text;
}

QString formatTimestamp(MicrosecondTime instant)
{
    return IcuDateFormat::pattern(instant, QStringLiteral("HH:mm"));
}

QString formatDateTime(MicrosecondTime instant)
{
    return formatDateTime(instant, IcuDateFormat::now());
}

QString formatDateTime(MicrosecondTime instant, MicrosecondTime now)
{
    const MicrosecondTime today = IcuDateFormat::startOfLocalDay(now);
    const MicrosecondTime yesterday = today - std::chrono::hours(24);
    const QString date = IcuDateFormat::pattern(instant, QStringLiteral("MMM d, yyyy"));
    // The later bound is tested first, since an instant after today's start is also after
    // yesterday's.
    if (instant > today) {
        return QStringLiteral("Today - ") + date;
    }
    if (instant > yesterday) {
        return QStringLiteral("Yesterday - ") + date;
    }
    return date;
}

QString getFontSize(const AppLocalizations& localizations, double factor)
{
    // These comparisons are exact, so a factor must be the same double as the literal; a computed
    // 0.7999999999999999 is shown as that number.
    if (factor == 0.8) {
        return localizations.small();
    }
    if (factor == 1.0) {
        return localizations.medium();
    }
    if (factor == 1.2) {
        return localizations.large();
    }
    return shortestDecimal(factor);
}

QString shortestDecimal(double value)
{
    // Handled first, because the text for infinity has neither a point nor an "e" and would get
    // ".0" appended below.
    if (!std::isfinite(value)) {
        return std::isnan(value) ? QStringLiteral("NaN") : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    }
    // Fixed notation below 1e21, as number texts elsewhere in the interface.
    const char format = std::abs(value) < 1e21 ? 'f' : 'g';
    QString text = QString::number(value, format, QLocale::FloatingPointShortest);
    // A whole value such as 2 comes out as "2" and becomes "2.0"; "1e+21" already has its exponent
    // and stays.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace mervanta

/*
 * Formats sizes, attachment names and instants as short texts by handing the work to shared size,
 * file name and ICU helpers, with the language taken from the localizations passed in.
 */
#include "app/mail/engine/mail_formatters.h"

#include "app/utils/formatters.h"
#include "app/utils/icu_date_format.h"

#include "app_localizations.h"

namespace mervanta {

QString mailFileSize(int64_t bytes)
{
    // B, KB, MB and GB: larger sizes stay in gigabytes.
    return decimalSize(bytes, 4);
}

QString mailShownAttachmentName(const QString& name)
{
    // Backslashes become slashes first, so one split serves both kinds of path: "docs\a.pdf" and
    // "docs/a.pdf" both give "a.pdf".
    QString last = name;
    last.replace(u'\\', u'/');
    return shownFileName(last.section(u'/', -1));
}

QString mailShortTime(const AppLocalizations& localizations, MicrosecondTime instant)
{
    return mailShortTime(localizations, instant, IcuDateFormat::now());
}

QString mailShortTime(const AppLocalizations& localizations, MicrosecondTime instant, MicrosecondTime now)
{
    // Local days are compared, not elapsed time: at 00:10, an instant of 23:50 the evening before
    // already shows as a date.
    if (IcuDateFormat::startOfLocalDay(instant) == IcuDateFormat::startOfLocalDay(now)) {
        return IcuDateFormat::pattern(instant, QStringLiteral("HH:mm"));
    }
    return IcuDateFormat::skeleton(instant, QStringLiteral("MMMd"), localizations.localeName());
}

QString mailQuoteTime(const AppLocalizations& localizations, MicrosecondTime instant)
{
    const QString locale = localizations.localeName();
    return IcuDateFormat::skeleton(instant, QStringLiteral("yMMMd"), locale) + QLatin1Char(' ')
        + IcuDateFormat::skeleton(instant, QStringLiteral("jm"), locale);
}

} // namespace mervanta

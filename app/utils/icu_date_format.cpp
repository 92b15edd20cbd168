/*
 * Writes instants as text with ICU formatters and finds local midnight with an ICU calendar.
 * pattern and skeleton each make a cache key, get a formatter from formatterFor and write through
 * formatWith; skeleton first has ICU turn its skeleton into a pattern for the locale. Formatters
 * and calendar are kept per thread, since using them changes their inner state. ICU failures leave
 * as std::runtime_error through check.
 */
#include "app/utils/icu_date_format.h"

#include "app/core/clock.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace mervanta {

namespace {

icu::UnicodeString toUnicode(const QString& text)
{
    // Both sides hold UTF-16, so a cast is enough; the constructor copies the units, so the result
    // does not depend on `text`.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

void check(UErrorCode status, const char* what)
{
    // ICU warnings, such as the one for falling back to a default locale, do not count as failures
    // and pass.
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

// The locale with ASCII digits and the Gregorian calendar, whatever the
// language would choose by default (Persian and Thai would otherwise switch
// calendars, Arabic and Persian their digits).
icu::Locale icuLocale(const QString& localeName)
{
    icu::Locale locale(localeName.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    check(status, "locale numbering system");
    locale.setKeywordValue("calendar", "gregorian", status);
    check(status, "locale calendar");
    return locale;
}

UDate toUDate(MicrosecondTime instant)
{
    // Whole milliseconds, rounded towards the past.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch());
    // UDate is a double counting milliseconds. With the floor, one microsecond before the epoch
    // becomes -1; a plain cast would give 0.
    return UDate(millis.count());
}

// `key` must name everything the formatter depends on, because a hit ignores the other arguments.
// The reference stays valid for the life of the thread: entries are never removed, and a growing
// hash moves only the shared pointers.
icu::SimpleDateFormat& formatterFor(const QString& key, const QString& localeName,
                                    const std::function<icu::UnicodeString(const icu::Locale&)>& patternOf)
{
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> cache;
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return **found;
    }
    const icu::Locale locale = icuLocale(localeName);
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(patternOf(locale), locale, status);
    // Checked before the insert, so a formatter that failed to build is not kept and the next call
    // tries again.
    check(status, "date format");
    cache.insert(key, format);
    return *format;
}

QString formatWith(icu::SimpleDateFormat& format, MicrosecondTime instant)
{
    icu::UnicodeString out;
    format.format(toUDate(instant), out);
    return fromUnicode(out);
}

} // namespace

QString IcuDateFormat::pattern(MicrosecondTime instant, const QString& pattern, const QString& localeName)
{
    // The prefix keeps this entry apart from a skeleton with the same text, as "MMMd" can be
    // either.
    const QString key = QStringLiteral("p|") + localeName + QLatin1Char('|') + pattern;
    auto& format = formatterFor(key, localeName, [&](const icu::Locale&) { return toUnicode(pattern); });
    return formatWith(format, instant);
}

QString IcuDateFormat::skeleton(MicrosecondTime instant, const QString& skeleton, const QString& localeName)
{
    const QString key = QStringLiteral("s|") + localeName + QLatin1Char('|') + skeleton;
    // The lambda runs only when the key is not cached, so the costly pattern generator is made
    // once per skeleton and locale in a thread.
    auto& format = formatterFor(key, localeName, [&](const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        // createInstance hands over ownership; the unique_ptr frees the generator even when a
        // check throws.
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        check(status, "date pattern generator");
        const icu::UnicodeString best = generator->getBestPattern(toUnicode(skeleton), status);
        check(status, "date skeleton");
        return best;
    });
    return formatWith(format, instant);
}

MicrosecondTime IcuDateFormat::startOfLocalDay(MicrosecondTime instant)
{
    // One calendar per thread, as the formatters: making one reads the time
    // zone and the locale's week data. Setting its time clears every field.
    thread_local const std::unique_ptr<icu::GregorianCalendar> kept = [] {
        UErrorCode made = U_ZERO_ERROR;
        auto calendar = std::make_unique<icu::GregorianCalendar>(made);
        check(made, "calendar");
        return calendar;
    }();
    icu::GregorianCalendar& calendar = *kept;
    UErrorCode status = U_ZERO_ERROR;
    // Must come before the fields are set, as it replaces them all with those of `instant`.
    calendar.setTime(toUDate(instant), status);
    check(status, "calendar time");
    // HOUR_OF_DAY covers the whole day; the 12-hour field would leave an afternoon instant at
    // noon. Minutes, seconds and milliseconds need clearing too, or 14:30:05.123 would keep its
    // remainder.
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    // The changed fields are turned back into an instant here, in the calendar's time zone: at
    // UTC+2 local midnight is 22:00 UTC of the day before.
    const UDate midnight = calendar.getTime(status);
    check(status, "calendar midnight");
    return MicrosecondTime(std::chrono::milliseconds(int64_t(midnight)));
}

MicrosecondTime IcuDateFormat::now()
{
    // The clock is read in milliseconds, so the microsecond part of the result is zero.
    return MicrosecondTime(std::chrono::milliseconds(Clock::instance().now().toMSecsSinceEpoch()));
}

} // namespace mervanta

/*
 * Builds one text line from an event, its screen and its details and hands it to the core log,
 * with target and level both derived from the category.
 */
#include "app/core/log_service.h"

#include "api/startup/core_log.h"
#include "app/core/json_writer.h"

namespace mervanta {

LogService& LogService::instance()
{
    static LogService service;
    return service;
}

QString LogService::targetOf(LogCategory category)
{
    // The enumerator's value is the index into the names, so both must keep the same order:
    // `error` is 5 and gives "UI.error".
    return QStringLiteral("UI.") + QString::fromLatin1(EnumTraits<LogCategory>::names[std::size_t(category)]);
}

LogFilter LogService::levelOf(LogCategory category)
{
    switch (category) {
    case LogCategory::error:
        return LogFilter::error;
    case LogCategory::callEvent:
    case LogCategory::systemEvent:
    case LogCategory::lifecycle:
        return LogFilter::info;
    default:
        return LogFilter::debug;
    }
}

QString LogService::lineOf(const QString& event, const std::optional<QString>& screen, const OrderedJsonMap& details)
{
    // Without a screen, an event "open" with empty details gives "open|unknown|{}".
    return event + QLatin1Char('|') + screen.value_or(QStringLiteral("unknown")) + QLatin1Char('|') +
           JsonWriter::write(details);
}

void LogService::logEvent(const QString& event, LogCategory category, const std::optional<QString>& screen,
                          const OrderedJsonMap& details)
{
    const QString line = lineOf(event, screen, details);
    CoreLog::log(targetOf(category), levelOf(category), line);
}

} // namespace mervanta

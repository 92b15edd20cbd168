#include "utils_event_log.h"

#include <QDebug>

namespace mervanta {

namespace {

UtilsEventLog::Handler& currentHandler()
{
    static UtilsEventLog::Handler handler;
    return handler;
}

} // namespace

void UtilsEventLog::log(const QString& event, const QString& category, const QString& screen, const Details& details)
{
    if (const auto& handler = currentHandler()) {
        handler(Event{event, category, screen, details});
        return;
    }
    qDebug().noquote() << "event" << category << event << screen;
}

void UtilsEventLog::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}

} // namespace mervanta

/*
 * Hands an event to the log service and turns a std::exception thrown there into a debug line; an
 * exception of another type still reaches the caller.
 */
#include "app/widgets/view_event_log.h"

#include "app/core/log_service.h"

#include <QDebug>

#include <exception>

namespace mervanta {

void ViewEventLog::log(const QString& event, LogCategory category, const QString& screen,
                       const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, screen, details);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Event log unavailable (%1): %2").arg(event, QString::fromUtf8(error.what()));
    }
}

} // namespace mervanta

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace mervanta {

// The events that the utilities and the export flows write to the event log,
// with their details in order. Every event goes through one handler, which
// tests replace to read what was logged.
class UtilsEventLog {
public:
    using Details = QList<QPair<QString, QVariant>>;

    struct Event {
        QString event;
        // Name of the log category: "systemEvent", "error", "media", "userAction".
        QString category;
        // The screen, or empty for none.
        QString screen;
        Details details;
    };

    using Handler = std::function<void(const Event&)>;

    static void log(const QString& event, const QString& category, const QString& screen, const Details& details);

    // Replaces the handler; an empty one restores the default.
    static void setHandler(Handler handler);
};

} // namespace mervanta

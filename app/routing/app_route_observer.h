#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace mervanta {

class RoutePage;

// Watches one navigator: keeps the name of the page on top of it and writes
// one navigation event for every change of its page stack. Logging never
// disturbs navigation: a failure to log is only printed as a debug line.
class AppRouteObserver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentRouteName READ currentRouteNameText NOTIFY currentRouteNameChanged)

public:
    explicit AppRouteObserver(QObject* parent = nullptr);

    const std::optional<QString>& currentRouteName() const { return m_current; }
    QString currentRouteNameText() const { return m_current.value_or(QString()); }

    // A navigator reports its changes here. `route` is the page pushed,
    // popped, put in or removed; `other` the page below it (for a
    // replacement: the page replaced).
    void didPush(const RoutePage* route, const RoutePage* other);
    void didPop(const RoutePage* route, const RoutePage* other);
    void didReplace(const RoutePage* route, const RoutePage* other);
    // `wasTop`: the removed page was on top, so the page below it is now.
    void didRemove(const RoutePage* route, const RoutePage* other, bool wasTop = true);
    // A page put in below the top: logged like a push, the top stays.
    void didInsert(const RoutePage* route, const RoutePage* other);

signals:
    void currentRouteNameChanged();

private:
    void setCurrent(const std::optional<QString>& name);
    void log(const QString& event, const std::optional<QString>& screen, const std::optional<QString>& from);

    std::optional<QString> m_current;
};

} // namespace mervanta

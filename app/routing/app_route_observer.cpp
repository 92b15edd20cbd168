/*
 * Turns a navigator's stack changes into a current page name and navigation log events. Each
 * did... method works out which page is now on top, passes its name to setCurrent() when the top
 * changed, and then calls log(). Names travel as optionals, so that an unnamed page or no page at
 * all is one and the same case.
 */
#include "app/routing/app_route_observer.h"

#include "app/routing/route_page.h"
#include "app/core/log_service.h"

#include <QDebug>

namespace mervanta {

namespace {

std::optional<QString> nameOf(const RoutePage* page)
{
    if (!page || page->name().isEmpty())
        return std::nullopt;
    return page->name();
}

} // namespace

AppRouteObserver::AppRouteObserver(QObject* parent)
    : QObject(parent)
{
}

void AppRouteObserver::didPush(const RoutePage* route, const RoutePage* other)
{
    setCurrent(nameOf(route));
    log(QStringLiteral("screen_push"), nameOf(route), nameOf(other));
}

void AppRouteObserver::didPop(const RoutePage* route, const RoutePage* other)
{
    // After a pop the uncovered page is the screen arrived at and the popped one is where the user
    // came from, so the two swap places compared with a push.
    setCurrent(nameOf(other));
    log(QStringLiteral("screen_pop"), nameOf(other), nameOf(route));
}

void AppRouteObserver::didReplace(const RoutePage* route, const RoutePage* other)
{
    setCurrent(nameOf(route));
    log(QStringLiteral("screen_replace"), nameOf(route), nameOf(other));
}

void AppRouteObserver::didRemove(const RoutePage* route, const RoutePage* other, bool wasTop)
{
    // Removing a page further down leaves the visible page, and so the current name, as it was.
    if (wasTop)
        setCurrent(nameOf(other));
    log(QStringLiteral("screen_remove"), nameOf(route), nameOf(other));
}

void AppRouteObserver::didInsert(const RoutePage* route, const RoutePage* other)
{
    log(QStringLiteral("screen_push"), nameOf(route), nameOf(other));
}

void AppRouteObserver::setCurrent(const std::optional<QString>& name)
{
    // Keeps the signal to real changes of name.
    if (name == m_current)
        return;
    m_current = name;
    emit currentRouteNameChanged();
}

void AppRouteObserver::log(const QString& event, const std::optional<QString>& screen, const std::optional<QString>& from)
{
    // A dialog over a dialog: nothing worth a line.
    if (!screen && !from)
        return;
    try {
        // A missing name is logged as an invalid QVariant, not as an empty text.
        const auto text = [](const std::optional<QString>& name) { return name ? QVariant(*name) : QVariant(); };
        LogService::instance().logEvent(event, LogCategory::navigation, screen,
                                        {{QStringLiteral("from"), text(from)}, {QStringLiteral("to"), text(screen)}});
    } catch (const std::exception& error) {
        qDebug().noquote() << "AppRouteObserver: logging unavailable: " + QString::fromUtf8(error.what());
    }
}

} // namespace mervanta

#include "moc_app_route_observer.cpp"

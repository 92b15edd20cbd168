#pragma once

#include "app/routing/route_page.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>

namespace mervanta {

class AppRouteObserver;

// One navigator: the root navigator or one shell branch's. It owns its page
// stack (router pages and the dialogs opened over them), reports every change
// to its observer and tells its view which pages to show.
class AppNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<mervanta::RoutePage> pages READ pageList NOTIFY pagesChanged)
    Q_PROPERTY(bool hasView READ hasView WRITE setHasView NOTIFY hasViewChanged)

public:
    explicit AppNavigator(AppRouteObserver* observer, QObject* parent = nullptr);

    AppRouteObserver* observer() const { return m_observer; }

    // Router pages, bottom first (no dialogs).
    QList<RoutePage*> pages() const;
    // The pages for QML (a list that reads pages()).
    QQmlListProperty<RoutePage> pageList();
    RoutePage* topPage() const;
    bool isEmpty() const { return pages().isEmpty(); }

    void push(RoutePage* page);
    // Puts `page` directly below `above`.
    void insertBelow(RoutePage* page, RoutePage* above);
    // Takes the top page off; nothing when only one page is left.
    void pop();
    // Takes `page` off wherever it is.
    void remove(RoutePage* page);
    // Makes `pages` the stack: pages on both stacks stay, the others go (top
    // first) and the new ones come (bottom first).
    void setPages(const QList<RoutePage*>& pages);

    // The user's back step (Escape, back button): pops the top page unless it
    // is the only one or the lock page, which only unlocking removes, or its
    // back handler used the step.
    Q_INVOKABLE bool maybePop();
    // Dialogs, sheets and menus shown over this navigator's pages.
    Q_INVOKABLE void dialogOpened(QObject* dialog);
    Q_INVOKABLE void dialogClosed(QObject* dialog);

    // The view releases a page it no longer shows.
    Q_INVOKABLE void release(QObject* page);
    bool hasView() const { return m_hasView; }
    void setHasView(bool on);

signals:
    void pagesChanged();
    void hasViewChanged();
    // `route` (a page or a dialog) was popped; `below` is on top now.
    void popped(mervanta::RoutePage* route, mervanta::RoutePage* below);

private:
    void retire(RoutePage* page);

    AppRouteObserver* m_observer;
    QList<RoutePage*> m_history;
    QList<QPair<QPointer<QObject>, RoutePage*>> m_dialogs;
    bool m_hasView = false;
};

} // namespace mervanta

/*
 * Keeps one stack of router pages and dialog entries and changes it on request. Each change
 * updates m_history first, then tells the observer, then hands a leaving page to retire(), and
 * signals come last. Views see the stack through pages(), which filters out the dialogs, while
 * pop() and the observer work on the full history. The navigator becomes the parent of the pages
 * it takes in; a page that left is deleted at once through deleteLater() or, when a view is
 * attached, once the view calls release().
 */
#include "app/routing/app_navigator.h"

#include "app/routing/app_route_observer.h"
#include "app/routing/route_page.h"

namespace mervanta {

AppNavigator::AppNavigator(AppRouteObserver* observer, QObject* parent)
    : QObject(parent)
    , m_observer(observer)
{
}

QList<RoutePage*> AppNavigator::pages() const
{
    QList<RoutePage*> result;
    for (RoutePage* page : m_history) {
        if (!page->isDialog())
            result.append(page);
    }
    return result;
}

QQmlListProperty<RoutePage> AppNavigator::pageList()
{
    // Only counting and reading are provided, so QML cannot alter the stack through this list.
    // Each access builds pages() anew, and an index out of range gives null.
    return QQmlListProperty<RoutePage>(
        this, nullptr,
        [](QQmlListProperty<RoutePage>* list) -> qsizetype {
            return static_cast<const AppNavigator*>(list->object)->pages().size();
        },
        [](QQmlListProperty<RoutePage>* list, qsizetype index) -> RoutePage* {
            return static_cast<const AppNavigator*>(list->object)->pages().value(index);
        });
}

RoutePage* AppNavigator::topPage() const
{
    const QList<RoutePage*> all = pages();
    return all.isEmpty() ? nullptr : all.last();
}

void AppNavigator::push(RoutePage* page)
{
    RoutePage* below = m_history.isEmpty() ? nullptr : m_history.last();
    page->setParent(this);
    m_history.append(page);
    m_observer->didPush(page, below);
    // Dialog entries are not part of pages(), so the list seen by the view has not changed.
    if (!page->isDialog())
        emit pagesChanged();
}

void AppNavigator::insertBelow(RoutePage* page, RoutePage* above)
{
    // When `above` is not on the stack, the page goes on top instead.
    const qsizetype at = m_history.indexOf(above);
    if (at < 0) {
        push(page);
        return;
    }
    page->setParent(this);
    m_history.insert(at, page);
    m_observer->didInsert(page, at > 0 ? m_history[at - 1] : nullptr);
    emit pagesChanged();
}

void AppNavigator::pop()
{
    // Dialog entries count here: one page with a dialog over it has size 2, so the dialog can be
    // popped.
    if (m_history.size() < 2)
        return;
    RoutePage* top = m_history.takeLast();
    RoutePage* below = m_history.last();
    m_observer->didPop(top, below);
    const bool wasPage = !top->isDialog();
    // Deletion is deferred to the event loop, so `top` is still valid for direct receivers of
    // popped() below.
    retire(top);
    if (wasPage)
        emit pagesChanged();
    emit popped(top, below);
}

void AppNavigator::remove(RoutePage* page)
{
    const qsizetype at = m_history.indexOf(page);
    if (at < 0)
        return;
    // A top entry with something below it leaves through pop(), so that the observer gets didPop()
    // and popped() is emitted.
    if (at == m_history.size() - 1 && m_history.size() > 1) {
        pop();
        return;
    }
    m_history.removeAt(at);
    // The sizes are compared after the removal: taking the sole entry at 0 leaves size 0, so it
    // counts as the top.
    m_observer->didRemove(page, at > 0 ? m_history[at - 1] : nullptr, at == m_history.size());
    retire(page);
    emit pagesChanged();
}

void AppNavigator::setPages(const QList<RoutePage*>& next)
{
    // A copy is walked because m_history shrinks during the loop.
    const QList<RoutePage*> previous = m_history;
    // Leaving pages, top first.
    for (qsizetype i = previous.size() - 1; i >= 0; --i) {
        RoutePage* page = previous[i];
        if (next.contains(page))
            continue;
        const qsizetype at = m_history.indexOf(page);
        const bool wasTop = at == m_history.size() - 1;
        m_history.removeAt(at);
        m_observer->didRemove(page, at > 0 ? m_history[at - 1] : nullptr, wasTop);
        retire(page);
    }
    // Arriving pages, bottom first, each at its place among the staying ones.
    for (qsizetype i = 0; i < next.size(); ++i) {
        RoutePage* page = next[i];
        if (m_history.contains(page))
            continue;
        page->setParent(this);
        RoutePage* below = i > 0 ? next[i - 1] : nullptr;
        // Going from [A, C] to [A, B, C], B has A below it at 0 and is inserted at 1. As C still
        // lies above, it is reported as an insert and not as a push.
        const qsizetype at = below ? m_history.indexOf(below) + 1 : 0;
        m_history.insert(at, page);
        if (at == m_history.size() - 1)
            m_observer->didPush(page, below);
        else
            m_observer->didInsert(page, below);
    }
    // The dialog entries left with the pages unless `next` held them. With the pairs gone, a later
    // dialogClosed() finds nothing and does not touch a retired entry.
    m_dialogs.clear();
    emit pagesChanged();
}

bool AppNavigator::maybePop()
{
    const QList<RoutePage*> all = pages();
    if (!m_history.isEmpty() && m_history.last()->isDialog())
        return false; // the dialog closes itself
    if (all.size() == 1)
        return all.last()->handleBack(); // the root page may use it itself
    if (all.size() < 2 || all.last()->isLockPage())
        return false;
    if (all.last()->handleBack())
        return true; // the page refused to go and used the step itself
    pop();
    return true;
}

void AppNavigator::dialogOpened(QObject* dialog)
{
    auto* entry = new RoutePage(RoutePage::Kind::dialog, this);
    m_dialogs.append({dialog, entry});
    push(entry);
}

void AppNavigator::dialogClosed(QObject* dialog)
{
    for (qsizetype i = 0; i < m_dialogs.size(); ++i) {
        if (m_dialogs[i].first != dialog)
            continue;
        // The pair is dropped before the entry is removed, so no pointer to the retired entry
        // stays in m_dialogs.
        RoutePage* entry = m_dialogs.takeAt(i).second;
        remove(entry);
        return;
    }
}

void AppNavigator::release(QObject* page)
{
    auto* routePage = qobject_cast<RoutePage*>(page);
    // A page that is still on the stack, or that belongs to another parent, is left alone.
    if (routePage && !m_history.contains(routePage) && routePage->parent() == this)
        routePage->deleteLater();
}

void AppNavigator::setHasView(bool on)
{
    if (on == m_hasView)
        return;
    m_hasView = on;
    emit hasViewChanged();
}

void AppNavigator::retire(RoutePage* page)
{
    // A view may still show the page during its leaving transition; it
    // releases the page when done. Without a view nothing holds it.
    if (!m_hasView || page->isDialog())
        page->deleteLater();
}

} // namespace mervanta

#include "moc_app_navigator.cpp"

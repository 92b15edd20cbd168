/*
 * Pushes the contact picker as a route and turns the end of its page into an awaited result. A
 * pick with its own fresh list and one into the caller's list both end in pushPicker, which hands
 * the list over in a SelectParticipantsExtra and suspends on a PickerShareWait. The extra's
 * finished signal or the page's destruction settles the wait, whichever comes first.
 */
#include "app/widgets/picker_share_view.h"

#include "app/widgets/participant_list.h"
#include "app/widgets/select_participants_extra.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"

#include <qcoro/qcorosignal.h>

namespace mervanta {

namespace {

// The page the router built for `extra`, on the root or a branch navigator.
RoutePage* pageHolding(const AppRouter& router, const QObject* extra)
{
    QList<AppNavigator*> navigators{router.rootNavigator()};
    // The loop has no other end than a null navigator, so it relies on getting null for the first
    // index past the last branch.
    for (int branch = 0;; ++branch) {
        AppNavigator* navigator = router.branchNavigator(branch);
        if (!navigator)
            break;
        navigators << navigator;
    }
    for (const AppNavigator* navigator : navigators) {
        for (RoutePage* page : navigator->pages()) {
            // Compares the pointer itself: each push makes its own extra, so a second open picker
            // is not mistaken for this one.
            if (page->extra().value<QObject*>() == extra)
                return page;
        }
    }
    return nullptr;
}

} // namespace

PickerShareView::PickerShareView(QPointer<QObject> screen, QPointer<AppRouter> router, int selectionType,
                                 bool hideGroups)
    : m_screen(std::move(screen)), m_router(std::move(router)), m_selectionType(selectionType), m_hideGroups(hideGroups)
{
}

QCoro::Task<std::optional<ContactShareView::Selection>> PickerShareView::pick(QPointer<QObject> router,
                                                                             int selectionType, bool hideGroups)
{
    // The router doubles as the screen here. A router of another type casts to null, which
    // selectParticipants answers with nothing. The view lives in this coroutine's frame, so the
    // result has to be awaited before returning.
    PickerShareView view(router, qobject_cast<AppRouter*>(router.data()), selectionType, hideGroups);
    co_return co_await view.selectParticipants();
}

QCoro::Task<std::optional<bool>> PickerShareView::pickInto(QPointer<AppRouter> router,
                                                          QPointer<ParticipantList> participants, int selectionType,
                                                          bool hideGroups, QString path)
{
    co_return co_await pushPicker(std::move(router), std::move(participants), selectionType, hideGroups, nullptr,
                                  std::move(path));
}

QCoro::Task<std::optional<bool>> PickerShareView::pushPicker(QPointer<AppRouter> router,
                                                            QPointer<ParticipantList> participants, int selectionType,
                                                            bool hideGroups, QObject* afterPage, QString path)
{
    // This function takes over `afterPage`: each early return frees it, and otherwise the page's
    // destruction does.
    if (!router || !participants) {
        if (afterPage)
            afterPage->deleteLater();
        co_return std::nullopt;
    }
    // The route's argument outlives the page: it goes after it.
    auto* extra = new SelectParticipantsExtra;
    extra->setParticipants(participants);
    extra->setSelectionType(selectionType);
    extra->setHideGroups(hideGroups);
    // Freed later: the coroutine resumes inside its signal.
    auto* wait = new PickerShareWait;
    QObject::connect(extra, &SelectParticipantsExtra::finished, wait, [wait](bool changed) { wait->finish(changed); });
    router->push(path, QVariant::fromValue<QObject*>(extra));
    // The page has to exist as soon as push returns. Without one, no destroyed signal could settle
    // the wait, so everything is freed and the answer is nothing.
    const QPointer<RoutePage> page = pageHolding(*router, extra);
    if (!page) {
        wait->deleteLater();
        extra->deleteLater();
        if (afterPage)
            afterPage->deleteLater();
        co_return std::nullopt;
    }
    // After Done this changes nothing, as finish ignores a second call.
    QObject::connect(page, &QObject::destroyed, wait, [wait] { wait->finish(std::nullopt); });
    // The page may still read its argument until it has gone.
    QObject::connect(page, &QObject::destroyed, extra, &QObject::deleteLater);
    if (afterPage)
        QObject::connect(page, &QObject::destroyed, afterPage, &QObject::deleteLater);
    co_await qCoro(wait, &PickerShareWait::settled);
    wait->deleteLater();
    // Still readable, because deleteLater only queues the deletion.
    co_return wait->changed;
}

QCoro::Task<std::optional<ContactShareView::Selection>> PickerShareView::selectParticipants()
{
    if (!m_router)
        co_return std::nullopt;
    // The list outlives the page: it goes after it.
    auto* participants = new ParticipantList;
    QPointer<ParticipantList> list(participants);
    const std::optional<bool> changed =
        co_await pushPicker(m_router, list, m_selectionType, m_hideGroups, participants,
                            QStringLiteral("/contacts/group/select-participants"));
    std::optional<Selection> selection;
    // Tests whether there was an answer, not its value: Done on an unchanged list gives a
    // selection holding false. The list may have been deleted with the page during the wait, hence
    // the second test.
    if (changed && list) {
        selection = Selection{*changed, {}};
        for (const QString& text : list->uids()) {
            // Texts that do not parse are skipped, so the selection can be shorter than the list.
            if (const std::optional<Uid> uid = Uid::parse(text))
                selection->uids.append(*uid);
        }
    }
    co_return selection;
}

void PickerShareView::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

} // namespace mervanta

#include "moc_picker_share_view.cpp"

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
    for (int branch = 0;; ++branch) {
        AppNavigator* navigator = router.branchNavigator(branch);
        if (!navigator)
            break;
        navigators << navigator;
    }
    for (const AppNavigator* navigator : navigators) {
        for (RoutePage* page : navigator->pages()) {
            if (page->extra().value<QObject*>() == extra)
                return page;
        }
    }
    return nullptr;
}

} // namespace

PickerShareView::PickerShareView(QPointer<QObject> screen, QPointer<AppRouter> router)
    : m_screen(std::move(screen)), m_router(std::move(router))
{
}

QCoro::Task<std::optional<ContactShareView::Selection>> PickerShareView::selectParticipants()
{
    if (!m_router)
        co_return std::nullopt;
    // The list and the route's argument outlive the page: they go after it.
    auto* participants = new ParticipantList;
    auto* extra = new SelectParticipantsExtra(participants);
    extra->setParticipants(participants);
    extra->setSelectionType(1);
    extra->setHideGroups(false);
    // Freed later: the coroutine resumes inside its signal.
    auto* wait = new PickerShareWait;
    QObject::connect(extra, &SelectParticipantsExtra::finished, wait, [wait](bool changed) { wait->finish(changed); });
    m_router->push(QStringLiteral("/contacts/group/select-participants"), QVariant::fromValue<QObject*>(extra));
    const QPointer<RoutePage> page = pageHolding(*m_router, extra);
    if (!page) {
        wait->deleteLater();
        participants->deleteLater();
        co_return std::nullopt;
    }
    QObject::connect(page, &QObject::destroyed, wait, [wait] { wait->finish(std::nullopt); });
    co_await qCoro(wait, &PickerShareWait::settled);
    wait->deleteLater();
    std::optional<Selection> selection;
    if (wait->changed) {
        selection = Selection{*wait->changed, {}};
        for (const QString& text : participants->uids()) {
            if (const std::optional<Uid> uid = Uid::parse(text))
                selection->uids.append(*uid);
        }
    }
    // The page may still read its argument until it has gone.
    if (page)
        QObject::connect(page, &QObject::destroyed, participants, &QObject::deleteLater);
    else
        participants->deleteLater();
    co_return selection;
}

void PickerShareView::go(const QString& location)
{
    if (m_router)
        m_router->go(location);
}

} // namespace mervanta

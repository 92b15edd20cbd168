#include "app/contacts/states/contact_by_uid_state.h"
#include "api/async/stream_state.h"
#include "app/contacts/states/create_group_state.h"
#include "app/contacts/states/group_profile_state.h"
#include "app/core/core_service.h"
#include "app/widgets/engine_context.h"
#include "tests/support/core_event_log.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;

// What the views' tests may do beyond QML: hand a followed contact its
// snapshot, and a group profile its members, as the session would.
class ContactsViewsHost : public QObject {
    Q_OBJECT

public:
    explicit ContactsViewsHost(QQmlEngine& engine) : QObject(&engine) {}

    Q_INVOKABLE bool deliver(QObject* state, const QString& display, bool isGroup = false)
    {
        auto* contact = qobject_cast<ContactByUidState*>(state);
        if (!contact)
            return false;
        contact->setContact(display, isGroup);
        return true;
    }

    // Gives a group profile's state the group and one member list
    // ({uid, admin} each) seen by the user `ownUid`.
    Q_INVOKABLE bool giveMembers(QObject* state, const QString& group, const QString& name,
                                 const QString& ownUid, const QVariantList& members)
    {
        auto* profile = qobject_cast<GroupProfileState*>(state);
        const auto uidOf = [](const QString& text) { return Uid::parse(text); };
        const std::optional<Uid> groupUid = uidOf(group);
        if (!profile || !groupUid)
            return false;
        QList<GroupMemberEntry> entries;
        for (const QVariant& member : members) {
            const QVariantMap fields = member.toMap();
            const std::optional<Uid> uid = uidOf(fields.value(QStringLiteral("uid")).toString());
            if (!uid)
                return false;
            entries << GroupMemberEntry{*uid, fields.value(QStringLiteral("admin")).toBool()
                                                  ? GroupPermission::admin
                                                  : GroupPermission::user};
        }
        GroupProfileState::Hooks hooks;
        hooks.ownUid = uidOf(ownUid);
        hooks.followMembers = [entries](std::function<void(QList<GroupMemberEntry>)> onList,
                                        std::function<void(QString)>) {
            onList(entries);
            return StreamSubscription();
        };
        profile->setHooks(std::move(hooks));
        profile->setGroup(*groupUid, name);
        return true;
    }

    // Makes a group creation screen's state create groups that succeed at
    // once (group `group`), counting the commands in `creations`.
    Q_INVOKABLE bool createSucceeds(QObject* state, const QString& group)
    {
        auto* screen = qobject_cast<CreateGroupState*>(state);
        const std::optional<Uid> groupUid = Uid::parse(group);
        if (!screen || !groupUid)
            return false;
        creations = 0;
        CreateGroupState::Hooks hooks;
        hooks.create = [this, uid = *groupUid](QString, QList<Uid>) -> QCoro::Task<Stream<CreateGroupResult>> {
            ++creations;
            auto results = StreamState<CreateGroupResult>::create();
            results->addItem(CreateGroupResult{std::nullopt, GroupResult::pending});
            results->addItem(CreateGroupResult{uid, GroupResult::success});
            co_return Stream<CreateGroupResult>(results);
        };
        hooks.fetchGroup = [](Uid) -> QCoro::Task<void> { co_return; };
        hooks.pick = [](QPointer<ParticipantList>) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        hooks.sheet = [](const QString&, ActionResultState) {};
        screen->setHooks(std::move(hooks));
        return true;
    }
    Q_INVOKABLE int creationCount() const { return creations; }

private:
    int creations = 0;
};

// The core library is started (identifiers and event logging need it) but
// no session is open, so the views show what they show before their
// streams deliver.
class ContactsViewsSetup : public test::ViewTestSetup {
    Q_OBJECT

public:
    ContactsViewsSetup() : ViewTestSetup(Uids::tests) {}

protected:
    void prepareRun() override { test::CoreEventLog::start(); }
    void addHosts(QQmlEngine& engine, EngineContext&) override
    {
        expose(engine, "contactsHost", new ContactsViewsHost(engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(contacts_views, ContactsViewsSetup)
#include "tst_contacts_views.moc"

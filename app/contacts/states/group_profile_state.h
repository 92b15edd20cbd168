#pragma once

// The group profile's body: whether the group counts as deactivated (no
// members, or none of them the user), the member rows in the core's order,
// and the group commands (member editor, removing one member, leaving,
// deleting) with their result sheets. Rights stay the core library's: every
// member is offered every command. Results that arrive after the page has
// gone still show their sheets and still navigate.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "app/widgets/action_result_state.h"
#include "app/contacts/states/profile_page_state.h"
#include "app/widgets/participant_list.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;
class AppRouter;
class ServiceCore;

// One entry of a group's member list.
struct GroupMemberEntry {
    Uid uid;
    GroupPermission permission = GroupPermission::user;
};

// The member edit that turns `before` into `after`: the uids `after` adds,
// in its order, and those it drops, in the order of `before`.
struct GroupMemberDifference {
    QList<Uid> added;
    QList<Uid> removed;
};
GroupMemberDifference groupMemberDifference(const QList<Uid>& before, const QList<Uid>& after);

// The three group commands of the page and their result sheets.
enum class GroupCommandKind { memberEdit, leave, deletion };
struct GroupSheet {
    QString text;
    ActionResultState state = ActionResultState::failure;
};
GroupSheet groupResultSheet(GroupCommandKind kind, GroupResult result, const AppLocalizations& texts);

class GroupProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The host page; its contact is the group.
    Q_PROPERTY(mervanta::ProfilePageState* page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY groupChanged)
    Q_PROPERTY(bool inactive READ inactive NOTIFY inactiveChanged)
    // Members as {uid, admin, own}, in the core's order; null before the
    // first list.
    Q_PROPERTY(QVariantList members READ members NOTIFY membersChanged)
    Q_PROPERTY(bool membersLoaded READ membersLoaded NOTIFY membersChanged)
    // The member stream's error text, empty while there is none.
    Q_PROPERTY(QString membersError READ membersError NOTIFY membersChanged)

public:
    struct Hooks {
        std::shared_ptr<ServiceCore> core;
        std::optional<Uid> ownUid;
        // Follows the group's member lists.
        std::function<StreamSubscription(std::function<void(QList<GroupMemberEntry>)> onList,
                                         std::function<void(QString)> onError)>
            followMembers;
        // Makes the member a contact (sent every time); throws on failure.
        std::function<QCoro::Task<void>(Uid member)> ensureContact;
        std::function<QCoro::Task<std::optional<bool>>(QPointer<ParticipantList> list)> pick;
        std::function<void(const QString& text, ActionResultState state)> sheet;
        // Runs the step after the window's next frame.
        std::function<void(std::function<void()> step)> afterNextFrame;
        std::function<void(const QString& location)> go;
    };

    explicit GroupProfileState(QObject* parent = nullptr);
    ~GroupProfileState() override;

    // Tests set the hooks before the group.
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Starts following the group: its uid and name.
    void setGroup(const Uid& group, const QString& name);

    ProfilePageState* page() const { return m_page; }
    void setPage(ProfilePageState* page);
    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    QString groupName() const { return m_groupName; }
    bool inactive() const { return m_inactive; }
    QVariantList members() const;
    bool membersLoaded() const { return m_membersLoaded; }
    QString membersError() const { return m_membersError; }
    QList<Uid> memberUids() const;

    // A primary click on a member row: the member's chat (the own row does
    // nothing).
    Q_INVOKABLE void openMember(const QString& uid);
    // The member menu's "View Profile".
    Q_INVOKABLE void viewMemberProfile(const QString& uid);
    // The member menu's "Remove from group" was chosen: logged, then the
    // view asks (removalAsked).
    Q_INVOKABLE void askRemoval(const QString& uid, const QString& name);
    // The removal was confirmed.
    Q_INVOKABLE void removeMember(const QString& uid);
    // "Edit Group": the picker over a copy of the members.
    Q_INVOKABLE void editMembers();
    // "Leave Group" and "Delete Group" were tapped: whether to ask (false
    // while the group is deactivated, which ignores both).
    Q_INVOKABLE bool leaveTapped();
    Q_INVOKABLE bool deleteTapped();
    // The questions were confirmed.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void deleteGroup();

signals:
    void pageChanged();
    void routerChanged();
    void groupChanged();
    void inactiveChanged();
    void membersChanged();
    // Ask whether to remove the member (its uid and display name).
    void removalAsked(const QString& uid, const QString& name);

private:
    QCoro::Task<void> runOpen(Uid member, QString suffix);
    QCoro::Task<void> runEdit();
    void follow(Stream<GroupResult> stream, GroupCommandKind kind);
    QCoro::Task<void> runMemberAction(QCoro::Task<Stream<GroupResult>> start);
    void takeMembers(const QList<GroupMemberEntry>& members);
    std::optional<Uid> ownUid() const;

    QPointer<ProfilePageState> m_page;
    QPointer<AppRouter> m_router;
    std::optional<Uid> m_group;
    QString m_groupName;
    bool m_inactive = false;
    bool m_inactiveKnown = false;
    bool m_membersLoaded = false;
    QString m_membersError;
    QList<GroupMemberEntry> m_members;
    Hooks m_hooks;
    StreamSubscription m_memberStream;
};

} // namespace mervanta

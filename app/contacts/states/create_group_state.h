#pragma once

// The group creation screen: the name as typed, the participants chosen
// with the contact picker (its own list, handed to the picker, restored
// when the picker is left without a change), and the creation command with
// its result sheets. Creation runs once at a time, and not again once a
// group has been created: the screen is on its way to the group's profile.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/contacts/uid.h"
#include "api/groups/create_group_result.h"
#include "app/widgets/action_result_state.h"
#include "app/widgets/participant_list.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

class AppLocalizations;
class AppRouter;

class CreateGroupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    // The letter of the name's avatar: its first character upper-cased,
    // empty while the name is.
    Q_PROPERTY(QString initial READ initial NOTIFY groupNameChanged)
    // The create button shows for any name that is not empty (blanks too).
    Q_PROPERTY(bool showCreate READ showCreate NOTIFY groupNameChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    // The button acts: no creation runs and none has succeeded yet.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY creatingChanged)
    // The member rows show once the picker has returned a change.
    Q_PROPERTY(bool membersChosen READ membersChosen NOTIFY membersChanged)
    Q_PROPERTY(mervanta::ParticipantList* members READ members CONSTANT)
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)

public:
    // What the screen reaches outside itself; the defaults use the signed-in
    // session, the contact picker and the result sheets.
    struct Hooks {
        std::function<QCoro::Task<Stream<CreateGroupResult>>(QString name, QList<Uid> members)> create;
        // Waits for the new group's contact (first snapshot).
        std::function<QCoro::Task<void>(Uid group)> fetchGroup;
        // The picker over the list: changed, or nothing when left.
        std::function<QCoro::Task<std::optional<bool>>(QPointer<ParticipantList> list)> pick;
        std::function<void(const QString& text, ActionResultState state)> sheet;
    };

    explicit CreateGroupState(QObject* parent = nullptr);
    ~CreateGroupState() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QString groupName() const { return m_groupName; }
    void setGroupName(const QString& name);
    QString initial() const;
    bool showCreate() const { return !m_groupName.isEmpty(); }
    bool creating() const { return m_creating; }
    bool created() const { return m_created; }
    bool canCreate() const { return !m_creating && !m_created; }
    bool membersChosen() const { return m_membersChosen; }
    ParticipantList* members() const { return m_members; }
    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);

    // The "Select Group Participants" row.
    Q_INVOKABLE void selectParticipants();
    // The create button; does nothing while a creation runs or after one
    // succeeded.
    Q_INVOKABLE void create();

signals:
    void groupNameChanged();
    void creatingChanged();
    void membersChanged();
    void routerChanged();
    // Replace the location (the new group's profile).
    void navigate(const QString& location);

private:
    QCoro::Task<void> runSelect();
    QCoro::Task<void> runCreate();
    void setCreating(bool creating);
    void handleResult(const CreateGroupResult& result);
    void handleError(const QString& error);

    QString m_groupName;
    bool m_creating = false;
    bool m_created = false;
    bool m_membersChosen = false;
    ParticipantList* m_members;
    QPointer<AppRouter> m_router;
    Hooks m_hooks;
    StreamSubscription m_results;
};

} // namespace mervanta

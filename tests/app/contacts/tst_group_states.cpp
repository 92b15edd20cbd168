// Group creation (the name and members sent as they are, one command at a
// time, the picker's list restored when nothing changed, the result
// sheets) and the group profile (deactivated groups, member rows, the
// member difference, deleting, leaving, member edits and removal with
// their sheets).

#include "api/async/stream_state.h"
#include "app/contacts/states/create_group_state.h"
#include "app/contacts/states/group_profile_state.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_service_core.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace mervanta;
using mervanta::test::CoreEventLog;
using mervanta::test::FakeServiceCore;

namespace group_states_test {

// The sheets shown, as "<state>: <text>".
struct SheetLog {
    // Kept in the order of the calls, so a test can compare the whole sequence and notice an extra
    // sheet.
    QStringList shown;
    std::function<void(const QString&, ActionResultState)> hook()
    {
        // The hook holds a pointer to this log, so the log has to stay at its address for as long
        // as the hook may be called.
        return [this](const QString& text, ActionResultState state) {
            shown << actionResultStateName(state) + ": " + text;
        };
    }
};

QString uidText(int n)
{
    return FakeServiceCore::uidOf(n).toString();
}

// Builds a stream that already holds its items, and after them the error if one is given. A
// listener therefore gets them although they were added before it came. No step here closes the
// stream, so one with only a pending item leaves the creation waiting.
Stream<CreateGroupResult> createResults(const QList<CreateGroupResult>& items, const char* error = nullptr)
{
    auto state = StreamState<CreateGroupResult>::create();
    for (const CreateGroupResult& item : items)
        state->addItem(item);
    if (error)
        state->addError(std::make_exception_ptr(std::runtime_error(error)));
    return Stream<CreateGroupResult>(state);
}

// A creation screen whose commands are recorded; `results` answers each.
struct CreateScreen {
    CreateGroupState state;
    SheetLog sheets;
    QStringList sent;
    QStringList fetched;
    // Asked anew for each command sent, so a test can press twice and get a fresh stream both
    // times. The default answers with a stream that has no items.
    std::function<Stream<CreateGroupResult>()> results = [] { return createResults({}); };
    // What the picker does to the list, and what it answers.
    std::function<std::optional<bool>(ParticipantList&)> picker = [](ParticipantList&) { return std::nullopt; };

    CreateScreen()
    {
        CreateGroupState::Hooks hooks;
        // The command is recorded before the answer is made, so it counts as sent even when
        // results() throws. A group "Trip" with u1 and u2 is logged as the name in brackets, a
        // blank, then both uids joined by a comma.
        hooks.create = [this](QString name, QList<Uid> members) -> QCoro::Task<Stream<CreateGroupResult>> {
            QStringList uids;
            for (const Uid& uid : members)
                uids << uid.toString();
            sent << "[" + name + "] " + uids.join(',');
            co_return results();
        };
        hooks.fetchGroup = [this](Uid group) -> QCoro::Task<void> {
            fetched << group.toString();
            co_return;
        };
        // The picker works on the screen's own list, not on a copy, so its ticks are in place
        // before its answer tells the state whether to keep them.
        hooks.pick = [this](QPointer<ParticipantList> list) -> QCoro::Task<std::optional<bool>> {
            co_return picker(*list);
        };
        hooks.sheet = sheets.hook();
        state.setHooks(std::move(hooks));
    }
};

QList<GroupMemberEntry> entries(const QList<std::pair<int, GroupPermission>>& members)
{
    QList<GroupMemberEntry> list;
    for (const auto& [n, permission] : members)
        list << GroupMemberEntry{FakeServiceCore::uidOf(n), permission};
    return list;
}

// A group profile (group u50 "Trip", the user u0) over the fake core;
// `members` is the member list the group reports.
struct GroupPage {
    // Shared with the state through the hooks; tests use it to prepare answers or failures and to
    // read the log of commands.
    std::shared_ptr<FakeServiceCore> core = std::make_shared<FakeServiceCore>();
    GroupProfileState state;
    SheetLog sheets;
    QStringList went;
    // Steps that the state wants to run after the next frame. They wait here until a test calls
    // drawFrame(), which makes it visible what is shown before and what after the frame.
    QList<std::function<void()>> nextFrame;
    QStringList ensured;
    bool ensureFails = false;
    // The default picker leaves the list alone and answers as if the user had gone back.
    std::function<std::optional<bool>(ParticipantList&)> picker = [](ParticipantList&) { return std::nullopt; };

    explicit GroupPage(const QList<GroupMemberEntry>& members)
    {
        GroupProfileState::Hooks hooks;
        hooks.core = core;
        hooks.ownUid = FakeServiceCore::uidOf(0);
        // The list is captured by value because the constructor's argument is only a reference. It
        // is reported at once, within this call, so tests can read the state without waiting. The
        // subscription returned is an empty one, and no second list follows.
        hooks.followMembers = [members](std::function<void(QList<GroupMemberEntry>)> onList,
                                        std::function<void(QString)>) {
            onList(members);
            return StreamSubscription();
        };
        // The member is noted before the failure is thrown, so a failed attempt shows up in the
        // list too.
        hooks.ensureContact = [this](Uid member) -> QCoro::Task<void> {
            ensured << member.toString();
            if (ensureFails)
                throw std::runtime_error("not added");
            co_return;
        };
        hooks.pick = [this](QPointer<ParticipantList> list) -> QCoro::Task<std::optional<bool>> {
            co_return picker(*list);
        };
        hooks.sheet = sheets.hook();
        hooks.afterNextFrame = [this](std::function<void()> step) { nextFrame << step; };
        hooks.go = [this](const QString& location) { went << location; };
        state.setHooks(std::move(hooks));
        // The hooks go in first and the group last; when the constructor ends, the page already
        // has its member list.
        state.setGroup(FakeServiceCore::uidOf(50), QStringLiteral("Trip"));
    }
    void drawFrame()
    {
        // The queue is copied and emptied before the steps run. A step that asks for another frame
        // then lands in the next round and does not change the list being walked.
        const auto steps = nextFrame;
        nextFrame.clear();
        for (const auto& step : steps)
            step();
    }
};

} // namespace group_states_test

using namespace group_states_test;

class CreateGroupStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // A name of blanks shows the button and is sent as typed, with no
    // members; a second press while creating sends nothing.
    void blankNameAndNoMembersAreSentOnce()
    {
        CreateScreen screen;
        QVERIFY(!screen.state.showCreate());
        screen.state.setGroupName(QStringLiteral("   "));
        QVERIFY(screen.state.showCreate());
        // The initial is the first character as typed, here a blank, with no trimming.
        QCOMPARE(screen.state.initial(), QStringLiteral(" "));
        // The stream answers pending only: still creating.
        screen.results = [] { return createResults({{std::nullopt, GroupResult::pending}}); };
        // The second call comes before the event loop has run, so the state has to mark itself as
        // creating within the first call.
        screen.state.create();
        screen.state.create();
        // The uids are joined after a blank, so a group without members is logged with that blank
        // at the end.
        QTRY_COMPARE(screen.sent, QStringList({"[   ] "}));
        QVERIFY(screen.state.creating());
        QVERIFY(screen.sheets.shown.isEmpty());
    }

    void initialOfTheName()
    {
        CreateScreen screen;
        QCOMPARE(screen.state.initial(), QString());
        screen.state.setGroupName(QStringLiteral("trip"));
        QCOMPARE(screen.state.initial(), QStringLiteral("T"));
    }

    void resultSheets_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("support disabled") << int(GroupResult::groupSupportDisabled) << QString()
                                          << "failure: Group creation is disabled by your organization.";
        QTest::newRow("invalid group") << int(GroupResult::invalidGroup) << QString()
                                       << "failure: An unknown error occurred. Please try again.";
        QTest::newRow("not a member") << int(GroupResult::notAMember) << QString()
                                      << "failure: An unknown error occurred. Please try again.";
        // The -1 means that no final result follows: the stream delivers pending and then breaks
        // with the error text.
        QTest::newRow("stream error") << -1 << "refused by the core"
                                      << "failure: An error occurred during group creation: refused by the core";
    }
    void resultSheets()
    {
        QFETCH(int, result);
        QFETCH(QString, error);
        QFETCH(QString, sheet);
        CreateScreen screen;
        screen.state.setGroupName(QStringLiteral("Trip"));
        // The lambda passes a plain pointer into these bytes, so they need a variable that
        // outlives the calls; a temporary would be gone too early.
        const QByteArray errorText = error.toUtf8();
        screen.results = [&] {
            QList<CreateGroupResult> items{{std::nullopt, GroupResult::pending}};
            // Pending comes first in these rows. With a result of 0 or more a second item ends the
            // creation; with -1 the error does.
            if (result >= 0)
                items << CreateGroupResult{std::nullopt, GroupResult(result)};
            return createResults(items, error.isEmpty() ? nullptr : errorText.constData());
        };
        QSignalSpy navigated(&screen.state, &CreateGroupState::navigate);
        screen.state.create();
        QTRY_COMPARE(screen.sheets.shown, QStringList({sheet}));
        // The screen stays with its name, and the button works again.
        QVERIFY(!screen.state.creating());
        QCOMPARE(screen.state.groupName(), QStringLiteral("Trip"));
        QCOMPARE(navigated.count(), 0);
        // The lambda answers this press with a new stream. The test waits only for the second
        // command to be sent, not for its sheet.
        screen.state.create();
        QTRY_COMPARE(screen.sent.size(), 2);
    }

    // A failure before any stream: the same sheet as a stream error.
    void startFailureShowsTheCreationError()
    {
        CreateScreen screen;
        // The return type has to be spelled out, since a body that only throws would be deduced as
        // returning void. The exception leaves the create hook's task, before the state has a
        // stream to listen to.
        screen.results = []() -> Stream<CreateGroupResult> { throw std::runtime_error("no contact"); };
        screen.state.create();
        QTRY_COMPARE(screen.sheets.shown,
                     QStringList({"failure: An error occurred during group creation: no contact"}));
        QVERIFY(!screen.state.creating());
    }

    void successOpensTheGroupProfile()
    {
        CreateScreen screen;
        screen.results = [] {
            return createResults({{std::nullopt, GroupResult::pending}, {FakeServiceCore::uidOf(7), GroupResult::success}});
        };
        QSignalSpy navigated(&screen.state, &CreateGroupState::navigate);
        screen.state.create();
        QTRY_COMPARE(navigated.count(), 1);
        QCOMPARE(navigated.first().first().toString(), "/conversations/" + uidText(7) + "/profile");
        // The new group is fetched once, under the same uid that the location carries. Pending
        // adds no sheet in this flow, so the success sheet is the only one.
        QCOMPARE(screen.fetched, QStringList({uidText(7)}));
        QCOMPARE(screen.sheets.shown, QStringList({"success: Group created successfully!"}));
    }

    // One press, one group: the button stays off from the press on, also
    // while the new group is fetched and after the success (a key that still
    // reaches the button then sends nothing).
    void aCreatedGroupIsNotCreatedAgain()
    {
        CreateScreen screen;
        screen.state.setGroupName(QStringLiteral("Trip"));
        screen.results = [] {
            return createResults({{std::nullopt, GroupResult::pending}, {FakeServiceCore::uidOf(7), GroupResult::success}});
        };
        QSignalSpy navigated(&screen.state, &CreateGroupState::navigate);
        screen.state.create();
        // A press followed by one turn of the event loop, five times, lets the presses fall into
        // different stages: sending, listening and fetching. None of them may send a second
        // command.
        for (int press = 0; press < 5; ++press) {
            screen.state.create();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(navigated.count(), 1);
        // The state is no longer creating, yet the next press must still be ignored, so the
        // success itself has to be remembered.
        QVERIFY(!screen.state.creating());
        screen.state.create();
        // Nothing can be waited for when nothing should happen; 20 ms gives a wrong second command
        // time to show up.
        QTest::qWait(20);
        QCOMPARE(screen.sent.size(), 1);
        QCOMPARE(screen.sheets.shown, QStringList({"success: Group created successfully!"}));
    }

    // Back (nothing) and Done without a change restore the list; Done with a
    // change keeps it and shows the rows.
    void pickerKeepsOrRestoresTheList_data()
    {
        QTest::addColumn<int>("answer"); // -1 back, 0 unchanged, 1 changed
        QTest::addColumn<bool>("kept");
        QTest::newRow("back") << -1 << false;
        QTest::newRow("done, unchanged") << 0 << false;
        QTest::newRow("done, changed") << 1 << true;
    }
    void pickerKeepsOrRestoresTheList()
    {
        QFETCH(int, answer);
        QFETCH(bool, kept);
        CreateScreen screen;
        screen.state.members()->setUids({uidText(1)});
        // The picker ticks u2 and unticks u1 in the live list, turning {u1} into {u2}, before it
        // answers. An answer of 1 keeps {u2}; with -1 or 0 the state has to put {u1} back.
        screen.picker = [&](ParticipantList& list) -> std::optional<bool> {
            list.setSelected(uidText(2), true);
            list.setSelected(uidText(1), false);
            if (answer < 0)
                return std::nullopt;
            return answer == 1;
        };
        screen.state.selectParticipants();
        QTRY_COMPARE(screen.state.members()->uids(), kept ? QStringList({uidText(2)}) : QStringList({uidText(1)}));
        // The flag that brings up the rows follows the same rule: it is set only when the change
        // is kept.
        QCOMPARE(screen.state.membersChosen(), kept);
    }

    // A first Done without ticks: no rows, the "no participants" text stays.
    void firstDoneWithoutTicksKeepsTheEmptyText()
    {
        CreateScreen screen;
        // Done without a change, as opposed to the empty answer for going back.
        screen.picker = [](ParticipantList&) -> std::optional<bool> { return false; };
        screen.state.selectParticipants();
        QTRY_VERIFY(screen.sent.isEmpty());
        QCOMPARE(screen.state.members()->count(), 0);
        QVERIFY(!screen.state.membersChosen());
    }
};

class GroupProfileStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // Deactivated: an empty list, or one without the user; then leave and
    // delete are ignored.
    void deactivatedGroups_data()
    {
        QTest::addColumn<QList<int>>("members");
        QTest::addColumn<bool>("inactive");
        QTest::newRow("empty") << QList<int>{} << true;
        // The user is u0 in these tests, so a list of u1 and u2 is not empty but still counts as
        // deactivated.
        QTest::newRow("without the user") << QList<int>{1, 2} << true;
        QTest::newRow("with the user") << QList<int>{1, 0} << false;
    }
    void deactivatedGroups()
    {
        QFETCH(QList<int>, members);
        QFETCH(bool, inactive);
        QList<std::pair<int, GroupPermission>> list;
        // Everyone is a plain user here, so leaving and deleting do not hang on being an admin.
        for (int n : members)
            list << std::pair{n, GroupPermission::user};
        GroupPage page(entries(list));
        QCOMPARE(page.state.inactive(), inactive);
        // The tap functions tell whether the tap is accepted; the calls further down check that
        // the commands themselves are held back as well.
        QCOMPARE(page.state.leaveTapped(), !inactive);
        QCOMPARE(page.state.deleteTapped(), !inactive);
        page.state.leave();
        page.state.deleteGroup();
        // For an inactive group the log has no send entry; for an active one this waits until the
        // first command goes out.
        QTRY_COMPARE(page.core->log.filter("send").isEmpty(), inactive);
        // Both runs end before the page goes (an active group's go to the
        // conversations twice).
        QTRY_COMPARE(page.went.size(), inactive ? 0 : 2);
    }

    void memberRowsMarkTheUserAndAdmins()
    {
        // The admin is somebody else and the user is a plain member, so a mix-up of the two marks
        // would show. The rows keep the order of the reported list.
        GroupPage page(entries({{1, GroupPermission::admin}, {0, GroupPermission::user}}));
        const QVariantList rows = page.state.members();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap().value("admin").toBool(), true);
        QCOMPARE(rows[0].toMap().value("own").toBool(), false);
        QCOMPARE(rows[1].toMap().value("admin").toBool(), false);
        QCOMPARE(rows[1].toMap().value("own").toBool(), true);
        // The user's own row opens nothing.
        page.state.openMember(uidText(0));
        // One turn of the event loop lets a wrongly started task reach the ensureContact hook
        // before the check.
        QTest::qWait(0);
        QVERIFY(page.ensured.isEmpty());
    }

    void memberDifference_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QList<int>>("removed");
        // The same members in another order are no difference.
        QTest::newRow("nothing") << QList<int>{1, 2} << QList<int>{2, 1} << QList<int>{} << QList<int>{};
        // Going from 1, 2, 3, 4 to 6, 2, 5, 4 keeps 2 and 4. The added ones follow the new list, 6
        // then 5, and the removed ones the old list, 1 then 3.
        QTest::newRow("both, in each list's order")
            << QList<int>{1, 2, 3, 4} << QList<int>{6, 2, 5, 4} << QList<int>{6, 5} << QList<int>{1, 3};
        QTest::newRow("from empty") << QList<int>{} << QList<int>{3} << QList<int>{3} << QList<int>{};
    }
    void memberDifference()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(QList<int>, added);
        QFETCH(QList<int>, removed);
        const auto uids = [](const QList<int>& numbers) {
            QList<Uid> list;
            for (int n : numbers)
                list << FakeServiceCore::uidOf(n);
            return list;
        };
        const GroupMemberDifference difference = groupMemberDifference(uids(before), uids(after));
        QCOMPARE(difference.added, uids(added));
        QCOMPARE(difference.removed, uids(removed));
    }

    // One member edit removing everyone listed but the user, then leaving;
    // every pending shows "Deleting group"; success goes to the
    // conversations and shows its sheet after the next frame.
    void deleteRemovesTheOthersThenLeaves()
    {
        // The user stands between the two others, so the expected log shows that u0 is skipped and
        // the walk goes on to u2.
        GroupPage page(entries({{1, GroupPermission::admin}, {0, GroupPermission::user}, {2, GroupPermission::user}}));
        page.state.deleteGroup();
        QTRY_VERIFY(!page.went.isEmpty());
        // What the core logged before the edit is cut off, as it does not belong to the deletion.
        // The order matters: the user leaves only after the edit has gone out, since the others
        // have to be removed while the user is still in the group.
        QCOMPARE(page.core->log.mid(page.core->log.indexOf("EditMembers " + QStringLiteral("u50"))),
                 QStringList({"EditMembers u50", "contact u1", "remove u1", "contact u2", "remove u2",
                              "send EditMembers", "LeaveGroup u50", "send LeaveGroup"}));
        // Two commands run, the edit and the leaving, and the pending of each shows the sheet
        // once. The success sheet is still missing, because it waits in nextFrame.
        QCOMPARE(page.sheets.shown, QStringList({"processing: Deleting group", "processing: Deleting group"}));
        QCOMPARE(page.went, QStringList({"/conversations"}));
        page.drawFrame();
        QCOMPARE(page.sheets.shown.last(), QStringLiteral("success: Group deleted successfully!"));
    }

    void commandSheets_data()
    {
        QTest::addColumn<QString>("command"); // leave, delete, edit
        QTest::addColumn<QString>("answer");  // a result name, or "error"
        QTest::addColumn<QString>("sheet");
        QTest::newRow("leave, disabled") << "leave" << "groupSupportDisabled"
                                         << "failure: Leaving groups is disabled by your organization.";
        QTest::newRow("leave, not a member") << "leave" << "notAMember"
                                             << "failure: An error occurred while leaving the group.";
        QTest::newRow("leave, error") << "leave" << "error"
                                      << "failure: An error occurred during group deletion: group manager failed";
        // The result is the one from the first row, but the text goes by the command: leaving
        // names the organization, deleting does not.
        QTest::newRow("delete, disabled") << "delete" << "groupSupportDisabled"
                                          << "failure: An error occurred while deleting the group.";
        QTest::newRow("delete, refused") << "delete" << "error"
                                         << "failure: An error occurred during group deletion: group manager failed";
        QTest::newRow("edit, success") << "edit" << "success" << "success: Group members updated successfully!";
        QTest::newRow("edit, disabled") << "edit" << "groupSupportDisabled"
                                        << "failure: Group member changes are disabled by your organization.";
        QTest::newRow("edit, invalid") << "edit" << "invalidGroup"
                                       << "failure: An error occurred while updating group members.";
        QTest::newRow("edit, error") << "edit" << "error"
                                     << "failure: An error occurred during group deletion: group manager failed";
    }
    void commandSheets()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(QString, sheet);
        GroupPage page(entries({{0, GroupPermission::admin}, {1, GroupPermission::user}}));
        // Deleting starts with the member edit, so its answer or failure is set on EditMembers.
        // Leaving is the only command here whose first send is LeaveGroup.
        const QString sent = command == "leave" ? "LeaveGroup" : "EditMembers";
        if (answer == "error") {
            // The send itself fails, so no pending arrives and the failure sheet stands alone.
            page.core->failingSends << sent;
        } else {
            const auto& names = EnumTraits<GroupResult>::names;
            // The position of the name in the table is used as the enum value, which needs the
            // names to be listed in enum order from 0. A misspelt name would give the size of the
            // table, which is no result.
            const auto index = std::find(names.begin(), names.end(), answer.toStdString()) - names.begin();
            // This list replaces the core's usual answers, and with no pending in it the expected
            // log has no processing sheet.
            page.core->answers.insert(sent, {GroupResult(index)});
        }
        if (command == "leave") {
            page.state.leave();
        } else if (command == "delete") {
            page.state.deleteGroup();
        } else {
            // From u0 and u1 the picker makes u0 and u3, so the command has to add u3 and remove
            // u1. True reports the change; without it nothing would be sent.
            page.picker = [](ParticipantList& list) -> std::optional<bool> {
                list.setSelected(uidText(1), false);
                list.setSelected(uidText(3), true);
                return true;
            };
            page.state.editMembers();
        }
        QTRY_COMPARE(page.sheets.shown, QStringList({sheet}));
        page.drawFrame();
        // Someone newly ticked joins as a plain user, and one edit carries both the addition and
        // the removal.
        if (command == "edit")
            QVERIFY(page.core->log.contains("addOrChange u3 user") && page.core->log.contains("remove u1"));
        QVERIFY(page.went.isEmpty() || answer == "success");
    }

    // A picker left, or confirmed without a change, sends nothing.
    void unchangedEditSendsNothing()
    {
        GroupPage page(entries({{0, GroupPermission::admin}}));
        // The empty answer is a picker left by going back, false is one confirmed without a
        // change.
        for (const std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(false)}) {
            page.picker = [answer](ParticipantList&) { return answer; };
            // Both rounds wait for the same event, so the mark keeps the second round from being
            // satisfied by the first one's entry.
            CoreEventLog::mark();
            page.state.editMembers();
            // The event is the sign that the run is over; only then does an empty send log mean
            // that nothing was sent.
            QTRY_VERIFY(CoreEventLog::events().join('\n').contains("participants_selection_cancelled"));
        }
        QVERIFY(page.core->log.filter("send").isEmpty());
    }

    void removingAMember_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("sheets");
        // An accepted edit answers pending and then success, which gives two sheets. A refused one
        // fails on sending, before any pending, and gives one.
        QTest::newRow("done") << false
                              << QStringList({"processing: Updating group members",
                                              "success: Member removed from the group successfully!"});
        QTest::newRow("refused by the core")
            << true << QStringList({"failure: An error occurred while removing the member."});
    }
    void removingAMember()
    {
        QFETCH(bool, refused);
        QFETCH(QStringList, sheets);
        // The user is a plain member and removes an admin: the state passes the command on and
        // leaves the decision to the core.
        GroupPage page(entries({{0, GroupPermission::user}, {1, GroupPermission::admin}}));
        if (refused)
            page.core->failingSends << "EditMembers";
        page.state.removeMember(uidText(1));
        QTRY_COMPARE(page.sheets.shown, sheets);
        // The removal is written into the command before it is sent, so the log has it in the
        // refused row too.
        QVERIFY(page.core->log.contains("remove u1"));
    }

    void openingAMemberAddsTheContactFirst()
    {
        GroupPage page(entries({{0, GroupPermission::user}, {1, GroupPermission::admin}}));
        // With adding the contact set to fail, the member's page must not open; the failure sheet
        // takes its place.
        page.ensureFails = true;
        page.state.openMember(uidText(1));
        QTRY_COMPARE(page.sheets.shown, QStringList({"failure: Failed to add contact."}));
        // One attempt for the member tapped, without a retry after the failure.
        QCOMPARE(page.ensured, QStringList({uidText(1)}));
    }
};

// Two classes share this source file, so the macro has to allow more than one use, unlike
// QTEST_MAIN, which defines main() itself.
MERVANTA_TEST_MAIN(CreateGroupStateTest)
MERVANTA_TEST_MAIN(GroupProfileStateTest)
#include "tst_group_states.moc"

// The contact dashboard and picker states: tabs by mode, the search rule,
// rows of the lazy list, ticking in the caller's list, the picker's
// "changed" answer and the browsing multi-selection.

#include "api/async/detached_task.h"
#include "app/contacts/models/contact_list_model.h"
#include "app/contacts/states/contact_dashboard_state.h"
#include "app/contacts/states/contact_row_state.h"
#include "app/contacts/states/select_participants_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/widgets/picker_share_view.h"
#include "app/widgets/select_participants_extra.h"
#include "tests/app/contacts/fake_contact_rows.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace mervanta;
using mervanta::test::CoreEventLog;
using mervanta::test::FakeContactRows;
using mervanta::test::person;
using Type = ContactDashboardState::SelectionType;

// QTest keeps data rows through Qt's meta-type system, so the enum is made known to it before
// tabs_data adds a column of this type and tabs fetches it. The macro specialises a Qt template
// and has to stand outside any namespace.
Q_DECLARE_METATYPE(ContactDashboardState::SelectionType)

namespace {

// One contact per way of matching "an": u1 by its display name Dan, u2 by its nickname Annie
// although the display name is Bob, u3 by its alias annabel, and u4 not at all. The order matters
// as well: rowsCollapseAndTheListKeepsItsLength addresses these contacts by index.
QList<ContactSummary> searchWorld()
{
    return {person("u1", "Dan"), person("u2", "Bob", QString("Annie")), person("u3", "Carl", std::nullopt, {"annabel"}),
            person("u4", "Eve", std::nullopt, {"eve@example.org"})};
}

} // namespace

// QTest runs the private slots as tests, and calls a slot once per row of the _data slot that
// carries its name. The tests build their own states and lists, so the event log is what they
// share. A dashboard that was given a participant list is picking, one without is browsing, and
// the expectations follow from that.
class ContactDashboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }
    // QTest calls this before each test and each data row. Tests compare events() as a whole list,
    // so without the mark events logged by an earlier test would turn up in a later one.
    void init() { CoreEventLog::mark(); }

    // Two rules are at work: picking puts "conversations" in front, and "groups" drops out either
    // through hideGroups or through the type Type::groups, even when hideGroups is false.
    void tabs_data()
    {
        QTest::addColumn<bool>("picking");
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("hideGroups");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("browsing") << false << Type::contact << false
                                  << QStringList{"contacts", "favorites", "groups"};
        QTest::newRow("picking contact") << true << Type::contact << false
                                         << QStringList{"conversations", "contacts", "favorites", "groups"};
        QTest::newRow("picking forward") << true << Type::forward << false
                                         << QStringList{"conversations", "contacts", "favorites", "groups"};
        QTest::newRow("picking groups") << true << Type::groups << false
                                        << QStringList{"conversations", "contacts", "favorites"};
        QTest::newRow("picking hideGroups") << true << Type::contact << true
                                            << QStringList{"conversations", "contacts", "favorites"};
    }
    void tabs()
    {
        QFETCH(bool, picking);
        QFETCH(Type, type);
        QFETCH(bool, hideGroups);
        QFETCH(QStringList, tabs);
        // Declared before the dashboard, so it is destroyed after it: the dashboard is handed a
        // pointer to this list.
        ParticipantList list;
        ContactDashboardState dashboard;
        if (picking)
            dashboard.setParticipants(&list);
        // Type and hideGroups are set after the mode, so the tabs have to follow later changes and
        // not just the state at construction.
        dashboard.setSelectionType(type);
        dashboard.setHideGroups(hideGroups);
        QCOMPARE(dashboard.tabs(), tabs);
        // The first tab is the starting one: Chats when picking, Contacts when browsing.
        QCOMPARE(dashboard.currentTab(), tabs.first());
        QCOMPARE(dashboard.contactFilter(), 3); // the contact list starts on ContactFilter.contact
    }

    void tabsSetTheContactFilter()
    {
        ContactDashboardState dashboard;
        // The spy is made after construction, so the starting value 3 is not counted. The filter
        // then goes 3, 1, 4, 3, which is three signals; the refused tab 7 adds none.
        QSignalSpy filters(&dashboard, &ContactDashboardState::contactFilterChanged);
        dashboard.selectTab(1);
        QCOMPARE(dashboard.contactFilter(), 1); // favorites
        dashboard.selectTab(2);
        QCOMPARE(dashboard.contactFilter(), 4); // group
        dashboard.selectTab(7);                 // no such tab
        QCOMPARE(dashboard.tabIndex(), 2);
        dashboard.selectTab(0);
        QCOMPARE(dashboard.contactFilter(), 3);
        QCOMPARE(filters.count(), 3);
    }

    // Case is ignored but the text is not trimmed: "AN " finds nothing because no field holds "an"
    // followed by a blank, and " " finds nothing because no name or alias here contains one.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("matching");
        QTest::newRow("empty matches all") << "" << QStringList{"u1", "u2", "u3", "u4"};
        QTest::newRow("AN: display, nickname, alias") << "AN" << QStringList{"u1", "u2", "u3"};
        QTest::newRow("AN with a trailing blank") << "AN " << QStringList{};
        QTest::newRow("e-mail alias") << "@EXAMPLE" << QStringList{"u4"};
        QTest::newRow("blank alone") << " " << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, matching);
        // Filled in the order of searchWorld, so the comparison checks the order as well as the
        // members.
        QStringList found;
        for (const ContactSummary& contact : searchWorld()) {
            if (contactMatchesSearch(contact, text))
                found << contact.uid;
        }
        QCOMPARE(found, matching);
    }

    // Rows that do not match collapse to nothing; the list keeps its length.
    // Before its contact arrives a row is a 56-pixel box, or nothing while
    // searching.
    void rowsCollapseAndTheListKeepsItsLength()
    {
        ContactDashboardState dashboard;
        ContactListModel model;
        model.setSnapshot(std::make_shared<FakeContactRows>(searchWorld()));
        // Declared after the dashboard and the model, so the rows are destroyed first, while the
        // two objects they point to still exist.
        std::vector<std::unique_ptr<ContactRowState>> rows;
        for (int i = 0; i < 4; ++i) {
            rows.push_back(std::make_unique<ContactRowState>());
            rows.back()->setDashboard(&dashboard);
            rows.back()->setList(&model);
            rows.back()->setIndex(i);
        }
        // Checked before the event loop has run, while the contact is still on its way. A wait
        // placed above this line would let the row load and the placeholder would be gone.
        QCOMPARE(rows[0]->rowHeight(), ContactRowState::placeholderHeight);
        dashboard.setSearchText("x");
        QCOMPARE(rows[0]->rowHeight(), 0);
        dashboard.setSearchText("");
        QTRY_VERIFY(rows[3]->loaded());

        dashboard.setSearchText("AN");
        QList<int> heights;
        for (const auto& row : rows)
            heights << row->rowHeight();
        // A loaded row that matches answers -1 and one that does not answers 0. "AN" fits the
        // first three contacts, and Eve has it in neither her name nor her alias.
        QCOMPARE(heights, (QList<int>{-1, -1, -1, 0}));
        // The search text was given to the dashboard and not to the model, so the model still
        // counts all four rows.
        QCOMPARE(model.rowCount(), 4);
        // The nickname wins over the display name Bob.
        QCOMPARE(rows[1]->title(), QString("Annie"));
        QCOMPARE(rows[2]->subtitle(), QString("annabel"));
    }

    // Only built rows keep a stream open, one each, closed when the row goes
    // or re-opened for a new snapshot (the list's own reading of every
    // contact lets each stream go once it answered).
    void onlyBuiltRowsOpenStreams()
    {
        QList<ContactSummary> many;
        for (int i = 0; i < 10000; ++i)
            many << person(QString("u%1").arg(i), QString("Person %1").arg(i));
        auto source = std::make_shared<FakeContactRows>(many);
        ContactListModel model;
        model.setSnapshot(source);
        QCOMPARE(model.rowCount(), 10000);
        // Taking a snapshot of 10,000 contacts opens no stream by itself; the rows built below do
        // that.
        QCOMPARE(source->watched, 0);

        // The counter covers all rows and not just those of this test, so the checks are relative
        // to its value here.
        const int before = ContactRowState::openRowStreams();
        {
            ContactRowState a;
            ContactRowState b;
            a.setList(&model);
            a.setIndex(0);
            b.setList(&model);
            b.setIndex(1);
            QCOMPARE(ContactRowState::openRowStreams(), before + 2);
            // Moving a row to another index swaps its stream for a new one, so the total stays at
            // two.
            b.setIndex(5);
            QCOMPARE(ContactRowState::openRowStreams(), before + 2);
            QTRY_COMPARE(b.displayName(), QString("Person 5"));
            // The new list has indices 0 to 2. Row a at index 0 opens a stream on it, while row b
            // at index 5 has no contact left and must also drop the "Person 5" it had loaded.
            model.setSnapshot(std::make_shared<FakeContactRows>(many.mid(0, 3)));
            QCOMPARE(ContactRowState::openRowStreams(), before + 1); // row 5 is past the new end
            QVERIFY(!b.loaded());
        }
        QCOMPARE(ContactRowState::openRowStreams(), before);
        QTRY_VERIFY(!model.reading());
        QCOMPARE(model.readsRunning(), 0);
    }

    void pickerTicksTheCallersList()
    {
        ParticipantList caller;
        caller.setUids({"u9"});
        SelectParticipantsState page;
        // The page judges changes against what the list held when it was handed over, so u9 has to
        // be in the list before this call.
        page.setParticipants(&caller);
        ContactDashboardState dashboard;
        dashboard.setParticipants(&caller);

        // Ticking three rows and unticking them again: unchanged.
        for (const QString uid : {"u1", "u2", "u3"})
            dashboard.tapContact(uid, uid, false);
        // Ticked uids are appended behind what the caller had already put in.
        QCOMPARE(caller.uids(), (QStringList{"u9", "u1", "u2", "u3"}));
        QVERIFY(dashboard.isTicked("u2"));
        for (const QString uid : {"u1", "u2", "u3"})
            dashboard.setContactSelected(uid, false, false);
        QVERIFY(!page.hasListChanged());
        QVERIFY(!page.done());
        // The whole log is compared: six ticks and unticks in picking mode leave no event of their
        // own, and the confirmation appears once.
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.group: participants_selection_confirmed|select_group_participants|{}"});

        // Unticking the preselected uid and ticking another: changed, though
        // the length is the same.
        dashboard.tapContact("u9", "u9", false);
        dashboard.tapContact("u4", "u4", false);
        // The list went from u9 to empty to u4. It has one entry before and after, so comparing
        // lengths would miss the change.
        QCOMPARE(caller.uids(), QStringList{"u4"});
        QVERIFY(page.hasListChanged());

        // Leaving by the back control pops nothing, but the ticks stay in the
        // caller's list: no tap navigates in picking mode.
        QSignalSpy navigated(&dashboard, &ContactDashboardState::navigate);
        dashboard.tapContact("u5", "u5", false);
        QCOMPARE(navigated.count(), 0);
        QCOMPARE(caller.uids(), (QStringList{"u4", "u5"}));
    }

    void pickerTitles()
    {
        SelectParticipantsState page;
        const QList<std::pair<Type, QString>> cases{{Type::groups, "selectGroupParticipants"},
                                                    {Type::contact, "selectContact"},
                                                    {Type::forward, "forwardTo"},
                                                    {Type::share, "selectShareContacts"}};
        // One page goes through all the types, so the title has to follow the current type and not
        // the first one set.
        for (const auto& [type, key] : cases) {
            page.setSelectionType(type);
            QCOMPARE(page.titleKey(), key);
        }
    }

    void browsingTapOpensTheChat()
    {
        ContactDashboardState dashboard;
        QSignalSpy navigated(&dashboard, &ContactDashboardState::navigate);
        dashboard.tapContact("u1", "Dan", false);
        QCOMPARE(navigated.takeFirst().at(0).toString(), QString("/conversations/u1"));
        QCOMPARE(CoreEventLog::events(), QStringList{"DEBUG UI.contact: contact_tapped|contact|{\"contactName\":\"Dan\"}"});
    }

    void multiSelection()
    {
        ContactDashboardState dashboard;
        dashboard.setOpenConversationUid("u1");
        QVERIFY(dashboard.isHighlighted("u1"));
        QSignalSpy hidden(&dashboard, &ContactDashboardState::hideSelection);
        dashboard.startMultiSelect("u2", false);
        QVERIFY(dashboard.multiSelectActive());
        QVERIFY(!dashboard.isHighlighted("u1")); // not while selecting
        QVERIFY(dashboard.isHighlighted("u2"));
        QVERIFY(dashboard.shareAllowed());
        // Sharing is refused as soon as a group is among the selected, and allowed again once it
        // is toggled off, which leaves u2 alone in the selection.
        dashboard.tapContact("g1", "Team", true); // a tap toggles while selecting
        QVERIFY(!dashboard.shareAllowed());
        dashboard.tapContact("g1", "Team", true);
        QVERIFY(dashboard.shareAllowed());
        QCOMPARE(dashboard.selectedUids(), QStringList{"u2"});
        // Removing the last selected row ends the selection and its bar.
        dashboard.setContactSelected("u2", false, false);
        QVERIFY(!dashboard.multiSelectActive());
        QVERIFY(hidden.count() >= 1);

        dashboard.startMultiSelect("u2", false);
        // Starting again while a selection is running adds to it: the result is u2 and u3, in the
        // order they were picked.
        dashboard.startMultiSelect("u3", false);
        QCOMPARE(dashboard.takeSelectionForDelete(), (QStringList{"u2", "u3"}));
        dashboard.selectTab(1); // a tab change cancels
        QVERIFY(!dashboard.multiSelectActive());
        // Just one such event is expected, with both uids counted. Ending the earlier selection by
        // removing its last row logs none.
        QCOMPARE(CoreEventLog::events().filter("contact_cleared"),
                 QStringList{"DEBUG UI.contact: contact_cleared|contact|{\"count\":2}"});
    }

    // Delete sends one deletion after another and then ends the selection;
    // a failing one stops there and keeps the selection.
    void deletingTheSelection()
    {
        ContactDashboardState dashboard;
        QStringList deleted;
        // The uid is taken by value so that it lives in the coroutine's frame. An exception thrown
        // here is kept in the task and comes out where the task is awaited.
        dashboard.setDeleteContact([&deleted](QString uid) -> QCoro::Task<void> {
            if (uid == "bad")
                throw std::runtime_error("refused");
            deleted << uid;
            co_return;
        });
        dashboard.startMultiSelect("u1", false);
        dashboard.setContactSelected("u2", false, true);
        dashboard.deleteSelected();
        // The selection ends after the last deletion, so waiting for that end means both uids have
        // been recorded.
        QTRY_VERIFY(!dashboard.multiSelectActive());
        QCOMPARE(deleted, (QStringList{"u1", "u2"}));

        deleted.clear();
        dashboard.startMultiSelect("u3", false);
        dashboard.setContactSelected("bad", false, true);
        dashboard.setContactSelected("u4", false, true);
        dashboard.deleteSelected();
        // A failed run leaves the selection as it was, so there is no change to wait for. The
        // fixed pause gives a wrongly continued run time to reach u4.
        QTest::qWait(50);
        QCOMPARE(deleted, QStringList{"u3"});
        // The selection stays whole, including u3, which was already deleted before "bad" failed.
        QCOMPARE(dashboard.selectedUids(), (QStringList{"u3", "bad", "u4"}));
    }

    // The picker's Chats tab: each row shows its peer with the preview of
    // the last item; group conversations go while groups are hidden, and a
    // row is ticked through the same list as in the contact tabs.
    void chatRows()
    {
        QList<ContactSummary> chats{person("u1", "Dan"), person("g1", "Team", std::nullopt, {}, true)};
        chats[0].conversationPreview = QString("See you");
        chats[1].conversationPreview = QString("You: done");
        ParticipantList caller;
        ContactDashboardState dashboard;
        dashboard.setParticipants(&caller);
        ContactListModel model;
        model.setSnapshot(std::make_shared<FakeContactRows>(chats));
        ContactRowState dan;
        ContactRowState team;
        // The binding copies the pointers, not the rows, so the setters act on dan and team
        // themselves.
        for (auto [row, index] : {std::pair{&dan, 0}, std::pair{&team, 1}}) {
            row->setDashboard(&dashboard);
            row->setList(&model);
            row->setIndex(index);
        }
        QTRY_VERIFY(team.loaded());
        QCOMPARE(dan.subtitle(), QString("See you"));
        QCOMPARE(team.rowHeight(), -1);
        dashboard.setHideGroups(true);
        QCOMPARE(team.rowHeight(), 0);
        QCOMPARE(dan.rowHeight(), -1);
        dan.tap();
        QVERIFY(dan.ticked());
        QCOMPARE(caller.uids(), QStringList{"u1"});
        // Neither the name Dan nor the preview "See you" contains an "x", so the row collapses
        // although it is ticked.
        dashboard.setSearchText("x");
        QCOMPARE(dan.rowHeight(), 0);
    }

    // Share in the selection bar ends the selection first, then hands the
    // selected contacts, in order, to the sharing step.
    void sharingTheSelection()
    {
        ContactDashboardState dashboard;
        QStringList shared;
        // Both flags start at the opposite of what is expected, so the checks below fail if the
        // handler did not run.
        bool selectingWhenShared = true;
        bool viewShown = false;
        dashboard.setShareContacts([&](QStringList uids, std::shared_ptr<ContactShareView> view) -> QCoro::Task<void> {
            selectingWhenShared = dashboard.multiSelectActive();
            viewShown = view->isShown();
            // Set last, so once the wait below sees the uids the two flags have been written too.
            shared = uids;
            co_return;
        });
        dashboard.startMultiSelect("u2", false);
        dashboard.setContactSelected("u1", false, true);
        QSignalSpy hidden(&dashboard, &ContactDashboardState::hideSelection);
        // No screen item is passed, yet the handler still receives a view it can question.
        dashboard.shareSelected(nullptr);
        QTRY_COMPARE(shared, (QStringList{"u2", "u1"}));
        QVERIFY(!selectingWhenShared);
        QVERIFY(viewShown);
        QCOMPARE(hidden.count(), 1);
    }

    // Sharing pushes the picker in mode contact with groups shown and an
    // empty list; Done answers the ticked uids, leaving another way nothing.
    void shareViewWaitsForThePicker()
    {
        AppRouter router;
        router.go("/contacts");
        QObject screen;
        PickerShareView view(&screen, &router);
        QVERIFY(view.isShown());
        // The outer optional says whether the picker has answered at all, the inner one whether
        // there was a selection. Leaving without Done gives a filled outer and an empty inner one.
        std::optional<std::optional<ContactShareView::Selection>> answer;
        // Captures nothing and takes its objects as reference parameters. They are locals of this
        // test, so they have to outlive the waiting coroutine.
        const auto ask = [](PickerShareView& v, auto& out) -> QCoro::Task<void> { out = co_await v.selectParticipants(); };

        DetachedTask::start(ask(view, answer));
        // Read straight after the start with no turn of the event loop, so the page must be pushed
        // before the task first waits.
        RoutePage* page = router.branchNavigator(1)->topPage();
        QCOMPARE(page->location(), QString("/contacts/group/select-participants"));
        QVERIFY(page->error().isEmpty());
        auto* extra = qobject_cast<SelectParticipantsExtra*>(page->extra().value<QObject*>());
        QVERIFY(extra);
        QCOMPARE(extra->selectionType(), 1);
        QVERIFY(!extra->hideGroups());
        QCOMPARE(extra->participants()->count(), 0);
        const QString uid = test::kUidA;
        extra->participants()->setSelected(uid, true);
        // The page is popped before finished is sent, so the view must not settle for "left
        // without an answer" on the pop while the result is about to follow.
        router.pop();
        emit extra->finished(true);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QVERIFY((*answer)->changed);
        QCOMPARE((*answer)->uids.size(), 1);
        QCOMPARE((*answer)->uids.first().toString(), uid);

        // Without the reset the second wait would pass at once on the first answer.
        answer.reset();
        DetachedTask::start(ask(view, answer));
        QVERIFY(router.branchNavigator(1)->topPage()->location().endsWith("select-participants"));
        router.pop();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }

    void pickingIgnoresSecondaryClicks()
    {
        ParticipantList caller;
        ContactDashboardState dashboard;
        dashboard.setParticipants(&caller);
        // The same call starts a selection in multiSelection, where the dashboard has no
        // participant list. Here it must change nothing and log nothing.
        dashboard.startMultiSelect("u1", false);
        QVERIFY(!dashboard.multiSelectActive());
        QVERIFY(CoreEventLog::events().isEmpty());
    }
};

MERVANTA_TEST_MAIN(ContactDashboardTest)
#include "tst_contact_dashboard.moc"

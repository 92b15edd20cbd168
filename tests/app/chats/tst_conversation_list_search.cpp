// The conversations dashboard's search over long lists, with a list in
// memory: each contact's names are read once per search, a few at a time;
// the rows' rule (lower-cased, not trimmed; names, nicknames, aliases); the
// view's model holds only the matching rows; and in a window a search over
// 10,000 rows builds about a screenful of rows, not the hidden ones.

#include "app/chats/dashboard/models/conversation_list_model.h"
#include "app/chats/dashboard/states/conversations_dashboard_state.h"
#include "tests/support/fake_conversation_list.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"
#include "tests/support/view_window.h"

#include <QQuickItem>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeConversationList;
using mervanta::test::ViewWindow;

namespace {

using Facts = FakeConversationList::Facts;

ConversationListModel::Streams noStreams()
{
    return {};
}

// The display names of the rows the view's model holds, in order.
QStringList shownDisplays(const ConversationListModel& model, const QList<Facts>& peers)
{
    QStringList names;
    const ShownRowsModel* shown = model.shownRows();
    for (int row = 0; row < shown->rowCount(); ++row)
        names << peers.at(shown->sourceRow(row)).display;
    return names;
}

bool readsDone(const ConversationListModel& model)
{
    return QTest::qWaitFor([&] { return !model.readingFacts(); }, test::scaledTimeout(20000));
}

// Delegates of the conversations list now built.
int builtRows(QQuickItem* list)
{
    int built = 0;
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    for (const QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith(QStringLiteral("conversationRow_")))
            ++built;
    }
    return built;
}

} // namespace

class ConversationListSearchTest : public QObject {
    Q_OBJECT

private slots:
    void matchingRules_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed") << "" << QStringList{"Bob", "Carol Stone", "Dave", "Erin"};
        // In the middle of an alias, in capitals: Bob's display name has none of it.
        QTest::newRow("capitals in an alias") << "ALI" << QStringList{"Bob"};
        // Not trimmed: only Carol's name and Dave's nickname have a space.
        QTest::newRow("one space") << " " << QStringList{"Carol Stone", "Dave"};
        QTest::newRow("trailing space") << "erin " << QStringList{};
        QTest::newRow("nickname") << "BIG" << QStringList{"Dave"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void matchingRules()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        const QList<Facts> peers{FakeConversationList::person("Bob", std::nullopt, {"xalix"}),
                                 FakeConversationList::person("Carol Stone"),
                                 FakeConversationList::person("Dave", QString("Big D")),
                                 FakeConversationList::person("Erin", std::nullopt, {"erin"})};
        ConversationListModel model(noStreams());
        model.setSource(std::make_shared<FakeConversationList>(peers));
        model.setSearchText(search);
        QVERIFY(readsDone(model));
        QCOMPARE(shownDisplays(model, peers), shown);
        // The whole list keeps its length; clearing shows every row again.
        QCOMPARE(model.count(), 4);
        model.setSearchText(QString());
        QCOMPARE(model.shownRows()->count(), 4);
    }

    // Each contact is read once per search, never more than a few at a
    // time; later keystrokes match what was read; a new search reads again
    // but matches the earlier names until then; no row (and no row stream)
    // is made for matching.
    void aSearchReadsEachContactOncePerSearch()
    {
        QList<Facts> peers = FakeConversationList::people(10000);
        peers[7345] = FakeConversationList::person("Bob", std::nullopt, {"xalix"});
        auto source = std::make_shared<FakeConversationList>(peers);
        ConversationListModel model(noStreams());
        model.setSource(source);
        QCOMPARE(model.shownRows()->count(), 10000);
        QCOMPARE(source->reads, 0);

        model.setSearchText("ALI");
        QCOMPARE(model.shownRows()->count(), 0); // nothing is known yet
        int most = 0;
        QVERIFY(QTest::qWaitFor([&] {
            most = std::max(most, model.factReadsRunning());
            return source->reads == 10000 && model.factReadsRunning() == 0;
        }, test::scaledTimeout(20000)));
        QVERIFY(most <= ConversationListModel::concurrentFactReads);
        QCOMPARE(shownDisplays(model, peers), QStringList{"Bob"});

        model.setSearchText("ALIX");
        QCOMPARE(shownDisplays(model, peers), QStringList{"Bob"});
        model.setSearchText("PERSON 12");
        QCOMPARE(model.shownRows()->count(), 111); // 12, 120-129, 1200-1299
        QVERIFY(readsDone(model));
        QCOMPARE(source->reads, 10000);
        QCOMPARE(source->contactStreams, 0);

        model.setSearchText(QString());
        QCOMPARE(model.shownRows()->count(), 10000);
        model.setSearchText("xal");
        QCOMPARE(shownDisplays(model, peers), QStringList{"Bob"}); // the earlier names, at once
        QVERIFY(QTest::qWaitFor([&] { return source->reads == 20000; }, test::scaledTimeout(20000)));
        QVERIFY(readsDone(model));
        QCOMPARE(shownDisplays(model, peers), QStringList{"Bob"});
    }

    // A new snapshot while searching keeps what was read: rows that moved
    // match at their new places without a new reading.
    void aNewSnapshotKeepsTheNamesRead()
    {
        QList<Facts> peers = FakeConversationList::people(50);
        auto source = std::make_shared<FakeConversationList>(peers);
        ConversationListModel model(noStreams());
        model.setSource(source);
        model.setSearchText("person 4");
        QVERIFY(readsDone(model));
        QCOMPARE(model.shownRows()->count(), 11);
        model.setSource(std::make_shared<FakeConversationList>(peers.mid(0, 45)));
        QCOMPARE(model.shownRows()->count(), 6); // 4, 40-44
        QCOMPARE(source->reads, 50);
    }

    void aSearchInTheWindowBuildsAScreenfulOfRows()
    {
        ViewWindow view(QSize(360, 600));
        QString error;
        std::unique_ptr<QQuickItem> dashboard =
            view.place(QUrl("qrc:/Mervanta/Chats/dashboard/qml/ConversationsDashboard.qml"), &error);
        QVERIFY2(dashboard, qPrintable(error));
        view.window().show();

        auto* state = dashboard->property("dashboardState").value<ConversationsDashboardState*>();
        QVERIFY(state);
        QList<Facts> peers = FakeConversationList::people(10000);
        peers[9000] = FakeConversationList::person("Bob", std::nullopt, {"xalix"});
        auto source = std::make_shared<FakeConversationList>(peers);
        state->model()->setSource(source);
        auto* list = dashboard->findChild<QQuickItem*>("conversationsList");
        QVERIFY(list);
        // Without a session the state has no snapshot of its own, so the
        // list is shown by hand.
        list->setVisible(true);
        QTRY_VERIFY_WITH_TIMEOUT(builtRows(list) > 0, test::scaledTimeout(5000));
        // 600 pixels of 56-pixel rows and the cache buffer: a few dozen.
        QVERIFY2(builtRows(list) < 60, qPrintable(QString::number(builtRows(list))));

        // A keystroke hides every row until its names are read: the view
        // builds none of the hidden ones.
        state->setSearchText("PERSON 1");
        QTRY_VERIFY_WITH_TIMEOUT(source->reads == 10000, test::scaledTimeout(5000));
        QVERIFY(readsDone(*state->model()));
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1111, test::scaledTimeout(5000));
        QVERIFY2(builtRows(list) < 60, qPrintable(QString::number(builtRows(list))));
        QVERIFY2(source->contactStreams < 120, qPrintable(QString::number(source->contactStreams)));
        state->setSearchText("ALI");
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1, test::scaledTimeout(5000));
        QCOMPARE(source->reads, 10000);
    }
};

MERVANTA_TEST_MAIN(ConversationListSearchTest)
#include "tst_conversation_list_search.moc"

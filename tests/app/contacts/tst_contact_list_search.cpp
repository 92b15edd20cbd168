// The contact list's search over long lists: each row's contact is read
// once per snapshot, a few at a time, as soon as the snapshot arrives, so a
// later search filters in memory; a changed list is read again and searched
// as it now is; the view's model holds only the matching rows; and in a
// window a search over 10,000 contacts builds about a screenful of rows,
// not the hidden ones.

#include "app/contacts/models/contact_list_model.h"
#include "app/contacts/states/contact_dashboard_state.h"
#include "app/contacts/states/contact_row_state.h"
#include "tests/app/contacts/fake_contact_rows.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"
#include "tests/support/view_window.h"

#include <QQuickItem>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeContactRows;
using mervanta::test::person;
using mervanta::test::ViewWindow;

namespace {

QList<ContactSummary> people(int count)
{
    QList<ContactSummary> many;
    many.reserve(count);
    for (int i = 0; i < count; ++i)
        many << person(QString("u%1").arg(i), QString("Person %1").arg(i), std::nullopt, {QString("person%1").arg(i)});
    return many;
}

QStringList shownUids(const ContactListModel& model, const QList<ContactSummary>& rows)
{
    QStringList uids;
    for (int row = 0; row < model.shownRows()->rowCount(); ++row)
        uids << rows.at(model.shownRows()->sourceRow(row)).uid;
    return uids;
}

bool readsDone(const ContactListModel& model)
{
    return QTest::qWaitFor([&] { return !model.reading(); }, test::scaledTimeout(20000));
}

// Row delegates of the contact list now built.
int builtRows(QQuickItem* list)
{
    int built = 0;
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    for (const QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith(QStringLiteral("contactRow_")))
            ++built;
    }
    return built;
}

} // namespace

class ContactListSearchTest : public QObject {
    Q_OBJECT

private slots:
    void matchingRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << "" << QStringList{"u1", "u2", "u3", "u4"};
        QTest::newRow("AN: display, nickname, alias") << "AN" << QStringList{"u1", "u2", "u3"};
        QTest::newRow("AN with a trailing blank") << "AN " << QStringList{};
    }
    void matchingRows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        const QList<ContactSummary> rows{person("u1", "Dan"), person("u2", "Bob", QString("Annie")),
                                         person("u3", "Carl", std::nullopt, {"annabel"}),
                                         person("u4", "Eve", std::nullopt, {"eve@example.org"})};
        ContactListModel model;
        model.setSnapshot(std::make_shared<FakeContactRows>(rows));
        model.setSearchText(text);
        QVERIFY(readsDone(model));
        QCOMPARE(shownUids(model, rows), shown);
        QCOMPARE(model.rowCount(), 4);
    }

    // Each row is read once per snapshot, a few at a time; what was read is
    // handed to a row built later, which has its size at once.
    void aSearchReadsEachRowOnce()
    {
        const QList<ContactSummary> rows = people(10000);
        auto source = std::make_shared<FakeContactRows>(rows);
        ContactListModel model;
        model.setSnapshot(source);
        model.setSearchText("PERSON 12");
        QCOMPARE(model.shownRows()->count(), 0);
        int most = 0;
        QVERIFY(QTest::qWaitFor([&] {
            most = std::max(most, model.readsRunning());
            return source->watched == 10000 && model.readsRunning() == 0;
        }, test::scaledTimeout(20000)));
        QVERIFY(most <= ContactListModel::concurrentReads);
        QVERIFY(readsDone(model));
        QCOMPARE(model.shownRows()->count(), 111); // 12, 120-129, 1200-1299
        model.setSearchText("PERSON 123");
        QCOMPARE(model.shownRows()->count(), 11);
        model.setSearchText(QString());
        QCOMPARE(model.shownRows()->count(), 10000);
        QCOMPARE(source->watched, 10000);

        ContactDashboardState dashboard;
        dashboard.setSearchText("PERSON 123");
        ContactRowState row;
        row.setDashboard(&dashboard);
        row.setList(&model);
        row.setIndex(1234);
        QVERIFY(row.loaded());
        QCOMPARE(row.rowHeight(), -1);
    }

    // A snapshot is read whole once a built row has its contact, before any
    // search; a search typed then shows its result without asking for
    // anything. A list no row was built for reads nothing.
    void theListIsReadBeforeASearch()
    {
        auto source = std::make_shared<FakeContactRows>(people(10000));
        ContactListModel model;
        model.setSnapshot(source);
        QCoreApplication::processEvents();
        QVERIFY(!model.reading());
        QCOMPARE(source->watched, 0);

        ContactRowState row;
        row.setList(&model);
        row.setIndex(0);
        QTRY_VERIFY(row.loaded());
        int most = 0;
        QVERIFY(QTest::qWaitFor([&] {
            most = std::max(most, model.readsRunning());
            return !model.reading();
        }, test::scaledTimeout(20000)));
        QVERIFY(most <= ContactListModel::concurrentReads);
        QCOMPARE(source->watched, 10000 + 1); // and the row's own stream
        QCOMPARE(model.readsRunning(), 0);
        QCOMPARE(model.shownRows()->count(), 10000);

        model.setSearchText("PERSON 12");
        QVERIFY(!model.reading());
        QCOMPARE(model.shownRows()->count(), 111);
        model.setSearchText("Person 1234");
        QCOMPARE(model.shownRows()->count(), 1);
        QCOMPARE(source->watched, 10000 + 1);
    }

    // The core sends a new snapshot at every change of the list: the search
    // shows the list as it is now, whether the change came while the old
    // one was still being read or after.
    void aChangedListIsSearchedAsItIsNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whileReading");
        QTest::addColumn<QStringList>("shown");
        const QStringList renamedIn{"u5", "u250", "u299"};
        for (const bool whileReading : {false, true}) {
            const char* when = whileReading ? "while reading" : "after reading";
            QTest::newRow(qPrintable(QString("renamed to match, %1").arg(when)))
                << "rename u250 Hannah" << whileReading << renamedIn;
            QTest::newRow(qPrintable(QString("renamed away, %1").arg(when)))
                << "rename u5 Bob" << whileReading << QStringList{"u299"};
            QTest::newRow(qPrintable(QString("nickname set, %1").arg(when)))
                << "nickname u7 Annie" << whileReading << QStringList{"u5", "u7", "u299"};
            QTest::newRow(qPrintable(QString("added first, %1").arg(when)))
                << "add Joanna" << whileReading << QStringList{"new", "u5", "u299"};
            QTest::newRow(qPrintable(QString("removed, %1").arg(when)))
                << "remove u5" << whileReading << QStringList{"u299"};
        }
    }
    void aChangedListIsSearchedAsItIsNow()
    {
        QFETCH(QString, change);
        QFETCH(bool, whileReading);
        QFETCH(QStringList, shown);
        QList<ContactSummary> rows = people(300);
        rows[5].display = "Annabel";
        rows[299].aliases = QStringList{"dianne@example.org"};
        ContactListModel model;
        model.setSnapshot(std::make_shared<FakeContactRows>(rows));
        model.setSearchText("ann");
        if (whileReading)
            QVERIFY(QTest::qWaitFor([&] { return model.readsStarted() > 0; }, test::scaledTimeout(5000)));
        else
            QVERIFY(readsDone(model));
        QVERIFY(model.reading() == whileReading);

        const QStringList words = change.split(' ');
        const auto at = [&](const QString& uid) {
            return std::find_if(rows.begin(), rows.end(), [&](const ContactSummary& c) { return c.uid == uid; });
        };
        if (words[0] == "rename")
            at(words[1])->display = words[2];
        else if (words[0] == "nickname")
            at(words[1])->nickname = words[2];
        else if (words[0] == "add")
            rows.prepend(person("new", words[1]));
        else if (words[0] == "remove")
            rows.erase(at(words[1]));
        model.setSnapshot(std::make_shared<FakeContactRows>(rows));
        QVERIFY(readsDone(model));
        QCOMPARE(shownUids(model, rows), shown);
        QCOMPARE(model.readsStarted(), int(rows.size()));
    }

    void aSearchInTheWindowBuildsAScreenfulOfRows()
    {
        ViewWindow view(QSize(400, 800), ViewWindow::RootView::made);
        QString error;
        std::unique_ptr<QQuickItem> dashboard =
            view.place(QUrl(QStringLiteral("qrc:/Mervanta/Contacts/qml/ContactDashboard.qml")), &error);
        QVERIFY2(dashboard, qPrintable(error));
        auto source = std::make_shared<FakeContactRows>(people(10000));
        auto* model = dashboard->property("shownList").value<ContactListModel*>();
        QVERIFY(model);
        model->setSnapshot(source);
        view.window().show();
        auto* list = dashboard->findChild<QQuickItem*>("contactList");
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(builtRows(list) > 0, test::scaledTimeout(5000));
        QVERIFY2(builtRows(list) < 60, qPrintable(QString::number(builtRows(list))));

        auto* state = dashboard->property("dashboardState").value<ContactDashboardState*>();
        state->setSearchText("Person 1");
        // Every row read once, besides the built rows' own streams.
        QTRY_VERIFY_WITH_TIMEOUT(source->watched >= 10000, test::scaledTimeout(5000));
        QVERIFY(readsDone(*model));
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1111, test::scaledTimeout(5000));
        QVERIFY2(builtRows(list) < 60, qPrintable(QString::number(builtRows(list))));
        QVERIFY2(ContactRowState::openRowStreams() < 60, qPrintable(QString::number(ContactRowState::openRowStreams())));
    }
};

MERVANTA_TEST_MAIN(ContactListSearchTest)
#include "tst_contact_list_search.moc"

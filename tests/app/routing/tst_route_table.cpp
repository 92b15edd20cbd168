/*
 * Checks how rows contributed by separate features become one ordered route table. A
 * RouteTableBuilder collects rows in any order, and build() returns the definitions and adds a
 * message for each row it could not place. The first two tests use small hand-made rows, the last
 * one the program's real rows, which must build without errors and match the installed table.
 */
#include "app/routing/app_routes.h"
#include "app/routing/route_table_builder.h"
#include "app/shell/app_route_table.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QtTest>

// Lets the test data columns carry a RouteRow. It has to stand outside any namespace because it
// specialises a Qt template, hence the full type name.
Q_DECLARE_METATYPE(mervanta::RouteRow)

using namespace mervanta;

namespace {

// Reduces a table to its patterns in table order, so one comparison covers which routes are
// present and how they are sorted.
QStringList patterns(const QList<RouteDefinition>& table)
{
    QStringList out;
    for (const RouteDefinition& d : table)
        out << d.pattern;
    return out;
}

} // namespace

// The route table the features' rows make together.
class TestRouteTable : public QObject {
    Q_OBJECT

private slots:
    // Parents are found by pattern whatever order the rows came in; the
    // top-level routes come first, then each branch with every route after
    // its parent.
    void rowsArePlacedAfterTheirParents()
    {
        // The rows come in an awkward order on purpose: "setup" before its parent "lock", "lock"
        // after "/b", and the contacts branch before the conversations one. The result still has
        // "/a" ahead of "/b", as branches follow their number.
        RouteTableBuilder b;
        b.setPlaceholderPage(QStringLiteral("Placeholder.qml"));
        b.add({.path = "setup", .branch = Branch::contacts, .parent = "/b/lock", .page = "Setup.qml"})
            .add({.path = "/b", .branch = Branch::contacts})
            .add({.path = "/a", .branch = Branch::conversations})
            .add({.path = "lock", .branch = Branch::contacts, .parent = "/b"})
            .add({.path = "/top", .extra = RouteDefinition::Extra::operation});
        QStringList errors;
        const QList<RouteDefinition> t = b.build(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(patterns(t), (QStringList{"/top", "/a", "/b", "/b/lock", "/b/lock/setup"}));
        // A parent is an index into the returned list: "/b/lock/setup" at 4 points to "/b/lock" at
        // 3, which points to "/b" at 2. Reordering the list without renumbering would break these
        // links.
        QCOMPARE(t[4].parent, 3);
        QCOMPARE(t[3].parent, 2);
        QCOMPARE(t[4].name, QStringLiteral("setup"));
        QCOMPARE(t[4].page, QStringLiteral("Setup.qml"));
        // The "lock" row names no page, so it gets the placeholder set on the builder.
        QCOMPARE(t[3].page, QStringLiteral("Placeholder.qml"));
        QCOMPARE(t[0].extra, RouteDefinition::Extra::operation);
    }

    // A row that cannot be placed is named and left out; the rest stays.
    void misplacedRowsAreReported_data()
    {
        QTest::addColumn<RouteRow>("row");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown parent") << RouteRow{.path = "x", .branch = Branch::conversations, .parent = "/nowhere"}
                                        << "x: no parent /nowhere in branch 0";
        // "/a" does exist, but in branch 0. Parents are looked up within the row's own branch, so
        // a contacts row cannot hang below it.
        QTest::newRow("parent of another branch") << RouteRow{.path = "x", .branch = Branch::contacts, .parent = "/a"}
                                                  << "x: no parent /a in branch 1";
        QTest::newRow("twice") << RouteRow{.path = "/a", .branch = Branch::conversations} << "/a: added twice";
        QTest::newRow("twice at the top") << RouteRow{.path = "/top"} << "/top: added twice";
    }
    void misplacedRowsAreReported()
    {
        QFETCH(RouteRow, row);
        QFETCH(QString, error);
        RouteTableBuilder b;
        b.add({.path = "/top"}).add({.path = "/a", .branch = Branch::conversations}).add(row);
        QStringList errors;
        const QList<RouteDefinition> t = b.build(&errors);
        // Exactly one message and an otherwise whole table: a bad row neither stops the build nor
        // disturbs its neighbours.
        QCOMPARE(errors, QStringList{error});
        QCOMPARE(patterns(t), (QStringList{"/top", "/a"}));
    }

    // The features' rows make a whole table: nothing left out, every branch
    // root present, and the table the program's routers use is that table.
    void theFeaturesMakeTheInstalledTable()
    {
        QStringList errors;
        const RouteTableBuilder rows = appRouteRows();
        const QList<RouteDefinition> t = rows.build(&errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(patterns(AppRoutes::table()), patterns(t));
        QCOMPARE(AppRoutes::placeholderPage(), QStringLiteral("Shell/qml/RoutePlaceholder.qml"));
        for (int branch = 0; branch < AppRoutes::branchCount; ++branch) {
            const qsizetype root = patterns(t).indexOf(AppRoutes::branchRoot(branch));
            // indexOf gives -1 for a missing root, so this has to be checked before the index is
            // used below.
            QVERIFY2(root >= 0, qPrintable(AppRoutes::branchRoot(branch)));
            QCOMPARE(t[root].branch, branch);
            QCOMPARE(t[root].parent, -1);
        }
        for (const RouteDefinition& d : t) {
            QVERIFY2(!d.page.isEmpty(), qPrintable(d.pattern));
            // A route outside the branches, with a negative branch, may not have a parent; nesting
            // is only allowed inside a branch.
            QVERIFY2(d.branch >= 0 || d.parent < 0, qPrintable(d.pattern));
        }
    }
};

MERVANTA_TEST_APPLESS_MAIN(TestRouteTable)
#include "tst_route_table.moc"

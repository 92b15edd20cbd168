/*
 * Drives the ModalManager singleton as a list model and checks which sheets stay on screen and
 * which one it remembers. The table-driven test feeds text steps into showActionResults and
 * sheetClosed, then reads the rows back through the model's roles. The later tests cover showing
 * with no host attached, detaching, and an unknown state name, partly through the free
 * showActionResults function, which ends up in the same instance. Because that instance is shared,
 * init resets and attaches it before each case.
 */
#include "app/widgets/modal_manager.h"
#include "app/widgets/show_action_results.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

namespace {

// The sheets on screen as "state:text", oldest first.
QStringList sheetsOf(const ModalManager& manager)
{
    QStringList out;
    for (int row = 0; row < manager.rowCount(); ++row) {
        const QModelIndex index = manager.index(row);
        out << manager.data(index, ModalManager::StateRole).toString() + QLatin1Char(':')
                + manager.data(index, ModalManager::TextRole).toString();
    }
    return out;
}

int idAt(const ModalManager& manager, int row)
{
    return manager.data(manager.index(row), ModalManager::IdRole).toInt();
}

} // namespace

class TestModalManager : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no sheet from an
    // earlier case is left over. Without the attach nothing would be shown, as nothingWithoutHost
    // checks.
    void init()
    {
        ModalManager::instance().resetForTest();
        ModalManager::instance().setAttached(true);
    }

    // Each step is "<state>:<text>" to show, or "close:<row>" for the user
    // closing the sheet in that row.
    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("onScreen");
        QTest::addColumn<bool>("lastRemembered");

        QTest::newRow("success, failure, success leave one sheet")
            << QStringList{"success:a", "failure:b", "success:c"} << QStringList{"success:c"} << true;
        QTest::newRow("processing is replaced by its outcome")
            << QStringList{"processing:wait", "success:done"} << QStringList{"success:done"} << true;
        QTest::newRow("processing opens above an outcome")
            << QStringList{"failure:x", "processing:wait"} << QStringList{"failure:x", "processing:wait"} << true;
        // The outcome replaces only the remembered sheet: processing:2 becomes success:done, while
        // processing:1 below it stays in row 0.
        QTest::newRow("two processing sheets stack, the later remembered")
            << QStringList{"processing:1", "processing:2", "success:done"} << QStringList{"processing:1", "success:done"}
            << true;
        QTest::newRow("a sheet the user closed is not closed again")
            << QStringList{"success:a", "close:0", "failure:b"} << QStringList{"failure:b"} << true;
        // Here close:0 takes away processing:1, which is no longer the remembered sheet, so
        // processing:2 is still there for success:done to replace.
        QTest::newRow("closing a replaced sheet keeps its successor remembered")
            << QStringList{"processing:1", "processing:2", "close:0", "success:done"} << QStringList{"success:done"}
            << true;
        QTest::newRow("closing the remembered sheet forgets it")
            << QStringList{"processing:1", "processing:2", "close:1"} << QStringList{"processing:1"} << false;
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, onScreen);
        QFETCH(bool, lastRemembered);
        ModalManager& manager = ModalManager::instance();
        for (const QString& step : steps) {
            const QString kind = step.section(QLatin1Char(':'), 0, 0);
            // Runs to the end of the step, so a text with a colon in it stays whole. For a close
            // step it is the row as numbered after the steps before it.
            const QString value = step.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("close"))
                manager.sheetClosed(idAt(manager, value.toInt()));
            else
                manager.showActionResults(value, kind);
        }
        QCOMPARE(sheetsOf(manager), onScreen);
        // The remembered sheet is expected in the last row and is compared by id, so an empty
        // optional fails here instead of passing unnoticed.
        if (lastRemembered)
            QCOMPARE(manager.rememberedSheet(), std::optional<int>(idAt(manager, manager.rowCount() - 1)));
        else
            QCOMPARE(manager.rememberedSheet(), std::nullopt);
    }

    void nothingWithoutHost()
    {
        ModalManager& manager = ModalManager::instance();
        manager.setAttached(false);
        showActionResults(QStringLiteral("early"), ActionResultState::success);
        QCOMPARE(manager.rowCount(), 0);
        QCOMPARE(manager.rememberedSheet(), std::nullopt);
    }

    void detachingRemovesTheSheets()
    {
        ModalManager& manager = ModalManager::instance();
        showActionResults(QStringLiteral("a"), ActionResultState::processing);
        // Created after the sheet is shown, so the single signal counted below belongs to the
        // detach alone.
        QSignalSpy count(&manager, &ModalManager::countChanged);
        manager.setAttached(false);
        QCOMPARE(manager.rowCount(), 0);
        QCOMPARE(count.size(), 1);
        manager.setAttached(true);
        showActionResults(QStringLiteral("b"), ActionResultState::failure);
        QCOMPARE(sheetsOf(manager), QStringList{"failure:b"});
    }

    void unknownStateNameShowsNothing()
    {
        // State names are matched by case: the capital S alone makes this differ from the
        // "success" used in the table.
        ModalManager::instance().showActionResults(QStringLiteral("text"), QStringLiteral("Success"));
        QCOMPARE(ModalManager::instance().rowCount(), 0);
    }
};

MERVANTA_TEST_MAIN(TestModalManager)
#include "tst_modal_manager.moc"

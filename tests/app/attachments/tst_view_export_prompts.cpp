/*
 * Checks how an export's questions reach a view and how the view's answers come back. The confirm
 * and pickDirectory calls give tasks; a test plays the view by connecting to the request signals
 * and answering under the id it receives, and awaitTask then yields the outcome. With nothing
 * connected, the tasks end as a refusal or as no folder.
 */
#include "app/attachments/states/view_export_prompts.h"

#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace mervanta;
using mervanta::test::awaitTask;

class ViewExportPromptsTest : public QObject {
    Q_OBJECT

private slots:
    // Without a view to ask, questions end as a cancel instead of waiting.
    void withoutViewsEverythingIsCancelled()
    {
        ViewExportPrompts prompts;
        QCOMPARE(awaitTask(prompts.confirm({})), false);
        QCOMPARE(awaitTask(prompts.pickDirectory()), std::nullopt);
    }

    void aViewAnswersTheConfirmation()
    {
        ViewExportPrompts prompts;
        QList<bool> stored;
        int asked = 0;
        // Sender and receiver share a thread, so this runs inside the emission: the question must
        // already be open under its id when the answer arrives.
        connect(&prompts, &ViewExportPrompts::confirmationRequested, this,
                [&](int id, const QString& title, const QString& message, const QString& confirm,
                    const QString& cancel, const QString& dontShowAgain) {
                    ++asked;
                    QCOMPARE(title, QStringLiteral("T"));
                    QCOMPARE(message, QStringLiteral("M"));
                    QCOMPARE(confirm, QStringLiteral("C"));
                    QCOMPARE(cancel, QStringLiteral("X"));
                    QCOMPARE(dontShowAgain, QStringLiteral("D"));
                    prompts.setDontShowAgain(id, true);
                    // The first request must carry id 1 and the next one another id, which gives
                    // true, then false. The repeated answer below must change nothing, or the
                    // first result would be false.
                    prompts.answerConfirmation(id, id == 1);
                    prompts.answerConfirmation(id, false);
                });
        const ExportPrompts::Confirmation confirmation{"T", "M", "C", "X", "D",
                                                       [&stored](bool required) { stored << required; }};
        QCOMPARE(awaitTask(prompts.confirm(confirmation)), true);
        QCOMPARE(awaitTask(prompts.confirm(confirmation)), false);
        QCOMPARE(asked, 2);
        // Ticking the box means the confirmation is no longer required.
        QCOMPARE(stored, (QList<bool>{false, false}));
    }

    void aViewAnswersTheFolder()
    {
        ViewExportPrompts prompts;
        // Taken one per request, in this order: a local file URL becomes a plain path, while an
        // empty URL and a web address both count as no folder.
        QList<QUrl> answers{QUrl::fromLocalFile("/home/u/Exports"), QUrl(), QUrl("https://example.org/x")};
        connect(&prompts, &ViewExportPrompts::folderRequested, this,
                [&](int id) { prompts.answerFolder(id, answers.takeFirst()); });
        QCOMPARE(awaitTask(prompts.pickDirectory()), std::optional<QString>("/home/u/Exports"));
        QCOMPARE(awaitTask(prompts.pickDirectory()), std::nullopt);
        QCOMPARE(awaitTask(prompts.pickDirectory()), std::nullopt);
    }
};

MERVANTA_TEST_GUILESS_MAIN(ViewExportPromptsTest)
#include "tst_view_export_prompts.moc"

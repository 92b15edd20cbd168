// The recipient picker dialog as the mail composer's window pickers open it
// over a window of an engine.

#include "app/platform/fake_window_manager.h"
#include "app/shell/mail_contact_picker_dialog.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/participant_list.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace mervanta;

namespace mail_contact_picker_test {

// A window made by the engine, as the application's windows are.
std::unique_ptr<QQuickWindow> makeWindow(QQmlEngine& engine)
{
    // The Mervanta import in the source below is looked up through the engine's import paths, so
    // the resource root is added before setData() compiles it.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mervanta\nWindow { width: 1000; height: 800 }", QUrl());
    // create() hands its object over to the caller, so the unique_ptr owns the window. A failed
    // creation gives null, which is passed on after the warning; the tests stop on it with
    // QVERIFY.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window)
        qWarning("%s", qPrintable(component.errorString()));
    return window;
}

QObject* openDialog(QQuickWindow& window)
{
    // The search goes through all descendants of the content item and gives null when no dialog is
    // there, so callers check the result before using it.
    return window.contentItem()->findChild<QObject*>(QStringLiteral("mailContactPickerDialog"));
}

} // namespace mail_contact_picker_test

using namespace mail_contact_picker_test;

class MailContactPickerDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The answer is the user's: confirmed or not, and the dialog goes.
    void answersWhatTheUserChose_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void answersWhatTheUserChose()
    {
        QFETCH(bool, confirmed);
        // The locals are destroyed in reverse order: window first, then the context, then the
        // window manager and engine whose addresses the context was given.
        QQmlEngine engine;
        FakeWindowManager windows;
        EngineContext context(&engine, &windows);
        std::unique_ptr<QQuickWindow> window = makeWindow(engine);
        QVERIFY(window);
        ParticipantList selection;
        selection.setUids({QStringLiteral("u1")});

        // A QCoro task runs at once up to its first suspension, so the dialog can be looked up on
        // the next line without running the event loop.
        QCoro::Task<bool> answer = showMailContactPickerDialog(window.get(), &selection);
        // The QPointer turns null when the dialog is destroyed, which lets the last check see the
        // deletion without touching freed memory.
        QPointer<QObject> dialog = openDialog(*window);
        QVERIFY(dialog);
        QCOMPARE(dialog->property("selection").value<ParticipantList*>(), &selection);
        // The dialog is closed only after it reports itself opened, so the close does not fall
        // into the opening.
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Writing the property and then closing stands in for the user's choice; it has to be set
        // first, because the answer is taken once the dialog closes.
        dialog->setProperty("confirmed", confirmed);
        QMetaObject::invokeMethod(dialog, "close");
        QCOMPARE(test::awaitTask(std::move(answer)), confirmed);
        QTRY_VERIFY(!dialog);
    }

    // A window that closes under the dialog, a window without an engine
    // and a selection that has gone answer false.
    void answersFalseWithoutAWindow()
    {
        QQmlEngine engine;
        FakeWindowManager windows;
        EngineContext context(&engine, &windows);
        std::unique_ptr<QQuickWindow> window = makeWindow(engine);
        QVERIFY(window);
        ParticipantList selection;
        QCoro::Task<bool> answer = showMailContactPickerDialog(window.get(), &selection);
        QVERIFY(openDialog(*window));
        // The task is still pending here. Losing its window must finish it with false and not
        // leave it suspended.
        window.reset();
        QVERIFY(!test::awaitTask(std::move(answer)));

        // This window is built in C++, so no QML engine belongs to it.
        QQuickWindow plain;
        QVERIFY(!test::awaitTask(showMailContactPickerDialog(&plain, &selection)));
        QVERIFY(!test::awaitTask(showMailContactPickerDialog(nullptr, &selection)));
        // Window and engine are good this time, so only the null selection can be the cause of the
        // false answer.
        std::unique_ptr<QQuickWindow> other = makeWindow(engine);
        QVERIFY(!test::awaitTask(showMailContactPickerDialog(other.get(), nullptr)));
    }
};

MERVANTA_TEST_MAIN(MailContactPickerDialogTest)
#include "tst_mail_contact_picker_dialog.moc"

#include "tests/support/host/one_user_window.h"

#include <QtTest>

// A new user reaches the mail page: in the real root view and services on a
// display of its own, against the local core, the folder pane lists Inbox,
// a folder is created through its dialog and shown, and "New mail" opens
// the composer in the reading pane's place. The window program
// (MERVANTA_EXECUTABLE) tells where its items stand; the pointer and the
// keyboard are xdotool's.

class TestHostMailFrameE2e : public OneUserTest {
    Q_OBJECT

private slots:
    void newFolderAndNewMail()
    {
        // No control of the program leads to the mail page: the router goes
        // there as a link would.
        OneUserWindow user(root, displayEnv());
        QVERIFY(user.open(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));
        WindowItems& items = user.items();
        QVERIFY(items.waitStill(QStringLiteral("emptyReading")));

        // A new folder, named in its dialog, is created and shown.
        QVERIFY(user.press(QStringLiteral("newFolderRow"), QStringLiteral("folderNameField"), itemCount(1)));
        QVERIFY(items.waitStill(QStringLiteral("folderNameField")));
        QVERIFY(user.window.type(QStringLiteral("Trips")));
        QVERIFY(user.window.key(QStringLiteral("Return")));
        QVERIFY(items.waitFor(QStringLiteral("folderRow_Trips"), {}, itemCount(1)));
        QVERIFY(items.waitFor(QStringLiteral("folderNameField"), {}, noItem));

        // "New mail" puts the composer in the reading pane's place.
        QVERIFY(user.press(QStringLiteral("newMailButton"), QStringLiteral("composerSlot"), itemCount(1)));
        QVERIFY(items.waitFor(QStringLiteral("emptyReading"), {}, noItem));
        QVERIFY2(user.noQmlErrors(), user.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailFrameE2e)
#include "tst_host_mail_frame_e2e.moc"
#include "tests/support/host/moc_one_user_window.cpp"

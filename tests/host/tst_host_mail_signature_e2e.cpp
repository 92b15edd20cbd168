#include "tests/support/host/editor_body.h"
#include "tests/support/host/one_user_window.h"
#include "tests/support/host/screen_colours.h"

#include <QJsonArray>
#include <QtTest>

#include <algorithm>
#include <optional>

// A new user's mail signature, as the user makes it: in the real root view
// and services on a display of its own, against the local core, the mail
// settings' signature editor gets a word typed, selected and made bold, and
// a picture pasted from another program; it is saved and shows again, bold
// and with the picture, after a restart. The window program
// (MERVANTA_EXECUTABLE) tells where its items stand and what they hold; the
// pointer and the keyboard are xdotool's.

class TestHostMailSignatureE2e : public OneUserTest {
    Q_OBJECT

public:
    TestHostMailSignatureE2e() : OneUserTest({QStringLiteral("import")}) {}

private:
    // Starts the program on the user's profile and opens the mail settings
    // the way the mail workspace's menu does (the router goes there).
    static bool openMailSettings(OneUserWindow& user)
    {
        return user.open(QStringLiteral("/settings/mail"), QStringLiteral("mailEditorText"));
    }

private slots:
    void boldSignatureWithAPastedPictureSurvivesARestart()
    {
        const QProcessEnvironment env = displayEnv();
        const QString word = QStringLiteral("Regards");
        const AcceptItems saved = [&](const SeenItems& seen) {
            const QJsonArray body = bodyOf(seen);
            return hasBoldWord(body, word) && hasPicture(body);
        };
        {
            OneUserWindow user(root, env);
            QVERIFY(openMailSettings(user));
            WindowItems& items = user.items();
            Window& window = user.window;

            // The word, typed into the focused editor.
            const std::optional<SeenItems> editor = items.waitStill(QStringLiteral("mailEditorText"));
            QVERIFY(editor);
            QVERIFY(items.actUntil([&] { return window.click(editor->first().center()); },
                                   QStringLiteral("mailEditorText"), {QStringLiteral("activeFocus")},
                                   oneWith(QStringLiteral("activeFocus"))));
            QVERIFY(window.type(word));
            QVERIFY(items.waitFor(QStringLiteral("mailEditorText"), {}, [&](const SeenItems& seen) {
                return seen.size() == 1 && seen[0].text() == word;
            }));

            // All of it selected and made bold from the toolbar.
            QVERIFY(window.key(QStringLiteral("ctrl+a")));
            const std::optional<SeenItems> bold = items.waitStill(QStringLiteral("boldButton"));
            QVERIFY(bold);
            QVERIFY(window.click(bold->first().center()));
            QVERIFY(items.waitFor(QStringLiteral("signatureEditor"), kEditorBody,
                                  [&](const SeenItems& seen) { return hasBoldWord(bodyOf(seen), word); }));

            // A picture another program copied, pasted after the word.
            QVERIFY(window.key(QStringLiteral("ctrl+End")));
            QProcess clipboard;
            clipboard.setProcessEnvironment(env);
            clipboard.start(QStringLiteral(MERVANTA_CLIPBOARD_IMAGE), {});
            QVERIFY(clipboard.waitForReadyRead(scaledWait(10000)));
            QVERIFY(clipboard.readAllStandardOutput().startsWith("ready"));
            QVERIFY(items.actUntil([&] { return window.key(QStringLiteral("ctrl+v")); },
                                   QStringLiteral("signatureEditor"), kEditorBody, saved, 3));
            clipboard.closeWriteChannel();
            clipboard.waitForFinished(5000);

            // Saved: the save button goes off again.
            const std::optional<SeenItems> save = items.waitStill(QStringLiteral("saveSignature"));
            QVERIFY(save);
            QVERIFY(items.actUntil([&] { return window.click(save->first().center()); },
                                   QStringLiteral("saveSignature"), {QStringLiteral("enabled")},
                                   oneWith(QStringLiteral("enabled"), false), 3));
            QVERIFY2(user.noQmlErrors(), user.output().constData());
            // The preference is written in the background: a moment for it
            // before the program is closed, as a user's next action would
            // give it.
            QTest::qWait(scaledWait(1000));
        }

        // A new start shows the signature as saved: the bold word and the
        // picture, drawn in the editor.
        OneUserWindow user(root, env);
        QVERIFY(openMailSettings(user));
        QVERIFY(user.items().waitFor(QStringLiteral("signatureEditor"), kEditorBody, saved));
        const std::optional<SeenItems> editor = user.items().waitStill(QStringLiteral("signatureEditor"));
        QVERIFY(editor);
        QVERIFY(eventually([&] {
            return pixelsIn(user.window.grab(shot(QStringLiteral("restart"))), editor->first().rect.toRect(), isPureRed)
                       .count
                   > 2000;
        }, scaledWait(10000)));
        QVERIFY2(user.noQmlErrors(), user.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailSignatureE2e)
#include "tst_host_mail_signature_e2e.moc"
#include "tests/support/host/moc_one_user_window.cpp"

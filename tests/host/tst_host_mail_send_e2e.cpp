#include "tests/support/host/editor_body.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <optional>

// Mail between two users, each in the real root view and services on a
// display of their own, against the local core: Ann writes a new mail to
// Ben on the mail page with a bold word, a bulleted list and a picture
// pasted from another program, with Cara (her contact) as Bcc, and sends it;
// Ben's Inbox shows it unread, and his reading pane shows the bold word,
// the list and the picture, and no Bcc; Cara gets it too. Then a mail
// written to Ben through the bindings, whose picture is on a web server
// (a socket of the test's on 127.0.0.1), shows "Remote image blocked" and
// the socket is never reached.
// Both run the window program (MERVANTA_EXECUTABLE), which goes to "/mail"
// when asked (no control leads there) and tells where its items stand; the
// pointer and the keyboard are xdotool's, the words on screen tesseract's.

namespace {

const QString kSubject = QStringLiteral("Harbour plans");
const QString kRemoteSubject = QStringLiteral("Lighthouse photo");

bool formatted(const QJsonArray& body)
{
    return hasBoldWord(body, QStringLiteral("Hello")) && bulletLines(body) == QStringList{"Apples", "Pears"}
           && hasPicture(body);
}

// Whether a label's font (as QFont::toString writes it) is at least
// semi-bold: the weight is its fifth field.
bool heavy(const SeenItem& label)
{
    return label.properties.value(QStringLiteral("font")).toString().section(QLatin1Char(','), 4, 4).toInt() >= 600;
}

} // namespace

class TestHostMailSendE2e : public TwoUserTest {
    Q_OBJECT

    // Runs the mail helper (MERVANTA_MAIL_ACTIONS) in `profile`: its output,
    // or nothing when it failed (said as a warning).
    std::optional<QString> mailAction(const QString& service, const QString& profile, const QStringList& arguments)
    {
        return runProfileHelper(root.environment(QStringLiteral("offscreen")), service,
                                QStringLiteral(MERVANTA_MAIL_ACTIONS), QStringList{profile} + arguments);
    }

    // Types `text` into the recipient field `field` and takes the
    // directory's first suggestion: the field then holds `chips` chips.
    static bool addRecipient(const Window& window, WindowItems& items, const QString& text, qsizetype chips)
    {
        if (!window.type(text))
            return false;
        if (!items.waitFor(QStringLiteral("mailSuggestion"), {}, [](const SeenItems& seen) { return !seen.isEmpty(); }))
            return false;
        return items.actUntil([&] { return window.key(QStringLiteral("Return")); },
                              QStringLiteral("mailRecipientChip"), {QStringLiteral("address")}, itemCount(chips), 3);
    }

    // The composer's toolbar button `name`, scrolled into view with the
    // wheel over the toolbar as a user would when the pane is too narrow
    // for all of its buttons.
    static std::optional<SeenItems> toolbarButton(const Window& window, WindowItems& items, const QString& name)
    {
        for (int turn = 0; turn < 30; ++turn) {
            const std::optional<SeenItems> strip = items.waitStill(QStringLiteral("mailToolbarScroller"));
            const std::optional<SeenItems> button = items.waitStill(name);
            if (!strip || !button)
                return std::nullopt;
            const QRectF shown = strip->first().rect;
            const QRectF place = button->first().rect;
            if (place.left() >= shown.left() && place.right() <= shown.right())
                return button;
            const QPoint over = shown.center().toPoint();
            if (!window.tool({"mousemove", "--window", window.id, QString::number(over.x()), QString::number(over.y()),
                              "click", place.right() > shown.right() ? "5" : "4"}))
                return std::nullopt;
        }
        return std::nullopt;
    }

private slots:
    void formattedMailWithBccAndABlockedRemoteImage()
    {
        const QProcessEnvironment base = inEnglish(root.environment(QStringLiteral("xcb")));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        // Cara, Ann's contact, before the programs start.
        const QString caraProfile = root.profile(QStringLiteral("cara"));
        users.beforePrograms = [&]() -> QString {
            const std::optional<QString> uid = mailAction(
                users.serviceFolder(), users.profileOf("ann"),
                {QStringLiteral("contact"), caraProfile, QStringLiteral("e2e_cara")});
            return uid && !uid->isEmpty() ? QString() : QStringLiteral("Cara was not made Ann's contact");
        };
        MERVANTA_START_TWO_USERS(users);
        WindowItems annItems(annApp);
        WindowItems benItems(benApp);
        QVERIFY(annItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));
        QVERIFY(benItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));

        // Ann: New mail, Ben as To, Cara as Bcc, a subject.
        const std::optional<SeenItems> newMail = annItems.waitStill(QStringLiteral("newMailButton"));
        QVERIFY(newMail);
        QVERIFY(annItems.actUntil([&] { return ann.click(newMail->first().center()); },
                                  QStringLiteral("mailRecipientInput"), {QStringLiteral("activeFocus")},
                                  [](const SeenItems& seen) {
                                      return std::any_of(seen.begin(), seen.end(), [](const SeenItem& input) {
                                          return input.properties["activeFocus"].toBool();
                                      });
                                  },
                                  3));
        QVERIFY(addRecipient(ann, annItems, QStringLiteral("e2e_ben"), 1));
        const std::optional<SeenItems> revealBcc = annItems.waitStill(QStringLiteral("mailRevealBcc"));
        QVERIFY(revealBcc);
        QVERIFY(annItems.actUntil([&] { return ann.click(revealBcc->first().center()); },
                                  QStringLiteral("mailBccField"), {}, itemCount(1), 3));
        const std::optional<SeenItems> bcc = annItems.waitStill(QStringLiteral("mailBccField"));
        QVERIFY(bcc);
        QVERIFY(ann.click(bcc->first().center()));
        QVERIFY(addRecipient(ann, annItems, QStringLiteral("e2e_cara"), 2));
        const std::optional<SeenItems> subject = annItems.waitStill(QStringLiteral("mailSubjectField"));
        QVERIFY(subject);
        QVERIFY(ann.click(subject->first().center()));
        QVERIFY(ann.type(kSubject));
        QVERIFY(annItems.waitFor(QStringLiteral("mailSubjectField"), {}, [](const SeenItems& seen) {
            return seen.size() == 1 && seen[0].text() == kSubject;
        }));

        // The body: "Hello" typed, selected and made bold.
        const QString editorName = QStringLiteral("mailComposerEditor");
        const QStringList bodyProperty{QStringLiteral("editorState.body")};
        const std::optional<SeenItems> editor = annItems.waitStill(QStringLiteral("mailEditorText"));
        QVERIFY(editor);
        QVERIFY(annItems.actUntil([&] { return ann.click(editor->first().center()); },
                                  QStringLiteral("mailEditorText"), {QStringLiteral("activeFocus")},
                                  [](const SeenItems& seen) {
                                      return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                                  },
                                  3));
        QVERIFY(ann.type(QStringLiteral("Hello")));
        QVERIFY(ann.key(QStringLiteral("shift+Home")));
        const std::optional<SeenItems> bold = toolbarButton(ann, annItems, QStringLiteral("boldButton"));
        QVERIFY(bold);
        QVERIFY(ann.click(bold->first().center()));
        QVERIFY(annItems.waitFor(editorName, bodyProperty, [](const SeenItems& seen) {
            return hasBoldWord(bodyOf(seen), QStringLiteral("Hello"));
        }));
        // A bulleted list of two lines below it in plain text, ended again.
        QVERIFY(ann.key(QStringLiteral("End")));
        QVERIFY(ann.click(bold->first().center()));
        QVERIFY(ann.key(QStringLiteral("Return")));
        const std::optional<SeenItems> bullet = toolbarButton(ann, annItems, QStringLiteral("bulletButton"));
        QVERIFY(bullet);
        QVERIFY(ann.click(bullet->first().center()));
        QVERIFY(ann.type(QStringLiteral("Apples")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.type(QStringLiteral("Pears")));
        QVERIFY(annItems.waitFor(editorName, bodyProperty, [](const SeenItems& seen) {
            return bulletLines(bodyOf(seen)) == QStringList{"Apples", "Pears"};
        }));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.click(bullet->first().center()));
        // A picture another program copied, pasted below the list.
        QProcess clipboard;
        clipboard.setProcessEnvironment(users.annEnv);
        clipboard.start(QStringLiteral(MERVANTA_CLIPBOARD_IMAGE), {});
        QVERIFY(clipboard.waitForReadyRead(scaledWait(10000)));
        QVERIFY(clipboard.readAllStandardOutput().startsWith("ready"));
        QVERIFY(annItems.actUntil([&] { return ann.key(QStringLiteral("ctrl+v")); }, editorName, bodyProperty,
                                  [](const SeenItems& seen) { return hasPicture(bodyOf(seen)); }, 3));
        clipboard.closeWriteChannel();
        clipboard.waitForFinished(5000);
        const std::optional<SeenItems> written =
            annItems.waitFor(editorName, bodyProperty, [](const SeenItems& seen) { return formatted(bodyOf(seen)); });
        QVERIFY2(written, qPrintable(QJsonDocument(bodyOf(annItems.find(editorName, bodyProperty))).toJson()));

        // Sent: the notice says so.
        const std::optional<SeenItems> send = annItems.waitStill(QStringLiteral("mailSendButton"));
        QVERIFY(send);
        QVERIFY(ann.click(send->first().center()));
        QVERIFY2(annItems.waitFor(QStringLiteral("mailNoticeText"), {}, [](const SeenItems& seen) {
            return seen.size() == 1 && seen[0].text() == QLatin1String("Email sent");
        }), annApp.output().right(4000).constData());

        // Ben's Inbox shows the mail, unread.
        const std::optional<SeenItems> row = benItems.waitFor(
            QStringLiteral("mailRowSubject"), {QStringLiteral("text"), QStringLiteral("font")},
            [](const SeenItems& seen) {
                return std::any_of(seen.begin(), seen.end(), [](const SeenItem& s) { return s.text() == kSubject; });
            },
            60000);
        QVERIFY2(row, benApp.output().right(4000).constData());
        const auto subjectRow = [](const SeenItems& seen) {
            const auto at =
                std::find_if(seen.begin(), seen.end(), [](const SeenItem& s) { return s.text() == kSubject; });
            return at == seen.end() ? SeenItem{} : *at;
        };
        QVERIFY2(heavy(subjectRow(*row)), qPrintable(subjectRow(*row).properties["font"].toString()));

        // Opened: the reading pane shows the bold word, the list and the
        // picture, on screen too, and only the To field.
        const std::optional<SeenItems> still = benItems.waitStill(QStringLiteral("mailRowSubject"), {},
                                                                  [](const SeenItems& seen) { return !seen.isEmpty(); });
        QVERIFY(still);
        const QString bodyName = QStringLiteral("mailRichBodyView");
        QVERIFY(benItems.actUntil([&] { return ben.click(subjectRow(*row).center()); }, bodyName, bodyProperty,
                                  [](const SeenItems& seen) { return formatted(bodyOf(seen)); }, 3, 20000));
        const std::optional<SeenItems> body = benItems.waitStill(bodyName, bodyProperty);
        QVERIFY(body);
        const QRect bodyArea = body->first().rect.toAlignedRect().adjusted(-4, -4, 4, 4);
        QStringList read;
        QVERIFY2(readsOnScreen(ben, QStringLiteral("ben-formatted"), bodyArea, {"Hello", "Apples", "Pears"}, read),
                 qPrintable(read.join(' ')));
        QVERIFY(eventually([&] { return pixelsIn(ben.grab(shot("ben-picture")), bodyArea, isPureRed).count > 4000; },
                           scaledWait(10000)));
        // The row is read now.
        QVERIFY(benItems.waitFor(QStringLiteral("mailRowSubject"), {QStringLiteral("text"), QStringLiteral("font")},
                                 [&](const SeenItems& seen) { return !heavy(subjectRow(seen)); }));
        // No Bcc: one header field (To), naming Ben alone.
        QVERIFY(benItems.waitFor(QStringLiteral("mailField0"), {}, itemCount(1)));
        QCOMPARE(benItems.find(QStringLiteral("mailField1")).size(), 0);
        const SeenItem to = benItems.find(QStringLiteral("mailField0")).value(0);
        QVERIFY2(!to.text().contains(QStringLiteral("cara")), qPrintable(to.text()));
        const std::optional<SeenItems> fields = benItems.waitStill(QStringLiteral("mailHeaderFields"));
        QVERIFY(fields);
        const QRect fieldsArea = fields->first().rect.toAlignedRect().adjusted(-4, -4, 4, 4);
        QVERIFY2(readsOnScreen(ben, QStringLiteral("ben-fields"), fieldsArea, {"e2e_ben"}, read),
                 qPrintable(read.join(' ')));
        QVERIFY2(std::none_of(read.begin(), read.end(),
                              [](const QString& word) {
                                  return word.contains(QStringLiteral("bcc"), Qt::CaseInsensitive)
                                         || word.contains(QStringLiteral("cara"), Qt::CaseInsensitive);
                              }),
                 qPrintable(read.join(' ')));
        // Cara, the Bcc, has the mail.
        QVERIFY(mailAction(users.serviceFolder(), caraProfile, {QStringLiteral("has"), kSubject}));

        // A mail whose picture is on a web server: blocked, never fetched.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] { ++connections; });
        const QString html = QStringLiteral("<p>Photo below</p><p><img src=\"http://127.0.0.1:%1/photo.png\" "
                                            "width=\"200\" height=\"120\"></p>")
                                 .arg(server.serverPort());
        QVERIFY(mailAction(users.serviceFolder(), users.profileOf("ann"),
                           {QStringLiteral("html"), users.uids[0], users.uids[1], kRemoteSubject, html}));
        const std::optional<SeenItems> remoteRow = benItems.waitFor(
            QStringLiteral("mailRowSubject"), {}, [](const SeenItems& seen) {
                return std::any_of(seen.begin(), seen.end(),
                                   [](const SeenItem& s) { return s.text() == kRemoteSubject; });
            },
            60000);
        QVERIFY(remoteRow);
        QVERIFY(benItems.waitStill(QStringLiteral("mailRowSubject"), {}, [](const SeenItems& seen) {
            return seen.size() >= 2;
        }));
        const SeenItem remote = *std::find_if(remoteRow->begin(), remoteRow->end(),
                                              [](const SeenItem& s) { return s.text() == kRemoteSubject; });
        QVERIFY(benItems.actUntil([&] { return ben.click(remote.center()); }, QStringLiteral("mailReaderSubject"), {},
                                  [](const SeenItems& seen) {
                                      return seen.size() == 1 && seen[0].text() == kRemoteSubject;
                                  },
                                  3));
        const std::optional<SeenItems> remoteBody = benItems.waitStill(bodyName);
        QVERIFY(remoteBody);
        const QRect remoteArea = remoteBody->first().rect.toAlignedRect().adjusted(-4, -4, 4, 4);
        // (Read as one block: the placeholder is drawn in a frame.)
        QVERIFY2(readsOnScreen(ben, QStringLiteral("ben-remote"), remoteArea, {"Remote", "image", "blocked"}, read, 6),
                 qPrintable(read.join(' ')));
        // A while for any late fetch to show.
        QTest::qWait(scaledWait(2000));
        QCOMPARE(connections, 0);
        QVERIFY(!server.hasPendingConnections());

        for (HostProcess* app : {&annApp, &benApp})
            QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailSendE2e)
#include "tst_host_mail_send_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"

/*
 * Runs MailEditorState over a real QTextDocument and compares the resulting body as compact JSON.
 * EditorFixture loads a body and composes each change reported by the edited signal onto it, so a
 * match between composed and bodyJson shows that a listener can rebuild the document from the
 * signals alone. Commands act on the selection set beforehand with select, while typing is
 * imitated by a QTextCursor on the document itself. Remote changes go in through applyRemote and
 * are not reported, so composed does not contain them. The undo tests that depend on pauses
 * install a clock before they build the fixture.
 */
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/core/manual_clock.h"
#include "app/mail/editor/engine/mail_text_assist_tracker.h"
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_text_overlays.h"
#include "app/mail/engine/mail_html_reader.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace mervanta;

namespace mail_editor_state_test {

// QJsonObject keeps its keys sorted, so "attributes" comes before "insert" in the expected
// strings, and bodies can be compared byte by byte.
QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An editor state over a plain text document, with every edit it reports
// composed onto the body it started from.
struct EditorFixture {
    // Declared before state, so it is destroyed after it; the state works on this document through
    // a pointer.
    QTextDocument document;
    MailEditorState state;
    QJsonArray composed;
    // Stays at -1 until the first edit is reported.
    int lastLength = -1;
    QList<QUrl> opened;

    // The body is the text of a JSON array. The signal is connected only after loading, so
    // composed starts from the state's own form of the body and collects later edits only.
    explicit EditorFixture(const char* body)
    {
        state.attachDocument(&document);
        state.load(QJsonDocument::fromJson(body).array());
        composed = state.bodyJson();
        QObject::connect(&state, &MailEditorState::edited, [this](const QJsonArray& change, int length) {
            // A change that does not fit the body leaves an empty array, which makes the later
            // comparison with bodyJson fail.
            composed = mailComposeDelta(composed, change).value_or(QJsonArray());
            lastLength = length;
        });
        // Addresses are recorded instead of opened, and true reports success to openLink.
        state.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
    }
    void select(int start, int end)
    {
        state.setSelectionStart(start);
        state.setSelectionEnd(end);
    }
};

// What the mail editor's toolbar, emoji panel, pasting and links do to the
// document, through the editor's state.
class MailEditorStateTest : public QObject {
    Q_OBJECT

private slots:
    void sizeMenu()
    {
        EditorFixture editor(R"([{"insert":"Hello world\n"}])");
        // With the standard format and no size on the text, the button
        // reads 12 pt.
        QCOMPARE(editor.state.sizeLabel(), QStringLiteral("12 pt"));
        editor.select(0, 5);
        // The attribute holds pixels and the label shows points: 10.666666666666666 * 72 / 96 is
        // 8.
        editor.state.chooseSize(QStringLiteral("10.666666666666666"));
        QCOMPARE(json(editor.state.bodyJson()),
                 QByteArray(R"([{"attributes":{"size":"10.666666666666666"},"insert":"Hello"},{"insert":" world\n"}])"));
        QCOMPARE(editor.state.sizeLabel(), QStringLiteral("8 pt"));
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
        // "0" removes the size attribute instead of storing it, so the two runs join into one
        // again.
        editor.state.chooseSize(QStringLiteral("0"));
        QCOMPARE(json(editor.state.bodyJson()), QByteArray(R"([{"insert":"Hello world\n"}])"));
    }

    void fontMenu()
    {
        EditorFixture editor(R"([{"insert":"ab","attributes":{"font":"Comic"}},{"insert":"\n"}])");
        editor.select(0, 1);
        // A family that is not one of the ten shows the format's.
        QCOMPARE(editor.state.fontLabel(), QStringLiteral("Roboto"));
        editor.state.chooseFont(QStringLiteral("Lora"));
        QCOMPARE(editor.state.fontLabel(), QStringLiteral("Lora"));
        // The letters now have different fonts, "Lora" and "Comic". "Clear" removes both, and the
        // text becomes one run with its line break.
        editor.select(0, 2);
        editor.state.chooseFont(QStringLiteral("Clear"));
        QCOMPARE(json(editor.state.bodyJson()), QByteArray(R"([{"insert":"ab\n"}])"));
    }

    void lineAndInlineAttributes()
    {
        EditorFixture editor(R"([{"insert":"one\ntwo\nthree\n"}])");
        // Positions 1 to 5 cover "ne", the line break at 3 and "t". The list is a line attribute
        // and goes on the breaks of both touched lines, at 3 and 7. Bold goes only on the selected
        // letters and skips the break.
        editor.select(1, 5);
        editor.state.setAttribute(QStringLiteral("list"), QStringLiteral("ordered"));
        editor.state.setAttribute(QStringLiteral("bold"), true);
        QCOMPARE(json(editor.state.bodyJson()),
                 QByteArray(R"([{"insert":"o"},{"attributes":{"bold":true},"insert":"ne"},)"
                            R"({"attributes":{"list":"ordered"},"insert":"\n"},{"attributes":{"bold":true},"insert":"t"},)"
                            R"({"insert":"wo"},{"attributes":{"list":"ordered"},"insert":"\n"},{"insert":"three\n"}])"));
        QCOMPARE(editor.state.attribute(QStringLiteral("list")).toString(), QStringLiteral("ordered"));
        // The text has 14 units, so the selection reaches past its end.
        editor.select(0, 15);
        editor.state.clearFormatting();
        // An empty QVariant takes the attribute off the lines.
        editor.state.setAttribute(QStringLiteral("list"), QVariant());
        QCOMPARE(json(editor.state.bodyJson()), QByteArray(R"([{"insert":"one\ntwo\nthree\n"}])"));
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
        // The length reported with an edit is Qt's character count, which includes the final
        // paragraph separator.
        QCOMPARE(editor.lastLength, editor.document.characterCount());
    }

    // Enter on an empty list item and Backspace at the start of one end
    // the list on that line; elsewhere the keys are left to the editor.
    void keysThatLeaveAList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("key");
        // An empty value means that the key is not taken and the body stays unchanged.
        QTest::addColumn<QByteArray>("after");

        // "a" is at 0 and its line break at 1; the empty item is the break at 2, and the plain
        // line "b" follows at 3. Both items carry the bullet on their line breaks.
        const QByteArray list = R"([{"insert":"a"},{"attributes":{"list":"bullet"},"insert":"\n\n"},{"insert":"b\n"}])";
        // Only the break at 2 loses its bullet. It is then plain text and joins the run of "b".
        QTest::newRow("enter on the empty item")
            << list << 2 << 2 << int(Qt::Key_Return)
            << QByteArray(R"([{"insert":"a"},{"attributes":{"list":"bullet"},"insert":"\n"},{"insert":"\nb\n"}])");
        QTest::newRow("keypad enter on the empty item")
            << list << 2 << 2 << int(Qt::Key_Enter)
            << QByteArray(R"([{"insert":"a"},{"attributes":{"list":"bullet"},"insert":"\n"},{"insert":"\nb\n"}])");
        QTest::newRow("backspace on the empty item")
            << list << 2 << 2 << int(Qt::Key_Backspace)
            << QByteArray(R"([{"insert":"a"},{"attributes":{"list":"bullet"},"insert":"\n"},{"insert":"\nb\n"}])");
        // The first item becomes a plain line and keeps its text, while the empty item below keeps
        // its bullet.
        QTest::newRow("backspace at the start of a written item")
            << list << 0 << 0 << int(Qt::Key_Backspace)
            << QByteArray(R"([{"insert":"a\n"},{"attributes":{"list":"bullet"},"insert":"\n"},{"insert":"b\n"}])");
        QTest::newRow("enter at the start of a written item") << list << 0 << 0 << int(Qt::Key_Return) << QByteArray();
        QTest::newRow("enter at the end of a written item") << list << 1 << 1 << int(Qt::Key_Return) << QByteArray();
        QTest::newRow("backspace inside an item") << list << 1 << 1 << int(Qt::Key_Backspace) << QByteArray();
        // The same caret position as in the list rows, but the line has no list to leave.
        QTest::newRow("enter on an empty plain line")
            << QByteArray(R"([{"insert":"a\n\nb\n"}])") << 2 << 2 << int(Qt::Key_Return) << QByteArray();
        // With a selection, Backspace has text to delete, so the key is left to the editor even
        // though the selection starts at an item.
        QTest::newRow("a selection") << list << 0 << 2 << int(Qt::Key_Backspace) << QByteArray();
        QTest::newRow("another key") << list << 2 << 2 << int(Qt::Key_Tab) << QByteArray();
        // On a list line the quote is held as "mail-quote" next to the list. Once the list goes,
        // the line is marked with "blockquote" instead.
        QTest::newRow("enter on an empty quoted item stays quoted")
            << QByteArray(R"([{"insert":"a"},{"attributes":{"list":"ordered","mail-quote":true},"insert":"\n\n"}])")
            << 2 << 2 << int(Qt::Key_Return)
            << QByteArray(R"([{"insert":"a"},{"attributes":{"list":"ordered","mail-quote":true},"insert":"\n"},)"
                          R"({"attributes":{"blockquote":true},"insert":"\n"}])");
    }

    void keysThatLeaveAList()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, key);
        QFETCH(QByteArray, after);
        EditorFixture editor(body.constData());
        const QByteArray before = json(editor.state.bodyJson());
        editor.select(start, end);
        // The return value tells whether the key was used up; if not, the editor handles it in the
        // usual way.
        QCOMPARE(editor.state.leaveList(key), !after.isEmpty());
        QCOMPARE(json(editor.state.bodyJson()), after.isEmpty() ? before : after);
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
        if (!after.isEmpty()) {
            // The caret stays where it was, on the line that left the list.
            QCOMPARE(editor.state.selectionStart(), start);
            QCOMPARE(editor.state.selectionEnd(), start);
        }
    }

    // An emoji replaces the selection, clamped to the document, and the
    // caret moves by its UTF-16 length.
    void emoji()
    {
        EditorFixture editor(R"([{"insert":"abc\n"}])");
        QSignalSpy requested(&editor.state, &MailEditorState::selectionRequested);
        // The end is cut from 40 to 3, so the emoji replaces "c" and the final line break stays.
        editor.select(2, 40);
        editor.state.insertEmoji(QString::fromUtf8("\U0001F600"));
        // Compact JSON writes the emoji as its four UTF-8 bytes, but the caret counts two UTF-16
        // units: 2 + 2 is 4.
        QCOMPARE(json(editor.state.bodyJson()), QByteArray("[{\"insert\":\"ab\xF0\x9F\x98\x80\\n\"}]"));
        QCOMPARE(requested.constLast(), (QList<QVariant>{4, 4}));
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
    }

    void links()
    {
        EditorFixture editor(R"([{"insert":"x\n"}])");
        QVERIFY(editor.state.openLink(QStringLiteral("example.org")));
        QVERIFY(!editor.state.openLink(QStringLiteral("javascript:alert(1)")));
        QVERIFY(!editor.state.openLink(QStringLiteral("file:///etc/passwd")));
        QVERIFY(editor.state.openLink(QStringLiteral("mailto:a@example.org")));
        QCOMPARE(editor.opened, (QList<QUrl>{QUrl("https://example.org"), QUrl("mailto:a@example.org")}));
    }

    // Pasted text goes in as plain text; a picture is the owner's.
    void paste()
    {
        EditorFixture editor(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])");
        editor.select(2, 2);
        // The Windows line ending becomes a single "\n", and the pasted text takes on the bold of
        // the text in front of the caret.
        editor.state.pasteText(QStringLiteral("c\r\nd"));
        QCOMPARE(json(editor.state.bodyJson()),
                 QByteArray(R"([{"attributes":{"bold":true},"insert":"abc\nd"},{"insert":"\n"}])"));
        bool asked = false;
        // Stands in for the owner's handling of pictures and only notes that it was asked.
        editor.state.pasteImage = [&]() -> QCoro::Task<bool> {
            asked = true;
            co_return true;
        };
        editor.state.paste();
        // The owner's handler is a coroutine, so the check keeps running the event loop until the
        // flag is set or the time is up.
        QTRY_VERIFY(asked);
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
    }

    void imageEmbeds()
    {
        // "a" is at 0 and each embed takes one position, so the three are at 1, 2 and 3.
        EditorFixture editor(R"([{"insert":"a"},{"insert":{"image":"data:image/png;base64,@@"}},)"
                             R"({"insert":{"image":"https:\/\/tracker.example/p.png"}},{"insert":{"divider":"hr"}},{"insert":"\n"}])");
        QCOMPARE(editor.state.embedKind(0), QString());
        // The data after the comma is not valid Base64, so there is no picture to decode.
        QCOMPARE(editor.state.embedKind(1), QStringLiteral("unavailable"));
        // A picture with a web address is recognised as remote and is not loaded.
        QCOMPARE(editor.state.embedKind(2), QStringLiteral("blocked"));
        QCOMPARE(editor.state.embedKind(3), QStringLiteral("divider"));
        // Removal goes by document position, so the blocked picture goes and the other two embeds
        // stay.
        editor.state.removeEmbed(2);
        QCOMPARE(editor.state.embeds().size(), 2);
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
    }

    // A stored body from someone else, read as the mail store reads it and
    // shown: the bold run, the list's markers and the inline picture show;
    // the remote picture is blocked and nothing connects to its address;
    // the javascript: link opens nothing.
    void hostileStoredBody()
    {
        QTcpServer server;
        // No port is given, so the system picks a free one; serverPort puts it into the picture's
        // address below.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
        // A real picture is encoded as PNG in memory so that the inline image can be decoded.
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(picture);
        const QString html =
            QStringLiteral("<div><p>Hi <b>bold</b></p><ol><li>one</li><li>two</li></ol>"
                           "<p><img src=\"data:image/png;base64,%1\"><img src=\"http://127.0.0.1:%2/track.png\"></p>"
                           "<p><a href=\"javascript:alert(1)\">click</a></p></div>")
                .arg(QString::fromLatin1(png.toBase64()))
                .arg(server.serverPort());
        const MailDocument read = mailHtmlDocument(html);

        EditorFixture editor("[]");
        // The layout needs a width to break lines, so it is set before the body is loaded.
        editor.document.setTextWidth(600);
        editor.state.load(read.operations);
        editor.state.setFormat(read.format);
        // Asking for the size makes Qt lay out the document, the point at which it would ask for
        // its pictures.
        QVERIFY(editor.document.documentLayout()->documentSize().height() > 0);
        QCoreApplication::processEvents();
        // Runs the event loop for a moment, so that a request already started would reach the
        // server before the connections are counted.
        QTest::qWait(100);
        QCOMPARE(connections, 0);

        const QString text = editor.document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("Hi bold")));
        // find selects the match and leaves the cursor at its end, so charFormat describes the
        // last letter of "bold".
        const QTextCursor bold = editor.document.find(QStringLiteral("bold"));
        QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
        const QList<MailListMarker> markers = mailListMarkers(editor.document, editor.state.format());
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers.at(0).text, QStringLiteral("1."));
        QStringList kinds;
        for (const QVariant& embed : editor.state.embeds())
            kinds << embed.toMap().value(QStringLiteral("kind")).toString();
        // The reader keeps only data pictures; a remote one that got in
        // would show as blocked.
        QVERIFY(kinds.contains(QStringLiteral("image")));
        // "unavailable" would mean that the PNG above could not be decoded.
        QVERIFY(!kinds.contains(QStringLiteral("unavailable")));
        const QTextCursor link = editor.document.find(QStringLiteral("click"));
        const QString href = link.charFormat().anchorHref();
        // The reader may have dropped the address already. If it kept it, the state must refuse to
        // open it.
        if (!href.isEmpty())
            QVERIFY(!editor.state.openLink(href));
        QVERIFY(editor.opened.isEmpty());
    }

    // Undo takes back only this editor's own edits: a change from the other
    // window stays, and the caret lands after what the undo changed. Each
    // undo and redo is reported as a local edit, so the other window
    // follows.
    void undoKeepsRemoteChanges()
    {
        ManualClock clock;
        Clock::install(&clock);
        EditorFixture editor(R"([{"insert":"hello\n"}])");
        // Editing through a cursor imitates typing: the state is not called and has to notice the
        // change in the document.
        QTextCursor cursor(&editor.document);
        cursor.setPosition(5);
        cursor.insertText(QStringLiteral(" you"));
        QVERIFY(editor.state.canUndo());
        // A delta keeps everything behind its last operation, so this inserts at the very start.
        editor.state.applyRemote(MailDelta().insert(QStringLiteral(">> ")));
        QCOMPARE(mailDocumentText(editor.state.body()), QStringLiteral(">> hello you\n"));
        // The spies start after the typing and the remote change, so the single edit counted below
        // is the undo.
        QSignalSpy edited(&editor.state, &MailEditorState::edited);
        QSignalSpy selection(&editor.state, &MailEditorState::selectionRequested);
        editor.state.undo();
        QCOMPARE(mailDocumentText(editor.state.body()), QStringLiteral(">> hello\n"));
        QCOMPARE(edited.size(), 1);
        // ">> " is 3 long and "hello" 5, so the removed text began at 8.
        QCOMPARE(selection.last().at(0).toInt(), 8);
        QVERIFY(!editor.state.canUndo());
        QVERIFY(editor.state.canRedo());
        // The other window's change is never undone, however often asked.
        editor.state.undo();
        QCOMPARE(mailDocumentText(editor.state.body()), QStringLiteral(">> hello\n"));
        // This moves the text again between undo and redo. The undone " you" was typed at 5, so it
        // has to return at 5 + 3 + 1 = 9, and the caret lands behind its four characters at 13.
        editor.state.applyRemote(MailDelta().insert(QStringLiteral("!")));
        editor.state.redo();
        QCOMPARE(mailDocumentText(editor.state.body()), QStringLiteral("!>> hello you\n"));
        QCOMPARE(selection.last().at(0).toInt(), 13);
        // The document on screen and the body held by the state must still agree after mixing
        // local and remote changes.
        QCOMPARE(json(mailReadTextDocument(editor.document).toJson()), json(editor.state.bodyJson()));
        Clock::install(nullptr);
    }

    // Typing in quick succession is one step; a pause, a command of the
    // toolbar or a formatting change starts another; formatting undoes to
    // the attributes before it.
    void undoSteps()
    {
        // The test makes the pauses itself with advance, so the grouping does not depend on how
        // fast it runs.
        ManualClock clock;
        Clock::install(&clock);
        EditorFixture editor(R"([{"insert":"\n"}])");
        QTextCursor cursor(&editor.document);
        // The letters are 100 ms apart and join one step. After "b" the clock moves 100 and then
        // 500 ms, so "c" starts a new one.
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("b")}) {
            cursor.insertText(key);
            clock.advance(std::chrono::milliseconds(100));
        }
        clock.advance(std::chrono::milliseconds(500));
        cursor.insertText(QStringLiteral("c"));
        editor.select(0, 3);
        // No time passes between "c", this command and the "d" below, so only the formatting
        // separates them into steps.
        editor.state.setAttribute(QStringLiteral("bold"), true);
        cursor.setPosition(3);
        // "d" takes the bold of the letter in front of it.
        cursor.insertText(QStringLiteral("d"));
        QCOMPARE(json(editor.state.bodyJson()),
                 QByteArray(R"([{"attributes":{"bold":true},"insert":"abcd"},{"insert":"\n"}])"));
        // The bodies after each undo, newest step first: "d" goes, then the bold, then "c", and
        // finally "ab" in one go.
        const QList<QByteArray> steps{R"([{"attributes":{"bold":true},"insert":"abc"},{"insert":"\n"}])",
                                      R"([{"insert":"abc\n"}])", R"([{"insert":"ab\n"}])", R"([{"insert":"\n"}])"};
        for (const QByteArray& step : steps) {
            editor.state.undo();
            QCOMPARE(json(editor.state.bodyJson()), step);
        }
        QVERIFY(!editor.state.canUndo());
        // Two redos bring back "ab" and "c"; the bold and the "d" are still waiting to be redone.
        editor.state.redo();
        editor.state.redo();
        QCOMPARE(json(editor.state.bodyJson()), QByteArray(R"([{"insert":"abc\n"}])"));
        // A new edit forgets what could be redone.
        editor.state.insertEmoji(QStringLiteral("x"));
        // The new edit has dropped those two waiting steps, because they no longer follow from the
        // current text.
        QVERIFY(!editor.state.canRedo());
        QCOMPARE(json(editor.composed), json(editor.state.bodyJson()));
        Clock::install(nullptr);
    }

    // A remote change that removes everything a step did drops that step;
    // loading another body forgets the history.
    void remoteDeleteAndLoadForgetSteps()
    {
        EditorFixture editor(R"([{"insert":"one\n"}])");
        QTextCursor cursor(&editor.document);
        cursor.setPosition(3);
        cursor.insertText(QStringLiteral(" two"));
        // Skips "one" and removes exactly the four characters of " two", so the typing step has
        // nothing left to take back.
        editor.state.applyRemote(MailDelta().retain(3).remove(4));
        QVERIFY(!editor.state.canUndo());
        cursor.setPosition(3);
        cursor.insertText(QStringLiteral("!"));
        QVERIFY(editor.state.canUndo());
        editor.state.load(MailDelta().insert(QStringLiteral("new\n")));
        QVERIFY(!editor.state.canUndo());
        // Qt's own undo history must be empty as well, otherwise it could bring back text of the
        // earlier body behind the state's back.
        QVERIFY(!editor.document.isUndoAvailable());
    }

    // A remote change moves the selection and is not reported as an edit.
    void remoteChanges()
    {
        EditorFixture editor(R"([{"insert":"hello\n"}])");
        QSignalSpy edited(&editor.state, &MailEditorState::edited);
        // The selection covers "ll". Two characters inserted in front of it move both ends by 2,
        // to 4 and 6.
        editor.select(2, 4);
        editor.state.applyRemote(MailDelta().insert(QStringLiteral("xx")));
        // Reporting a remote change as an edit would send it back to the window it came from.
        QCOMPARE(edited.size(), 0);
        QCOMPARE(editor.state.selectionStart(), 4);
        QCOMPARE(editor.state.selectionEnd(), 6);
        QCOMPARE(json(editor.state.bodyJson()), QByteArray(R"([{"insert":"xxhello\n"}])"));
    }
};

} // namespace mail_editor_state_test

using mail_editor_state_test::MailEditorStateTest;
// Fonts, images and text layout need a GUI application, so this does not use the GUILESS variant.
MERVANTA_TEST_MAIN(MailEditorStateTest)
#include "tst_mail_editor_state.moc"

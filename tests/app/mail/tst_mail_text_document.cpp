/*
 * Checks that a mail body held as a delta and the QTextDocument showing it stay the same,
 * character for character, whichever side changes. Bodies are loaded whole or in pieces and read
 * back; cursor edits on the text document must come out of the sync as deltas, and remote deltas
 * must reach the text document without being reported as edits. Editor ties these together by
 * composing each reported change onto the body it began with, so three copies can be compared: the
 * composed one, the sync's own and the one read from the text document.
 */
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_text_document_sync.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace mervanta;

namespace mail_text_document_test {

MailDelta document(const char* json)
{
    const std::optional<MailDelta> parsed = MailDelta::fromJson(QJsonDocument::fromJson(QByteArray(json)).array());
    if (!parsed)
        qFatal("bad document in test: %s", json);
    return *parsed;
}

QByteArray text(const MailDelta& d)
{
    // QJsonObject keeps its keys sorted, so two equal documents give the same bytes whatever order
    // their attributes were written in; this is also why an expected string puts attributes before
    // insert.
    return QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact);
}

// The characters of a document, an embed as U+FFFC.
QString charactersOf(const MailDelta& d)
{
    QString plain;
    for (const MailDeltaOp& op : d.ops())
        plain += op.isEmbed() ? QString(QChar::ObjectReplacementCharacter) : op.text;
    return plain;
}

// A text document followed by a sync, with every reported edit composed
// onto the body the edits started from.
struct Editor {
    // Declared before the sync, so that it is destroyed after it and the sync never outlives the
    // document it is attached to.
    QTextDocument textDocument;
    MailTextDocumentSync sync;
    MailDelta composed;
    qsizetype reportedLength = -1;
    int edits = 0;

    explicit Editor(const MailDelta& body)
    {
        sync.load(body);
        sync.attach(&textDocument);
        // Taken from the sync and not from the argument, because loading may change the text, for
        // example a carriage return into a space.
        composed = sync.body();
        QObject::connect(&sync, &MailTextDocumentSync::edited, [this](const MailDelta& change, qsizetype length) {
            composed = composed.compose(change);
            reportedLength = length;
            ++edits;
        });
    }
    QTextCursor at(int position)
    {
        QTextCursor cursor(&textDocument);
        cursor.setPosition(position);
        return cursor;
    }
    MailDelta read() const { return mailReadTextDocument(textDocument); }
};

} // namespace mail_text_document_test

namespace mail_text_document_test {

// The bridge between delta documents and the text document an editor
// shows: loading and reading back, local edits as deltas, remote deltas.
class MailTextDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void loadsAndReadsBackEqual_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row ends with a line end, which the length check relies on. Some rows pin down what
        // could get lost: a size given as a string or as a number, two equal embeds that must not
        // merge into one, and a U+FFFC in plain text that must not come back as an embed.
        const char* rows[][2] = {
            {"empty", R"([{"insert":"\n"}])"},
            {"plain lines", R"([{"insert":"one\ntwo\n\nthree\n"}])"},
            {"runs", R"([{"insert":"a "},{"insert":"bold","attributes":{"bold":true}},{"insert":" "},)"
                     R"({"insert":"both","attributes":{"bold":true,"italic":true,"underline":true}},{"insert":"\n"}])"},
            {"fonts and sizes", R"([{"insert":"Lora","attributes":{"font":"Lora","size":"10.666666666666666"}},)"
                                R"({"insert":" x","attributes":{"size":24}},{"insert":"\n"}])"},
            {"headers", R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"text\n"},)"
                        R"({"insert":"Sub"},{"insert":"\n","attributes":{"header":3}}])"},
            {"lists", R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},)"
                      R"({"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"c"},)"
                      R"({"insert":"\n","attributes":{"list":"bullet"}}])"},
            {"code, alignment, direction",
             R"([{"insert":"int x;"},{"insert":"\n","attributes":{"code-block":"plain"}},{"insert":"mid"},)"
             R"({"insert":"\n","attributes":{"align":"center"}},{"insert":"rtl"},)"
             R"({"insert":"\n","attributes":{"direction":"rtl","align":"right"}}])"},
            {"quotes", R"([{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"item"},)"
                       R"({"insert":"\n","attributes":{"list":"bullet","mail-quote":true}}])"},
            {"link", R"([{"insert":"see "},{"insert":"here","attributes":{"link":"https:\/\/example.org"}},)"
                     R"({"insert":"\n"}])"},
            {"embeds", R"([{"insert":"x"},{"insert":{"image":"data:image/png;base64,AAAA"},"attributes":)"
                       R"({"width":"240"}},{"insert":{"image":"http:\/\/127.0.0.1:1/a.png"}},{"insert":"\n"},)"
                       R"({"insert":{"divider":"hr"}},{"insert":"\n"}])"},
            {"adjacent equal embeds", R"([{"insert":{"divider":"hr"}},{"insert":{"divider":"hr"}},{"insert":"\n"}])"},
            {"line end attributes of runs", R"([{"insert":"a"},{"insert":"\n","attributes":{"bold":true}}])"},
            {"wide characters", "[{\"insert\":\"\\ud83d\\ude00 tab\\t\\u00a0\\ufffc end\\n\"}]"},
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QByteArray(row[1]);
    }
    void loadsAndReadsBackEqual()
    {
        QFETCH(QByteArray, json);
        const MailDelta body = document(json.constData());
        QTextDocument textDocument;
        const MailDelta loaded = mailLoadTextDocument(textDocument, body, MailTextStyle{});
        QCOMPARE(text(loaded), text(body));
        QCOMPARE(text(mailReadTextDocument(textDocument)), text(body));
        // A QTextDocument counts one separator for each block, the last included, just as the
        // delta has one line end for each line: "one\ntwo\n\nthree\n" is 4 + 4 + 1 + 6 = 15 in
        // both.
        QCOMPARE(textDocument.characterCount(), body.length());
    }

    // A body loaded in pieces of whole lines, the first loaded and the
    // others appended, gives the document, the looks and the body that
    // loading it whole gives, for pieces of every size.
    void loadsInPiecesAsWhole_data()
    {
        // Called first because it also adds the json column that the rows below fill.
        loadsAndReadsBackEqual_data();
        QTest::newRow("lists and quotes across pieces")
            << QByteArray(R"([{"insert":"intro\n"},{"insert":"one"},{"insert":"\n","attributes":{"list":"ordered"}},)"
                          R"({"insert":"two"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"q1"},)"
                          R"({"insert":"\n","attributes":{"mail-quote":true}},{"insert":"q2"},)"
                          R"({"insert":"\n","attributes":{"mail-quote":true,"list":"bullet"}},)"
                          R"({"insert":"bold","attributes":{"bold":true}},{"insert":" tail"},)"
                          R"({"insert":"\n","attributes":{"header":2}}])");
        // The separators turn into spaces on loading, so the loaded body differs from the given
        // one; that is why the pieces are later compared with loaded and not with body.
        QTest::newRow("no final line end, separators late")
            << QByteArray("[{\"insert\":\"first\\nsecond\\nthird a\\r\\nb\\u2029c\"},"
                          "{\"insert\":{\"divider\":\"hr\"}}]");
        QTest::newRow("many lines in one run") << QByteArray(R"([{"insert":"a\nbb\nccc\n\n\ndddd\ne\n"}])");
    }
    void loadsInPiecesAsWhole()
    {
        using namespace mail_text_document_test;
        QFETCH(QByteArray, json);
        const MailDelta body = document(json.constData());
        QTextDocument whole;
        const MailDelta loaded = mailLoadTextDocument(whole, body, MailTextStyle{});
        // Size 1 cuts after each line end; 1000 is longer than each of the bodies, so there a
        // single piece is loaded and nothing is appended.
        for (const qsizetype size : {1, 2, 3, 5, 8, 1000}) {
            QList<MailDelta> pieces;
            MailLineReader reader(body);
            while (!reader.atEnd())
                pieces.append(reader.next(size));
            QVERIFY(!pieces.isEmpty());
            MailDelta joined;
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                for (const MailDeltaOp& op : pieces[i].ops())
                    joined.push(op);
                if (i + 1 == pieces.size())
                    break;
                // Every piece but the last ends with the first line end at
                // or after the size.
                const MailDeltaOp& last = pieces[i].ops().constLast();
                QVERIFY2(!last.isEmbed() && last.text.endsWith(u'\n'), text(pieces[i]).constData());
                const QString plain = charactersOf(pieces[i]);
                QVERIFY(plain.size() >= size);
                // No earlier line end in the piece may already have reached the size. For
                // "a\nbb\nccc\n" and size 5 the first piece is "a\nbb\n": 5 units, and the line
                // end before the last closes only 2. With no earlier line end, lastIndexOf gives
                // -1 and the left side is 0.
                QVERIFY2(plain.first(plain.size() - 1).lastIndexOf(u'\n') + 1 < size, text(pieces[i]).constData());
            }
            QCOMPARE(text(joined), text(body));

            QTextDocument inPieces;
            MailTextDocumentSync sync;
            sync.attach(&inPieces);
            sync.load(pieces.first());
            for (qsizetype i = 1; i < pieces.size(); ++i)
                sync.append(pieces[i]);
            QCOMPARE(text(sync.body()), text(loaded));
            QCOMPARE(text(mailReadTextDocument(inPieces)), text(loaded));
            QCOMPARE(inPieces.characterCount(), whole.characterCount());
            QCOMPARE(inPieces.blockCount(), whole.blockCount());
            // Looks are compared block by block and fragment by fragment, so a run split where two
            // pieces meet would show up as an extra fragment even if the text is the same.
            for (QTextBlock a = whole.begin(), b = inPieces.begin(); a.isValid(); a = a.next(), b = b.next()) {
                QVERIFY(b.isValid());
                QCOMPARE(b.blockFormat(), a.blockFormat());
                QCOMPARE(b.text(), a.text());
                auto x = a.begin();
                auto y = b.begin();
                for (; !x.atEnd() && !y.atEnd(); ++x, ++y) {
                    QCOMPARE(y.fragment().text(), x.fragment().text());
                    QCOMPARE(y.fragment().charFormat(), x.fragment().charFormat());
                }
                QVERIFY(x.atEnd() && y.atEnd());
            }
        }
    }

    // Text that QTextDocument would take as line ends loads as spaces, so
    // positions stay one to one.
    void separatorsInTextLoadAsSpaces()
    {
        QTextDocument textDocument;
        // Seven units go in and seven come out: the \r and the U+2029 each become one space and
        // only \n stays a line end.
        const MailDelta body = document("[{\"insert\":\"a\\r\\nb\\u2029c\\n\"}]");
        const MailDelta loaded = mailLoadTextDocument(textDocument, body, MailTextStyle{});
        QCOMPARE(text(loaded), QByteArray(R"([{"insert":"a \nb c\n"}])"));
        QCOMPARE(text(mailReadTextDocument(textDocument)), text(loaded));
        // Text without separators is held as it came, not copied: a long
        // mail's body is not held twice.
        const MailDelta plain = document("[{\"insert\":\"a\\nb c\\n\"}]");
        const MailDelta held = mailLoadTextDocument(textDocument, plain, MailTextStyle{});
        // isSharedWith holds only if both strings use the same buffer, so equal but copied text
        // would fail.
        QVERIFY(held.ops().constFirst().text.isSharedWith(plain.ops().constFirst().text));
    }

    void lineLooks()
    {
        QTextDocument textDocument;
        MailTextStyle style;
        // Fixes the paragraph font size the numbers below derive from: one more indent is 16, and
        // a level 1 header is twice that, 32.
        style.format.pixels = 16;
        mailLoadTextDocument(textDocument,
                             document(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                                      R"({"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","mail-quote":true}},)"
                                      R"({"insert":"T"},{"insert":"\n","attributes":{"header":1}}])"),
                             style);
        const QTextBlock plainItem = textDocument.begin();
        const QTextBlock quotedItem = plainItem.next();
        // A quoted list is indented by one paragraph font size more, and
        // its text is in the secondary colour.
        QCOMPARE(quotedItem.blockFormat().leftMargin() - plainItem.blockFormat().leftMargin(), 16.0);
        QCOMPARE(quotedItem.begin().fragment().charFormat().foreground().color(), style.secondary);
        QCOMPARE(plainItem.begin().fragment().charFormat().foreground().color(), style.text);
        const QTextCharFormat title = quotedItem.next().begin().fragment().charFormat();
        QCOMPARE(title.property(QTextFormat::FontPixelSize).toInt(), 32);
        QCOMPARE(title.fontWeight(), int(QFont::Bold));
    }

    // Typing, deleting, line breaks, joining lines, formatting and undo
    // each give a delta; composed onto the last body they give the document,
    // with the length the editor reports.
    void localEditsBecomeDeltas()
    {
        Editor editor(document(R"([{"insert":"Hello "},{"insert":"world","attributes":{"bold":true}},)"
                               R"({"insert":"\n","attributes":{"header":2}},{"insert":"second line\n"}])"));
        const auto check = [&](const char* what) {
            // An edit that went unreported fails here; the counter goes back to zero at the end so
            // each step has to report its own.
            QVERIFY2(editor.edits > 0, what);
            QCOMPARE(text(editor.composed), text(editor.read()));
            QCOMPARE(text(editor.sync.body()), text(editor.read()));
            QCOMPARE(editor.reportedLength, qsizetype(editor.textDocument.characterCount()));
            editor.edits = 0;
        };
        editor.at(6).insertText(QStringLiteral("big "));
        check("typing");
        QTextCursor cursor = editor.at(8);
        cursor.deletePreviousChar();
        check("backspace");
        editor.at(3).insertBlock();
        check("line break");
        // Join the header's second half with the next line.
        QTextCursor join = editor.at(int(editor.textDocument.begin().next().position()
                                         + editor.textDocument.begin().next().length() - 1));
        join.deleteChar();
        check("joining lines");
        // The line end made by the break at 3 carries the header of the line it split.
        QCOMPARE(text(mailDeltaSlice(editor.read(), 0, 4)), QByteArray(R"([{"insert":"Hel"},{"attributes":{"header":2},"insert":"\n"}])"));
        editor.sync.applyLocal(MailDelta().retain(1).retain(2, {{"italic", true}}));
        check("formatting");
        // A line's attributes sit on its line end, so the range of two from position 2 takes in
        // the line end at 3.
        editor.sync.applyLocal(MailDelta().retain(2).retain(2, {{"header", 1}}));
        check("line formatting");
        editor.at(1).insertText(QString::fromUtf8("\U0001F600"));
        check("two-unit character");
        // Undo and redo are called on the text document and not on the sync, and have to come out
        // as deltas like typing.
        editor.textDocument.undo();
        check("undo");
        editor.textDocument.redo();
        check("redo");
    }

    // Replacing a range of a document equals composing the change that
    // replaces it.
    void spliceEqualsCompose()
    {
        // The fixed seed gives the same bodies on each run, so a failing round can be repeated.
        QRandomGenerator random(11);
        const QString units = QStringLiteral("ab\n ");
        for (int round = 0; round < 500; ++round) {
            MailDelta body;
            for (int run = random.bounded(1, 6); run > 0; --run) {
                if (random.bounded(5) == 0) {
                    body.insertEmbed({{"divider", "hr"}});
                    continue;
                }
                QString text;
                for (int k = random.bounded(1, 5); k > 0; --k)
                    text += units.at(random.bounded(units.size()));
                body.insert(text, random.bounded(2) ? QJsonObject{{"bold", true}} : QJsonObject());
            }
            // The + 1 lets both ends reach the end of the body, so empty ranges, appends and
            // removal of the whole body can occur too.
            const qsizetype from = random.bounded(int(body.length()) + 1);
            const qsizetype to = from + random.bounded(int(body.length() - from) + 1);
            MailDelta replacement;
            // About one round in three has an empty replacement, which makes the splice a plain
            // removal.
            if (random.bounded(3))
                replacement.insert(QStringLiteral("xy"), random.bounded(2) ? QJsonObject{{"bold", true}} : QJsonObject());
            // The change is made in two steps: with from 2 and to 5, the first keeps 2 and removes
            // 3, and the second keeps 2 and inserts the replacement there.
            const MailDelta expected =
                body.compose(MailDelta().retain(from).insert(QString()).remove(to - from)).compose(
                    [&] {
                        MailDelta insert;
                        insert.retain(from);
                        for (const MailDeltaOp& op : replacement.ops())
                            insert.push(op);
                        return insert;
                    }());
            MailDelta spliced = body;
            spliced.splice(from, to, replacement);
            // Equal JSON also means equal runs: a bold replacement next to bold text has to be
            // joined or kept apart just as compose does it.
            QCOMPARE(text(spliced), text(expected));
        }
    }

    void remoteChangesApplyQuietly()
    {
        Editor editor(document(R"([{"insert":"abc"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"def\n"}])"));
        // Each change counts positions in the document the ones before it left. After the first
        // two the text is "aX\n\nYbc\ndef\n", and the third removes the second line end, the Y and
        // the b, leaving "aX\nc\ndef\n". With the image at 1, the fifth covers a, the image and X.
        // The last sets a list on the c at 4, which is text and not a line end, and it must read
        // back there.
        const MailDelta changes[] = {
            MailDelta().retain(1).insert(QStringLiteral("X\nY"), {{"bold", true}}),
            MailDelta().retain(2).insert(QStringLiteral("\n"), {{"header", 1}}),
            MailDelta().retain(3).remove(3),
            MailDelta().retain(1).insertEmbed({{"image", "data:image/png;base64,AAAA"}}, {{"width", "40"}}),
            MailDelta().retain(0).retain(3, {{"bold", QJsonValue::Null}, {"italic", true}}),
            MailDelta().retain(4).retain(1, {{"list", "bullet"}}),
        };
        // Kept apart from the editor's composed body, which follows only reported edits, and a
        // remote change must report none.
        MailDelta expected = editor.sync.body();
        for (const MailDelta& change : changes) {
            expected = expected.compose(change);
            editor.sync.applyRemote(change);
            QCOMPARE(text(editor.read()), text(expected));
            QCOMPARE(text(editor.sync.body()), text(expected));
        }
        QCOMPARE(editor.edits, 0);
    }
};

} // namespace mail_text_document_test

using mail_text_document_test::MailTextDocumentTest;
MERVANTA_TEST_MAIN(MailTextDocumentTest)
#include "tst_mail_text_document.moc"

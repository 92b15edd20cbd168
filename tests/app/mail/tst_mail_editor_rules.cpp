/*
 * Checks the editor rules that work on plain values and deltas, without an editor state or a text
 * document. In the table tests a slot ending in _data fills the rows, and the slot of the same
 * name runs once per row and fetches the columns by name. Functions that edit a document return a
 * change and leave the document alone, so the tests compose that change onto it and compare the
 * outcome. An empty optional means that there is no marker, no link to open or nothing to change.
 */
#include "app/mail/editor/engine/mail_image_edits.h"
#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/engine/mail_text_assist_tracker.h"
#include "app/mail/editor/engine/mail_link_target.h"
#include "app/mail/editor/engine/mail_list_markers.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

// The small rules of the mail editor: list markers, which links open, and
// where an emoji goes.
class MailEditorRulesTest : public QObject {
    Q_OBJECT

private slots:
    void letters_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letters");
        // The letters count without a zero digit: 26 is "z", 27 starts over as "aa", 52 is 1 * 26
        // + 26 and so "az", 702 is 26 * 26 + 26 and so "zz", and 703 needs a third letter. Zero
        // and negative numbers have no letters.
        const std::pair<int, const char*> rows[] = {{1, "a"},   {26, "z"},  {27, "aa"}, {52, "az"},  {53, "ba"},
                                                    {702, "zz"}, {703, "aaa"}, {0, ""},  {-3, ""}};
        for (const auto& [number, letters] : rows)
            QTest::addRow("%d", number) << number << QString::fromLatin1(letters);
    }
    void letters()
    {
        QFETCH(int, number);
        QFETCH(QString, letters);
        QCOMPARE(mailListLetters(number), letters);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("bullet");
        QTest::addColumn<int>("numbering");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("marker");
        // The styles travel through the table as int, and markers casts them back to the enums.
        const auto bullet = [](EmailBulletStyle s) { return int(s); };
        const auto numbering = [](EmailNumberingStyle s) { return int(s); };
        QTest::newRow("disc") << "bullet" << bullet(EmailBulletStyle::disc) << 0 << 1 << QStringLiteral("\u2022");
        // The 4 has no effect, since a bullet does not depend on the item's position.
        QTest::newRow("circle") << "bullet" << bullet(EmailBulletStyle::circle) << 0 << 4 << QStringLiteral("\u25E6");
        QTest::newRow("square") << "bullet" << bullet(EmailBulletStyle::square) << 0 << 1 << QStringLiteral("\u25AA");
        QTest::newRow("numberDot") << "ordered" << 0 << numbering(EmailNumberingStyle::numberDot) << 12 << "12.";
        QTest::newRow("numberBracket 1") << "ordered" << 0 << numbering(EmailNumberingStyle::numberBracket) << 1
                                         << "1)";
        QTest::newRow("numberBracket 2") << "ordered" << 0 << numbering(EmailNumberingStyle::numberBracket) << 2
                                         << "2)";
        QTest::newRow("lower 27") << "ordered" << 0 << numbering(EmailNumberingStyle::lowerCaseLetterDot) << 27
                                  << "aa.";
        QTest::newRow("lower 703") << "ordered" << 0 << numbering(EmailNumberingStyle::lowerCaseLetterDot) << 703
                                   << "aaa.";
        // 28 is 26 + 2, which gives "ab", here in upper case and with the dot.
        QTest::newRow("upper 28") << "ordered" << 0 << numbering(EmailNumberingStyle::upperCaseLetterDot) << 28
                                  << "AB.";
        // mailListLetters(0) is empty, which would leave a bare dot, so the marker treats the
        // number as 1.
        QTest::newRow("unknown number counts as 1")
            << "ordered" << 0 << numbering(EmailNumberingStyle::lowerCaseLetterDot) << 0 << "a.";
    }
    void markers()
    {
        QFETCH(QString, list);
        QFETCH(int, bullet);
        QFETCH(int, numbering);
        QFETCH(int, number);
        QFETCH(QString, marker);
        MailFormat format;
        format.bullet = EmailBulletStyle(bullet);
        format.numbering = EmailNumberingStyle(numbering);
        // The expected text is wrapped in an optional so that both sides have the same type; a
        // missing marker then fails the comparison.
        QCOMPARE(mailListMarker(list, format, number), std::optional<QString>(marker));
    }
    void checkListsKeepTheirOwnMarker()
    {
        // A checklist value and a line without any list both give no marker text.
        QCOMPARE(mailListMarker(QStringLiteral("checked"), MailFormat{}, 1), std::nullopt);
        QCOMPARE(mailListMarker(QString(), MailFormat{}, 1), std::nullopt);
    }

    // Only web and mail links open; text without a scheme is a web address.
    void linkTargets_data()
    {
        QTest::addColumn<QString>("text");
        // An empty string here means that the text must not open at all.
        QTest::addColumn<QString>("opens");
        QTest::newRow("https") << "https://example.org/a?b=1" << "https://example.org/a?b=1";
        QTest::newRow("http trimmed") << "  http://example.org \n" << "http://example.org";
        QTest::newRow("mailto") << "mailto:someone@example.org" << "mailto:someone@example.org";
        QTest::newRow("no scheme") << "example.org" << "https://example.org";
        QTest::newRow("no scheme with path") << "example.org/x" << "https://example.org/x";
        // QUrl writes the scheme in lower case, so the result differs from the input.
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << "https://example.org";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("javascript mixed case") << "JaVaScRiPt:alert(1)" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("data") << "data:text/html,<script>alert(1)</script>" << "";
        QTest::newRow("custom scheme") << "ms-settings:privacy" << "";
        QTest::newRow("empty") << "   " << "";
        // An accepted scheme is not enough; a web address also needs a host.
        QTest::newRow("https without host") << "https://" << "";
        // The space inside the host makes the address invalid for QUrl.
        QTest::newRow("unparseable") << "http://exa mple.org" << "";
    }
    void linkTargets()
    {
        QFETCH(QString, text);
        QFETCH(QString, opens);
        const std::optional<QUrl> url = mailLinkTarget(text);
        // On failure the first branch prints the address that was wrongly accepted. In the second,
        // a missing target becomes an empty QUrl, so the comparison fails with both texts instead
        // of reading an empty optional.
        if (opens.isEmpty())
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        else
            QCOMPARE(url.value_or(QUrl()).toString(), opens);
    }

    // An emoji replaces the clamped selection and the caret moves by its
    // UTF-16 length.
    void emojiInsertion_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // One character on screen but two UTF-16 units, so a caret at 2 ends up at 4.
        const QString smile = QString::fromUtf8("\U0001F600");
        QTest::newRow("caret") << 2 << 2 << QStringLiteral("ab") + smile + QStringLiteral("cd\n") << 4;
        QTest::newRow("selection replaced") << 1 << 3 << QStringLiteral("a") + smile + QStringLiteral("d\n") << 3;
        // The end is cut from 40 to 4, in front of the last line break, so only "d" is replaced
        // and the document still ends in "\n". The caret is 3 + 2.
        QTest::newRow("past the end clamped") << 3 << 40 << QStringLiteral("abc") + smile + QStringLiteral("\n") << 5;
        // The start is raised to 0, so only "a" is replaced.
        QTest::newRow("negative start") << -5 << 1 << smile + QStringLiteral("bcd\n") << 2;
    }
    void emojiInsertion()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, result);
        QFETCH(int, caret);
        MailDelta document;
        document.insert(QStringLiteral("abcd\n"));
        const MailDocumentEdit edit = mailEmojiInsertion(document, start, end, QString::fromUtf8("\U0001F600"));
        MailDelta expected;
        expected.insert(result);
        QCOMPARE(document.compose(edit.change), expected);
        QCOMPARE(edit.caret, caret);
    }

    void resizePreview_data()
    {
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("largest");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<double>("preview");
        // Every row starts from a width of 240. Here 240 - 1000 is far below zero and the lower
        // limit of 32 takes over.
        QTest::newRow("far left stops at 32") << -1000.0 << 600.0 << false << 32.0;
        QTest::newRow("far right stops at the room") << 1000.0 << 600.0 << false << 600.0;
        // When the room is smaller than 32, the lower limit wins over the upper one.
        QTest::newRow("no room is still 32") << 1000.0 << 10.0 << false << 32.0;
        // In right-to-left text the sign of the drag is turned round: 240 + 50 is 290.
        QTest::newRow("right to left widens to the left") << -50.0 << 600.0 << true << 290.0;
    }
    void resizePreview()
    {
        QFETCH(double, delta);
        QFETCH(double, largest);
        QFETCH(bool, rightToLeft);
        QFETCH(double, preview);
        QCOMPARE(mailImageResizePreview(240, delta, largest, rightToLeft), preview);
    }

    void resizeCommitsOnlyAChangedRoundedWidth()
    {
        MailDelta document;
        document.insert("a").insertEmbed({{"image", "data:image/png;base64,AA=="}}).insert("\n");
        // Both widths round to 240, so there is nothing to commit. The image is at 1 because "a"
        // takes position 0.
        QVERIFY(!mailImageResize(document, 1, 240.2, 239.6));
        // Position 0 holds text, so there is no image to resize.
        QVERIFY(!mailImageResize(document, 0, 240, 300));
        // 300.4 is stored rounded and as the string "300".
        const std::optional<MailDelta> change = mailImageResize(document, 1, 240.2, 300.4);
        QVERIFY(change);
        QCOMPARE(document.compose(*change).ops().at(1).attributes, QJsonObject({{"width", "300"}}));
    }

    void imageMoves_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // "x\n", the image alone on its line, then "yz\n": the image is at 2.
        QTest::newRow("onto itself") << 2 << QString() << -1;
        QTest::newRow("right behind it") << 3 << QString() << -1;
        // Position 4 is the start of "yz". Dropped there, the image would again stand alone
        // between the same two lines.
        QTest::newRow("behind its line end") << 4 << QString() << -1;
        // The drop splits "yz" and the image gets a line of its own, while its old line
        // disappears. In the result the image is at 4, so the caret at 5 is right behind it.
        QTest::newRow("into a paragraph") << 5 << "x\ny\n#\nz\n" << 5;
        QTest::newRow("start of a line") << 0 << "#\nx\nyz\n" << 1;
        // The drop is at the end of "yz", so the image goes on the next line and no empty line is
        // left over.
        QTest::newRow("before a line end") << 6 << "x\nyz\n#\n" << 6;
    }
    void imageMoves()
    {
        QFETCH(int, target);
        QFETCH(QString, result);
        QFETCH(int, caret);
        const QJsonObject image{{"image", "data:image/png;base64,AA=="}};
        MailDelta document;
        document.insert("x\n").insertEmbed(image, {{"width", "120"}}).insert("\nyz\n");
        const std::optional<MailDocumentEdit> edit = mailImageMove(document, 2, target);
        // An empty result marks the rows where no edit is expected; their caret of -1 is not
        // compared.
        if (result.isEmpty()) {
            QVERIFY(!edit);
            return;
        }
        QVERIFY(edit);
        const MailDelta moved = document.compose(edit->change);
        // The rows write "#" for the image. In the document text an embed is the single unit
        // U+FFFC, so the positions stay the same.
        QCOMPARE(mailDocumentText(moved), QString(result).replace(u'#', QChar(0xFFFC)));
        QCOMPARE(edit->caret, caret);
        // The moved image keeps its width.
        for (const MailDeltaOp& op : moved.ops()) {
            if (op.isEmbed())
                QCOMPARE(op.attributes, QJsonObject({{"width", "120"}}));
        }
    }

    void dropOntoAListLineKeepsItsFormatting()
    {
        MailDelta document;
        // The divider is at 0, its line break at 1, "a" at 2, "b" at 3 and the list line's break
        // at 4, so a drop at 3 falls between the letters.
        document.insertEmbed({{"divider", "hr"}}).insert("\n").insert("ab").insert("\n", {{"list", "bullet"}});
        // The divider is an embed too: it moves like an image.
        const std::optional<MailDocumentEdit> edit = mailImageMove(document, 0, 3);
        QVERIFY(edit);
        MailDelta expected;
        // Both halves of the split line keep the bullet, while the line break behind the divider
        // stays plain.
        expected.insert("a").insert("\n", {{"list", "bullet"}}).insertEmbed({{"divider", "hr"}}).insert("\nb");
        expected.insert("\n", {{"list", "bullet"}});
        QCOMPARE(document.compose(edit->change), expected);
    }
};

MERVANTA_TEST_GUILESS_MAIN(MailEditorRulesTest)
#include "tst_mail_editor_rules.moc"

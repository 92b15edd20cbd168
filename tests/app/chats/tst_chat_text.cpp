// The links of chat texts and what a text bubble shows of a message.

#include "app/chats/chat/models/chat_full_text_model.h"
#include "app/chats/chat/models/chat_row.h"
#include "app/chats/chat/engine/chat_text_content.h"
#include "app/chats/chat/engine/chat_url_matcher.h"
#include "app/utils/bounded_text.h"
#include "app/utils/conversation_info.h"

#include "app_localizations_en.h"
#include "tests/support/code_points.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace mervanta;
using mervanta::test::cps;

namespace {

ConversationItem textItem(const QString& text, ConversationDirection direction = ConversationDirection::incoming)
{
    ConversationItem item;
    item.direction = direction;
    item.payload = {ConversationPayload::Text{text}};
    return item;
}

// What the reply capsule of a message that answers `quoted` previews.
QString capsulePreview(const QString& quoted)
{
    ConversationItem answer = textItem(QStringLiteral("answer"));
    answer.replyTo = std::make_shared<const ConversationItem>(textItem(quoted));
    return ChatRow::make(answer, std::nullopt, std::nullopt, false, Uid(), Uid(), MicrosecondTime{}).replyText;
}

// A text of `size` UTF-16 units of short words.
QString words(qsizetype size)
{
    return QStringLiteral("word ").repeated(size / 5 + 1).left(size);
}

const QChar kEllipsis(0x2026);

} // namespace

class ChatTextTest : public QObject {
    Q_OBJECT

private:
    test::LocalAccounts m_accounts;

private slots:
    // Rows take identifiers' text form from the core library.
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
    }

    void findsLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("targets");

        QTest::newRow("www then full stop") << "see www.x.com." << QStringList{"www.x.com"}
                                            << QStringList{"https://www.x.com"};
        QTest::newRow("inside parentheses") << "(https://a.io/p?q=1)" << QStringList{"https://a.io/p?q=1"}
                                            << QStringList{"https://a.io/p?q=1"};
        QTest::newRow("bare listed ending") << "try foo.dev now" << QStringList{"foo.dev"}
                                            << QStringList{"https://foo.dev"};
        QTest::newRow("capital scheme") << "HTTPS://EX.COM" << QStringList{"HTTPS://EX.COM"}
                                        << QStringList{"HTTPS://EX.COM"};
        QTest::newRow("e-mail address") << "mail a@b.com" << QStringList{} << QStringList{};
        QTest::newRow("file name") << "file.txt" << QStringList{} << QStringList{};
        QTest::newRow("version number") << "version 1.2" << QStringList{} << QStringList{};
        QTest::newRow("single label with port") << "host:8080" << QStringList{} << QStringList{};
        QTest::newRow("path after a slash") << "a/b.com" << QStringList{} << QStringList{};
        QTest::newRow("closing punctuation") << "go to http://x.org/a!?\"'>" << QStringList{"http://x.org/a"}
                                             << QStringList{"http://x.org/a"};
        QTest::newRow("two links and a port") << "www.a.com and http://b.io:8080/x#y"
                                              << QStringList{"www.a.com", "http://b.io:8080/x#y"}
                                              << QStringList{"https://www.a.com", "http://b.io:8080/x#y"};
    }

    void findsLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QFETCH(QStringList, targets);
        QStringList found;
        QStringList opened;
        for (const UrlMatch& match : findUrls(text)) {
            QCOMPARE(text.mid(match.start, match.end - match.start), match.text);
            found << match.text;
            opened << chatLinkTarget(match.text);
        }
        QCOMPARE(found, links);
        QCOMPARE(opened, targets);
    }

    void parenthesisStaysInThePlainRun()
    {
        const QString text = QStringLiteral("(https://a.io/p?q=1)");
        const QList<UrlMatch> links = findUrls(text);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0].start, 1);
        QCOMPARE(links[0].end, text.size() - 1);
        const QString markup = ChatTextContent::markup(text, true, false, Qt::red);
        QVERIFY(markup.startsWith(QStringLiteral("(<a href=\"https://a.io/p?q=1\">")));
        QVERIFY(markup.contains(QStringLiteral("</a>) ")));
    }

    void reserveKeepsTheFooterClear_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("spaces");
        QTest::newRow("outgoing") << true << false << 24;
        QTest::newRow("outgoing, edited") << true << true << 35;
        QTest::newRow("incoming") << false << false << 18;
        QTest::newRow("incoming, edited") << false << true << 29;
    }

    void reserveKeepsTheFooterClear()
    {
        QFETCH(bool, outgoing);
        QFETCH(bool, edited);
        QFETCH(int, spaces);
        QCOMPARE(ChatTextContent::reserve(outgoing, edited), QStringLiteral(" ") + QString(spaces, QChar(0x00A0)));
        // Styled text keeps the width of a no-break space only as an entity.
        const QString markup = ChatTextContent::markup(QStringLiteral("  hi \n"), outgoing, edited, Qt::red);
        QCOMPARE(markup, QStringLiteral("hi ") + QStringLiteral("&nbsp;").repeated(spaces));
        QCOMPARE(ChatTextContent::markup(QStringLiteral("a  b\tc\u00A0d"), outgoing, false, Qt::red).section(' ', 0, 1),
                 QStringLiteral("a &nbsp;b&nbsp;&nbsp;&nbsp;&nbsp;c&nbsp;d"));
    }

    void peerTextIsNeverMarkup()
    {
        const QString markup = ChatTextContent::markup(
            QStringLiteral("<b>bold</b> & <img src=x> www.e.com/?a=<i>\nnext"), false, false, QColor("#FF9242"));
        QVERIFY(!markup.contains(QStringLiteral("<b>")));
        QVERIFY(!markup.contains(QStringLiteral("<img")));
        QVERIFY(!markup.contains(QStringLiteral("<i>")));
        QVERIFY(markup.startsWith(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=x&gt; ")));
        QVERIFY(markup.contains(QStringLiteral(
            "<a href=\"https://www.e.com/?a=&lt;i\"><font color=\"#ff9242\">www.e.com/?a=&lt;i</font></a>&gt;<br>next")));
    }

    void oneLineQuotation()
    {
        QCOMPARE(ChatTextContent::oneLine(QStringLiteral("  first\n\tsecond   third \n")),
                 QStringLiteral("first second third"));
    }

    // Where a text is cut: never inside a character (a surrogate pair, a
    // letter with its marks, an emoji sequence), except one character
    // longer than the bound, which is cut between code points.
    void boundedPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("prefix");
        const QString face = cps({0x1F600});
        const QString family = cps({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
        QTest::newRow("fits") << "abc" << 3 << "abc";
        QTest::newRow("one over") << "abcd" << 3 << "abc";
        QTest::newRow("nothing asked") << "abc" << 0 << "";
        QTest::newRow("surrogate pair across the bound") << "ab" + face << 3 << "ab";
        QTest::newRow("surrogate pair inside") << "a" + face + "b" << 3 << "a" + face;
        QTest::newRow("combining mark after the bound") << QStringLiteral("abe\u0301") << 3 << "ab";
        QTest::newRow("emoji sequence across the bound") << "a" + family << 6 << "a";
        QTest::newRow("skin tone after the bound") << "ab" + cps({0x1F44D, 0x1F3FD}) << 4 << "ab";
        QTest::newRow("one long character") << "e" + QString(10, QChar(0x0301)) << 4 << "e" + QString(3, QChar(0x0301));
        QTest::newRow("one long character, pair at the bound")
            << "e" + QString(2, QChar(0x0301)) + cps({0x1D167, 0x1D167}) << 4 << "e" + QString(2, QChar(0x0301));
    }

    void boundedPrefix()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, prefix);
        QCOMPARE(BoundedText::prefix(text, length).toString(), prefix);
        const QString shortened = BoundedText::shortened(text, length);
        QCOMPARE(shortened, prefix.size() == text.size() ? text : prefix + kEllipsis);
    }

    // What each place that shows a received text takes of it: the reply
    // capsule (in a bubble, the input bar and the reaction details alike),
    // the conversation row's preview (chats and the contacts' chat tab) and
    // the bubble itself. A long text is cut, marked with an ellipsis in the
    // previews and flagged in the bubble, whatever its length.
    void receivedTextBounds_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        const int preview = int(BoundedText::previewLength);
        const int bubble = int(BoundedText::bubbleLength);
        const QString mib = words(1024 * 1024);
        const QString spaced = QString(1024 * 1024, QLatin1Char(' ')) + QStringLiteral("late\n\nwords");
        const QString exact = words(preview);

        QTest::newRow("capsule, short") << "capsule" << " hi \n\tthere " << "hi there" << false;
        QTest::newRow("capsule, at the bound") << "capsule" << exact << exact.trimmed() << false;
        QTest::newRow("capsule, 1 MiB") << "capsule" << mib << mib.left(preview) + kEllipsis << true;
        QTest::newRow("capsule, 1 MiB of spaces first") << "capsule" << spaced << "late words" << false;
        QTest::newRow("capsule, one line of 1 MiB") << "capsule" << QString(1024 * 1024, QLatin1Char('q'))
                                                    << QString(preview, QLatin1Char('q')) + kEllipsis << true;
        QTest::newRow("preview, short") << "preview" << "hi\nthere" << "hi\nthere" << false;
        QTest::newRow("preview, at the bound") << "preview" << exact << exact << false;
        QTest::newRow("preview, 1 MiB") << "preview" << mib << mib.left(preview) + kEllipsis << true;
        QTest::newRow("preview, own 1 MiB") << "own preview" << mib << "You: " + mib.left(preview) + kEllipsis << true;
        QTest::newRow("bubble, at the bound") << "bubble" << words(bubble) << words(bubble).trimmed() << false;
        QTest::newRow("bubble, one over") << "bubble" << words(bubble + 1) << words(bubble) << true;
        QTest::newRow("bubble, 1 MiB") << "bubble" << mib << mib.left(bubble) << true;
        QTest::newRow("bubble, 1 MiB of spaces first") << "bubble" << spaced << "late\n\nwords" << false;
    }

    void receivedTextBounds()
    {
        QFETCH(QString, place);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        const AppLocalizationsEn en;
        if (place == QLatin1String("capsule")) {
            QCOMPARE(capsulePreview(text), shown);
            QCOMPARE(ChatTextContent::oneLine(text), shown);
        } else if (place == QLatin1String("preview")) {
            QCOMPARE(conversationPreviewText(textItem(text), en), shown);
        } else if (place == QLatin1String("own preview")) {
            QCOMPARE(conversationPreviewText(textItem(text, ConversationDirection::outgoing), en), shown);
        } else {
            const ChatRow row = ChatRow::make(textItem(text), std::nullopt, std::nullopt, false, Uid(), Uid(),
                                              MicrosecondTime{});
            QCOMPARE(row.text, shown);
            QCOMPARE(row.textCut, cut);
            return;
        }
        QCOMPARE(shown.endsWith(kEllipsis), cut);
    }

    // Escaping and the link scan see only the bubble's part of a text of
    // any size: the markup of 1 MiB of links and tags is as long as that of
    // its first part, and every tag in it is escaped.
    void markupTakesOnlyTheFirstPart()
    {
        const QString unit = QStringLiteral("<b>x</b> www.a.com & ");
        const QString huge = unit.repeated(1024 * 1024 / unit.size());
        const QString shown = ChatTextContent::shownPart(huge);
        QVERIFY(shown.size() <= BoundedText::bubbleLength);
        QVERIFY(huge.startsWith(shown));
        const QString whole = ChatTextContent::markup(huge, false, false, Qt::red);
        QCOMPARE(ChatTextContent::markup(shown, false, false, Qt::red, true), whole);
        QVERIFY(whole.size() < 16 * BoundedText::bubbleLength);
        QVERIFY(!whole.contains(QStringLiteral("<b>")));
        QCOMPARE(whole.count(QStringLiteral("<a href=")), shown.count(QStringLiteral("www.a.com")));
    }

    // A link that runs into the cut is shown as plain text: only part of its
    // address is known. One that ends before it (a space after it) stays a
    // link.
    void linkAtTheCutIsNotALink_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("links");
        QTest::newRow("path across the cut") << "https://ex.com/" + QString(200, QLatin1Char('p')) << 1;
        QTest::newRow("host across the cut") << "see " + QString(93, QLatin1Char('x')) + ".co" << 1;
        QTest::newRow("space before the cut") << QStringLiteral("https://ex.com/p ") + QString(200, QLatin1Char('z'))
                                              << 2;
    }

    void linkAtTheCutIsNotALink()
    {
        QFETCH(QString, tail);
        QFETCH(int, links);
        // The tail starts 100 units before the cut; a link comes first.
        QString text = QStringLiteral("www.first.com ");
        text += words(BoundedText::bubbleLength - 100 - text.size());
        text += tail;
        text += QStringLiteral("m more words");
        QVERIFY(text.size() > BoundedText::bubbleLength);
        const QString markup = ChatTextContent::markup(text, false, false, Qt::red);
        QCOMPARE(markup.count(QStringLiteral("<a href=")), links);
        QVERIFY(markup.contains(QStringLiteral("<a href=\"https://www.first.com\">")));
        // Given a cut text that ends in a link, the row's part says so.
        const QString shown = ChatTextContent::shownPart(text);
        QCOMPARE(ChatTextContent::markup(shown, false, false, Qt::red, true).count(QStringLiteral("<a href=")), links);
    }

    // The full-text view's pieces: each at most the piece length, together
    // the whole text, ending after a line break in a piece's second half,
    // else after a space there, else between two characters.
    void fullTextPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("pieces");
        const QString face = cps({0x1F600});
        QTest::newRow("empty") << "" << 10 << QStringList{};
        QTest::newRow("fits") << "short" << 10 << QStringList{"short"};
        QTest::newRow("line break") << "aaaaaa\nbbb cc" << 10 << QStringList{"aaaaaa\n", "bbb cc"};
        QTest::newRow("line break too early: space") << "a\nbbbb cccccc" << 10 << QStringList{"a\nbbbb ", "cccccc"};
        QTest::newRow("no break") << "abcdefghijklmn" << 10 << QStringList{"abcdefghij", "klmn"};
        QTest::newRow("pair at the edge") << "abcdefghi" + face + "j" << 10 << QStringList{"abcdefghi", face + "j"};
    }

    void fullTextPieces()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QStringList, pieces);
        QStringList found;
        qsizetype start = 0;
        for (const qsizetype end : ChatFullTextModel::pieceEnds(text, length)) {
            QVERIFY(end > start && end - start <= length);
            found << text.mid(start, end - start);
            start = end;
        }
        QCOMPARE(found, pieces);
    }

    // The model of 1 MiB: pieces of at most the piece length, shown without
    // the line break they end with, together the whole text.
    void fullTextModelOfAMebibyte()
    {
        QString text;
        for (int i = 0; text.size() < 1024 * 1024; ++i)
            text += QStringLiteral("paragraph %1 ").arg(i).repeated(i % 50 + 1) + QLatin1Char('\n');
        ChatFullTextModel model;
        model.setText(QStringLiteral("\n  ") + text);
        QCOMPARE(model.text(), text.trimmed());
        const QList<qsizetype> ends = ChatFullTextModel::pieceEnds(model.text());
        QCOMPARE(model.rowCount(), int(ends.size()));
        QVERIFY(model.rowCount() >= text.size() / ChatFullTextModel::pieceLength);
        qsizetype start = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString piece = model.text().mid(start, ends[row] - start);
            QVERIFY(piece.size() <= ChatFullTextModel::pieceLength);
            QCOMPARE(model.data(model.index(row), ChatFullTextModel::PieceRole).toString(),
                     piece.endsWith(QLatin1Char('\n')) ? piece.chopped(1) : piece);
            start = ends[row];
        }
        QCOMPARE(start, model.text().size());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.empty());
    }

    // A selection of the shown text, as the text view gives it (line breaks
    // as line separators, the reserve's and the text's own no-break spaces),
    // copies as the message reads.
    void copiedSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("reachesEnd");
        QTest::addColumn<QString>("copied");
        const QString reserve = ChatTextContent::reserve(true, true);
        QTest::newRow("to the end: no reserve") << "see you" + reserve << true << "see you";
        QTest::newRow("to the end, from inside the reserve") << reserve.right(3) << true << "";
        QTest::newRow("line breaks") << QStringLiteral("one\u2028two\u2029three") << false << "one\ntwo\nthree";
        QTest::newRow("kept runs of spaces") << QStringLiteral("a \u00A0b") << false << "a  b";
        QTest::newRow("not the end: spaces stay") << QStringLiteral("a ") << false << "a ";
    }

    void copiedSelection()
    {
        QFETCH(QString, selected);
        QFETCH(bool, reachesEnd);
        QFETCH(QString, copied);
        QCOMPARE(ChatTextContent::copiedText(selected, reachesEnd), copied);
    }

    // The edited label is drawn in italics where the italic face (or a
    // fallback) has the script's letters, else upright: either way every
    // letter gets a glyph, never a missing-glyph box. Latin keeps italics.
    void editedLabelDrawsEveryLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("italic");
        QTest::newRow("English") << QStringLiteral("Edited") << true;
        QTest::newRow("German") << QStringLiteral("Bearbeitet") << true;
        QTest::newRow("Arabic") << QStringLiteral("\u0645\u0639\u062F\u0651\u0644\u0629") << false;
        QTest::newRow("Russian") << QStringLiteral("\u0418\u0437\u043C\u0435\u043D\u0435\u043D\u043E") << true;
    }

    void editedLabelDrawsEveryLetter()
    {
        QFETCH(QString, text);
        QFETCH(bool, italic);
        const QString family = QStringLiteral("Roboto");
        const bool italicDraws = ChatTextContent::italicDraws(text, family);
        if (QFontInfo(QFont(family)).family() == family && italic)
            QVERIFY(italicDraws);
        QFont font(family);
        font.setItalic(italicDraws);
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs)
            QVERIFY2(!run.glyphIndexes().contains(0u), qPrintable(run.rawFont().familyName()));
    }
};

MERVANTA_TEST_MAIN(ChatTextTest)
#include "tst_chat_text.moc"

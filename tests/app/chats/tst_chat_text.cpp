// The links of chat texts and what a text bubble shows of a message.

#include "app/chats/chat/chat_text_content.h"
#include "app/chats/chat/chat_url_matcher.h"

#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

class ChatTextTest : public QObject {
    Q_OBJECT

private slots:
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
};

MERVANTA_TEST_GUILESS_MAIN(ChatTextTest)
#include "tst_chat_text.moc"

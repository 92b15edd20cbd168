/*
 * Checks the conversion of mail bodies between the editor's list of insert operations and HTML, in
 * both directions. Writer rows compare exact HTML, while reader, paste and round-trip rows compare
 * operations after normal() has merged equal runs, so the way a text is split into runs does not
 * matter. Where HTML is read in full, sameAsDelta() often checks the second reading path, straight
 * into a MailDelta, against the JSON one. The later tests cover size and nesting limits, running
 * time, and reading only the start of a long body.
 */
#include "app/mail/engine/mail_body_html.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/engine/mail_html_tree.h"
#include "app/mail/engine/mail_typography.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>

using namespace mervanta;

namespace mail_body_html_test {

// Turns a row's JSON text into operations. Malformed JSON ends the run through qFatal, because an
// empty array in its place could let a row pass without testing anything.
QJsonArray ops(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad operations in test: %s", json.constData());
    return document.array();
}

// The editor's normal form: neighbouring runs with equal attributes merged.
QByteArray normal(const QJsonArray& operations)
{
    // Operations that MailDelta does not accept come out as "[]", the same as an empty body.
    // QJsonObject keeps its keys sorted, so rows may write "attributes" before or after "insert".
    const std::optional<MailDelta> delta = MailDelta::fromJson(operations);
    return QJsonDocument(delta ? delta->toJson() : QJsonArray()).toJson(QJsonDocument::Compact);
}

// The opening tag written for MailFormat::standard(). It leaves the div open, so rows add their
// content and the closing tag.
const QString wrapperStart = QStringLiteral("<div data-mail-format style=\"font-family:Roboto;font-size:16px\">");

// The delta document read from the same HTML equals the JSON form's.
bool sameAsDelta(const QString& html, const MailDocument& document)
{
    // Reads the HTML a second time, directly into a delta. The result must match the JSON
    // operations after conversion, and the format must be equal too; a change to one reading path
    // alone shows up here.
    const MailDeltaDocument delta = mailHtmlDeltaDocument(html);
    const std::optional<MailDelta> fromJson = MailDelta::fromJson(document.operations);
    return fromJson && delta.operations == *fromJson && delta.format == document.format;
}

} // namespace mail_body_html_test

// QtTest pairs the slots by name: writer_data() supplies the rows and writer() runs once for each.
// Both have to be private slots to be found.
class MailBodyHtmlTest : public QObject {
    Q_OBJECT

private slots:
    void writer_data();
    void writer();
    void numberingRuleOnlyWithNumberedBracketList();
    void writerEscapesAndChecks_data();
    void writerEscapesAndChecks();
    void wrapperFontIsChecked();
    void reader_data();
    void reader();
    void readerFormat();
    void quotedBody();
    void roundTrip_data();
    void roundTrip();
    void foreignHtmlIsStableAfterOnePass_data();
    void foreignHtmlIsStableAfterOnePass();
    void paste_data();
    void paste();
    void hostileHtml_data();
    void hostileHtml();
    void boundedMail_data();
    void boundedMail();
    void headReadsAsTheWhole_data();
    void headReadsAsTheWhole();
};

// The expected HTML is compared as exact text, so the order of attributes and the blanks inside
// styles are part of the contract.
void MailBodyHtmlTest::writer_data()
{
    QTest::addColumn<QByteArray>("operations");
    QTest::addColumn<QString>("html");
    using mail_body_html_test::wrapperStart;
    // No operations at all give an empty wrapper, while the single empty line of the next row
    // gives a paragraph with a break in it.
    QTest::newRow("nothing") << QByteArray("[]") << wrapperStart + "</div>";
    QTest::newRow("one empty line") << QByteArray(R"([{"insert":"\n"}])") << wrapperStart + "<p><br/></p></div>";
    // The three lines "a", "" and "b" share one paragraph, joined by two breaks. The newline that
    // ends the last line adds no further break.
    QTest::newRow("lines of a paragraph")
        << QByteArray(R"([{"insert":"a\n\nb\n"}])") << wrapperStart + "<p>a<br/><br/>b</p></div>";
    QTest::newRow("two quoted paragraphs share a blockquote")
        << QByteArray(R"([{"insert":"q1"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"q2"},{"insert":"\n","attributes":{"blockquote":true}}])")
        << wrapperStart + "<blockquote data-mail-quote><p>q1<br/>q2</p></blockquote></div>";
    // Neighbouring quoted lines share one blockquote, but an unquoted divider between them closes
    // the first and starts a second.
    QTest::newRow("quoted, divider, quoted")
        << QByteArray(R"([{"insert":"q1"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":"q2"},{"insert":"\n","attributes":{"blockquote":true}}])")
        << wrapperStart
               + "<blockquote data-mail-quote><p>q1</p></blockquote><hr/>"
                 "<blockquote data-mail-quote><p>q2</p></blockquote></div>";
    // A quoted list line carries mail-quote beside its list attribute, where a plain quoted line
    // has blockquote alone. The list then stands inside the blockquote.
    QTest::newRow("quoted list item")
        << QByteArray(R"([{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet","mail-quote":true}}])")
        << wrapperStart
               + "<blockquote data-mail-quote><ul style=\"list-style-type:circle\"><li>item</li></ul></blockquote></div>";
    // The newline right after the divider ends the divider's own line, so it must not turn into an
    // empty paragraph before "abc".
    QTest::newRow("divider keeps the next paragraph")
        << QByteArray(R"([{"insert":{"divider":"hr"}},{"insert":"\nabc\n"}])") << wrapperStart + "<hr/><p>abc</p></div>";
    // The width is stored as text without a unit and written twice, as a style and as an
    // attribute.
    QTest::newRow("image with a width")
        << QByteArray(R"([{"insert":{"image":"data:image/png;base64,AA"},"attributes":{"width":"300"}},{"insert":"\n"}])")
        << wrapperStart
               + "<p><img style=\"width:300px;max-width:100%;height:auto\" width=\"300\" "
                 "src=\"data:image/png;base64,AA\"/></p></div>";
    // An embed that is neither an image nor a divider is left out, and the text of its line
    // remains.
    QTest::newRow("other embeds leave no trace")
        << QByteArray(R"([{"insert":"a"},{"insert":{"video":"v"}},{"insert":"\n"}])") << wrapperStart + "<p>a</p></div>";
    // The run's style goes onto the link itself, so no span is needed. The link is outermost, then
    // strong, then u, and the "&" in the address is escaped.
    QTest::newRow("inline formats and run style")
        << QByteArray(R"([{"insert":"x","attributes":{"link":"https://e.org/?a=1&b=2","bold":true,"underline":true,"font":"Open Sans","size":"13.333333333333334","color":"#ff0000"}},{"insert":"\n"}])")
        << wrapperStart
               + "<p><a href=\"https://e.org/?a=1&amp;b=2\" style=\"font-family:Open Sans;font-size: "
                 "13.333333333333334px;color:#ff0000\"><strong><u>x</u></strong></a></p></div>";
    // Each indent level is 3em wide, so level 2 gives 6.0em. On a right-to-left line the padding
    // moves to the right side.
    QTest::newRow("aligned right-to-left line")
        << QByteArray(R"([{"insert":"x"},{"insert":"\n","attributes":{"direction":"rtl","indent":2}}])")
        << wrapperStart + "<p style=\"direction:rtl; text-align:inherit;padding-right:6.0em\">x</p></div>";
}

void MailBodyHtmlTest::writer()
{
    QFETCH(QByteArray, operations);
    QFETCH(QString, html);
    QCOMPARE(mailBodyHtml(mail_body_html_test::ops(operations), MailFormat::standard()), html);
}

// CSS draws decimal markers as "1.", so the bracket style needs a ::marker rule of its own. The
// rule is written only if the body has a numbered list and the format asks for brackets; each
// condition is switched off once below.
void MailBodyHtmlTest::numberingRuleOnlyWithNumberedBracketList()
{
    using mail_body_html_test::ops;
    const QJsonArray numbered = ops(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}}])");
    const QJsonArray bulleted = ops(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    MailFormat bracket = MailFormat::standard();
    bracket.numbering = EmailNumberingStyle::numberBracket;
    const QString rule = QStringLiteral("::marker");
    // The rule has to stand before the wrapper, hence the check of the very start of the text.
    QVERIFY(mailBodyHtml(numbered, bracket).startsWith(QStringLiteral("<style>ol[data-mail-numbering")));
    QVERIFY(mailBodyHtml(numbered, bracket).contains(QStringLiteral("<ol style=\"list-style-type:decimal\" "
                                                                    "data-mail-numbering=\"number-bracket\">")));
    QVERIFY(!mailBodyHtml(bulleted, bracket).contains(rule));
    QVERIFY(!mailBodyHtml(numbered, MailFormat::standard()).contains(rule));
    MailFormat letters = MailFormat::standard();
    letters.numbering = EmailNumberingStyle::upperCaseLetterDot;
    // The numbering name is written for the other styles as well, beside the matching
    // list-style-type, so the reader has more than the CSS keyword to go by.
    QVERIFY(mailBodyHtml(numbered, letters)
                .contains(QStringLiteral("<ol style=\"list-style-type:upper-alpha\" "
                                         "data-mail-numbering=\"uppercase-letter-dot\">")));
}

// Values from received or pasted HTML never change what the stored body
// does: text and attributes are escaped, and what goes into a style or a
// link is checked.
void MailBodyHtmlTest::writerEscapesAndChecks_data()
{
    QTest::addColumn<QByteArray>("operations");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    QTest::newRow("text") << QByteArray(R"([{"insert":"<script>x</script> & 'q'\n"}])")
                          << "&lt;script&gt;x&lt;/script&gt; &amp; &#39;q&#39;" << "<script>";
    QTest::newRow("font name") << QByteArray(R"([{"insert":"x","attributes":{"font":"A\u0022><script>"}},{"insert":"\n"}])")
                               << "<p>x</p>" << "script";
    QTest::newRow("size") << QByteArray(R"([{"insert":"x","attributes":{"size":"12px;background:url(e\u0029"}},{"insert":"\n"}])")
                          << "<p>x</p>" << "url(";
    QTest::newRow("colour") << QByteArray(R"([{"insert":"x","attributes":{"color":"red;position:fixed"}},{"insert":"\n"}])")
                            << "<p>x</p>" << "position";
    QTest::newRow("background") << QByteArray(R"([{"insert":"x","attributes":{"background":"url(http://t/\u0029"}},{"insert":"\n"}])")
                                << "<p>x</p>" << "url(";
    // Only the link is dropped for a scheme that is not accepted; the text the reader sees stays.
    QTest::newRow("script link keeps its text")
        << QByteArray(R"([{"insert":"click","attributes":{"link":"javascript:alert(1\u0029"}},{"insert":"\n"}])")
        << "<p>click</p>" << "javascript";
    QTest::newRow("mailto link") << QByteArray(R"([{"insert":"m","attributes":{"link":"mailto:a@b"}},{"insert":"\n"}])")
                                 << "<a href=\"mailto:a@b\">m</a>" << "<span";
    // The scheme is accepted, so the link is kept. Its quotes are escaped, and the onclick remains
    // a harmless part of the address.
    QTest::newRow("link quotes") << QByteArray(R"([{"insert":"m","attributes":{"link":"https://x/\u0022 onclick=\u0022e"}},{"insert":"\n"}])")
                                 << "href=\"https://x/&quot; onclick=&quot;e\"" << "\" onclick";
    QTest::newRow("image source") << QByteArray(R"([{"insert":{"image":"x\u0022 onerror=\u0022e"}},{"insert":"\n"}])")
                                  << "src=\"x&quot; onerror=&quot;e\"" << "\" onerror";
    // A width that is not a plain number is left out on its own, without losing the image.
    QTest::newRow("image width") << QByteArray(R"([{"insert":{"image":"x"},"attributes":{"width":"1px;position:fixed"}},{"insert":"\n"}])")
                                 << "<img src=\"x\"/>" << "position";
    // Both colour notations must pass the check unchanged. The absent text "<u>" merely fills its
    // column; an empty one would fail, since any text contains the empty string.
    QTest::newRow("colour forms") << QByteArray(R"([{"insert":"x","attributes":{"color":"rgb(1, 2, 3\u0029","background":"#abc"}},{"insert":"\n"}])")
                                  << "style=\"color:rgb(1, 2, 3);background-color:#abc\"" << "<u>";
}

void MailBodyHtmlTest::writerEscapesAndChecks()
{
    QFETCH(QByteArray, operations);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    const QString html = mailBodyHtml(mail_body_html_test::ops(operations), MailFormat::standard());
    QVERIFY2(html.contains(present), qPrintable(html));
    QVERIFY2(!html.contains(absent), qPrintable(html));
}

void MailBodyHtmlTest::wrapperFontIsChecked()
{
    MailFormat format = MailFormat::standard();
    format.font = QStringLiteral("Open Sans");
    QVERIFY(mailBodyHtml({}, format).contains(QStringLiteral("font-family:Open Sans;")));
    format.font = QStringLiteral("x\"><img src=y>");
    // A rejected font falls back to the standard one, so the wrapper is exactly the standard
    // wrapper.
    QCOMPARE(mailBodyHtml({}, format), mail_body_html_test::wrapperStart + "</div>");
}

// Each row gives HTML, the operations read from it and the numbering style taken for the whole
// mail. Rows that are not about numbering expect numberDot, the default.
void MailBodyHtmlTest::reader_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("operations");
    QTest::addColumn<int>("numbering");
    const int dot = int(EmailNumberingStyle::numberDot);
    // White space alone still yields one empty line, as the empty wrapper does, so a document that
    // was read always has a line.
    QTest::newRow("blank") << QStringLiteral("  \n ") << QByteArray(R"([{"insert":"\n"}])") << dot;
    QTest::newRow("empty wrapper") << mail_body_html_test::wrapperStart + "</div>"
                                   << QByteArray(R"([{"insert":"\n"}])") << dot;
    // upper-latin is the CSS synonym of upper-alpha. Mail written elsewhere may use it, although
    // the writer here does not.
    QTest::newRow("upper-latin only")
        << QStringLiteral("<ol style=\"list-style-type: upper-latin\"><li>a</li></ol>")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}}])")
        << int(EmailNumberingStyle::upperCaseLetterDot);
    // The data attribute is looked at before the style. A name it does not know gives the default
    // and does not fall through to lower-alpha.
    QTest::newRow("unknown numbering name wins over letters")
        << QStringLiteral("<ol style=\"list-style-type:lower-alpha\" data-mail-numbering=\"roman\"><li>a</li></ol>")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}}])") << dot;
    // Decimals are cut off, not rounded: 300.7 becomes "300", not "301". The max-width beside it
    // must not be mistaken for the width.
    QTest::newRow("image width with decimals")
        << QStringLiteral("<p><img style=\"width:300.7px;max-width:100%\" src=\"data:image/png;base64,AA\"></p>")
        << QByteArray(R"([{"attributes":{"width":"300"},"insert":{"image":"data:image/png;base64,AA"}},{"insert":"\n"}])")
        << dot;
    // Each rule becomes a divider with its own newline. The second divider therefore starts a
    // fresh line, and "b" follows without an empty line.
    QTest::newRow("two dividers in a row")
        << QStringLiteral("<p>a</p><hr><hr><p>b</p>")
        << QByteArray(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])")
        << dot;
    // U+E000 is a private-use character. One that arrives in the mail's text is removed, and the
    // letters around it join.
    QTest::newRow("placeholder character in text is dropped")
        << QStringLiteral("<p>a\uE000b</p>") << QByteArray(R"([{"insert":"ab\n"}])") << dot;
    // Paragraphs the parser closes by themselves do not count as nesting.
    QTest::newRow("600 unclosed paragraphs") << QStringLiteral("<p>x").repeated(600)
                                             << QByteArray("[{\"insert\":\"") + QByteArray("x\\n").repeated(600)
                                                    + QByteArray("\"}]")
                                             << dot;
    // The content of a style element is neither shown as text nor applied to the paragraph.
    QTest::newRow("no wrapper, style ignored")
        << QStringLiteral("<style>p{color:red}</style><p>x</p>") << QByteArray(R"([{"insert":"x\n"}])") << dot;
    // The script goes together with its content, and the text on both sides joins to "ac".
    QTest::newRow("script never shown")
        << QStringLiteral("<p>a<script>alert(\"b\")</script>c</p>") << QByteArray(R"([{"insert":"ac\n"}])") << dot;
}

void MailBodyHtmlTest::reader()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, operations);
    QFETCH(int, numbering);
    const MailDocument document = mailHtmlDocument(html);
    // Both sides go through normal(), so rows may split or merge runs as suits them.
    QCOMPARE(mail_body_html_test::normal(document.operations),
             mail_body_html_test::normal(mail_body_html_test::ops(operations)));
    QCOMPARE(int(document.format.numbering), numbering);
    QVERIFY(mail_body_html_test::sameAsDelta(html, document));
}

void MailBodyHtmlTest::readerFormat()
{
    // HTML without the wrapper was not written by this editor and reads with the standard format.
    MailDocument document = mailHtmlDocument(QStringLiteral("<p>x</p>"));
    QCOMPARE(document.format, MailFormat::standard());
    document = mailHtmlDocument(QStringLiteral("<div data-mail-format style=\"font-family:Lora\"><p>x</p></div>"));
    QCOMPARE(document.format.font, QStringLiteral("Lora"));
    // The wrapper names only a font here, so the size keeps its default of 16 pixels.
    QCOMPARE(document.format.pixels, 16);
    QCOMPARE(mail_body_html_test::normal(document.operations), QByteArray(R"([{"insert":"x\n"}])"));
}

void MailBodyHtmlTest::quotedBody()
{
    using namespace mail_body_html_test;
    // Covers the kinds of line that can meet quoting: plain text, a list item, a line that is
    // already quoted, a quoted list line, and a last text without a newline.
    const QJsonArray quoted = mailQuotedBody(ops(
        R"([{"insert":"a\nb"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"\n","attributes":{"list":"ordered","mail-quote":true}},{"insert":"tail"}])"));
    // Quoting is an attribute of the newline. So "a\nb" is split to give the first newline its
    // blockquote, the list line gains mail-quote, lines already quoted do not change, and "tail"
    // stays unquoted because it has no newline to carry the mark.
    QCOMPARE(normal(quoted),
             normal(ops(R"([{"insert":"a"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","mail-quote":true}},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"\n","attributes":{"list":"ordered","mail-quote":true}},{"insert":"tail"}])")));
    QCOMPARE(mailDivider(), (QJsonObject{{"insert", QJsonObject{{"divider", "hr"}}}}));
}

// Canonical documents read back unchanged from what the writer renders,
// and the HTML is stable after one pass.
void MailBodyHtmlTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("operations");
    QTest::addColumn<int>("bullet");
    QTest::addColumn<int>("numbering");
    const int circle = int(EmailBulletStyle::circle);
    const int dot = int(EmailNumberingStyle::numberDot);
    QTest::newRow("paragraphs and empty lines") << QByteArray(R"([{"insert":"a\n\n\nb\n\n"}])") << circle << dot;
    // HTML collapses runs of blanks and drops them at the start of a line, so the writer has to
    // protect them in a way the reader undoes.
    QTest::newRow("line of spaces") << QByteArray(R"([{"insert":"   \nx  y\n"}])") << circle << dot;
    // Two lines of the same header level follow each other in each row, to prove that they stay
    // two lines and are not joined into one heading.
    for (int level = 1; level <= 6; ++level) {
        QTest::addRow("header %d", level)
            << QByteArray(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":)") + QByteArray::number(level)
                   + R"(}},{"insert":"Second"},{"insert":"\n","attributes":{"header":)" + QByteArray::number(level)
                   + R"(}},{"insert":"body\n"}])"
            << circle << dot;
    }
    QTest::newRow("empty header line")
        << QByteArray(R"([{"insert":"\n","attributes":{"header":2}},{"insert":"x\n"}])") << circle << dot;
    // The list goes one level deeper, changes its kind, goes deeper again, returns two levels at
    // once, and then changes its kind three times at the outer level, ending with the two check
    // list states.
    const QByteArray nested
        = R"([{"insert":"one"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"two"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"three"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"four"},{"insert":"\n","attributes":{"list":"bullet","indent":2}},{"insert":"five"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"six"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"seven"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"eight"},{"insert":"\n","attributes":{"list":"unchecked"}}])";
    // Pairs 3 bullet styles with 4 numbering styles, 12 rows in all. The numbers are cast to the
    // enums in roundTrip(), so a new enum value has to be added to these bounds to be tested.
    for (int bullet = 0; bullet < 3; ++bullet) {
        for (int numbering = 0; numbering < 4; ++numbering)
            QTest::addRow("nested lists %d %d", bullet, numbering) << nested << bullet << numbering;
    }
    // An item without text must survive as an item, and the plain line after it must not be drawn
    // into the list.
    QTest::newRow("empty list item")
        << QByteArray(R"([{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"x\n"}])") << circle << dot;
    // Holds what a code block loses easily: an empty first line, a "<" that needs escaping and
    // leading blanks.
    QTest::newRow("code block")
        << QByteArray(R"([{"insert":"\n","attributes":{"code-block":true}},{"insert":"int a = 1 < 2;"},{"insert":"\n","attributes":{"code-block":true}},{"insert":"  return;"},{"insert":"\n","attributes":{"code-block":true}},{"insert":"after\n"}])")
        << circle << dot;
    QTest::newRow("alignment, direction and indent")
        << QByteArray(R"([{"insert":"c"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"r"},{"insert":"\n","attributes":{"align":"right","indent":1}},{"insert":"j"},{"insert":"\n","attributes":{"align":"justify"}},{"insert":"rtl"},{"insert":"\n","attributes":{"direction":"rtl","indent":3}},{"insert":"both"},{"insert":"\n","attributes":{"direction":"rtl","align":"right"}},{"insert":"h"},{"insert":"\n","attributes":{"header":1,"align":"center"}},{"insert":"li"},{"insert":"\n","attributes":{"list":"bullet","align":"center","direction":"rtl"}}])")
        << circle << dot;
    QTest::newRow("inline formats and links")
        << QByteArray(R"([{"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},{"insert":"s","attributes":{"strike":true}},{"insert":"u","attributes":{"underline":true}},{"insert":"c","attributes":{"code":true}},{"insert":"all","attributes":{"bold":true,"italic":true,"strike":true,"underline":true,"link":"https://example.org/a?b=1&c=2"}},{"insert":" <&> \u0022q\u0022 'a'\n"}])")
        << circle << dot;
    // Sizes are stored as pixel text at 4/3 of the point size: 8pt is 10.666666666666666 and 72pt
    // is 96.0. The text must come back digit for digit; "12" in place of "12.0" would fail.
    QTest::newRow("menu sizes, fonts and colours")
        << QByteArray(R"([{"insert":"8pt","attributes":{"size":"10.666666666666666"}},{"insert":"9pt","attributes":{"size":"12.0"}},{"insert":"72pt","attributes":{"size":"96.0","font":"Source Sans 3"}},{"insert":"c","attributes":{"color":"#336699","background":"rgb(1, 2, 3\u0029"}},{"insert":"\n"}])")
        << circle << dot;
    // The widths are whole numbers because the reader cuts off decimals, so a width with a
    // fraction could not come back unchanged.
    QTest::newRow("images with whole widths")
        << QByteArray(R"([{"insert":"a"},{"insert":{"image":"data:image/png;base64,iVBORw0KGgo="},"attributes":{"width":"300"}},{"insert":"\n"},{"insert":{"image":"data:image/jpeg;base64,/9j/"}},{"insert":"\n"},{"insert":{"image":"data:image/png;base64,AA"},"attributes":{"width":"12","link":"https://example.org/"}},{"insert":"\n"}])")
        << circle << dot;
    QTest::newRow("dividers")
        << QByteArray(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])")
        << circle << dot;
    // Quoted lines, lists, a heading and code follow each other. The row also uses square bullets
    // and letters, so a format other than the default goes through the same trip.
    QTest::newRow("quoted lines and quoted lists")
        << QByteArray(R"([{"insert":"reply\n"},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":"On Monday, Bob wrote:"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"quoted"},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"\n","attributes":{"blockquote":true}},{"insert":"item"},{"insert":"\n","attributes":{"list":"bullet","mail-quote":true}},{"insert":"sub"},{"insert":"\n","attributes":{"list":"ordered","indent":1,"mail-quote":true}},{"insert":"Head"},{"insert":"\n","attributes":{"header":3,"mail-quote":true}},{"insert":"code"},{"insert":"\n","attributes":{"code-block":true,"mail-quote":true}},{"insert":"bold","attributes":{"bold":true}},{"insert":"\n","attributes":{"blockquote":true}}])")
        << int(EmailBulletStyle::square) << int(EmailNumberingStyle::lowerCaseLetterDot);
}

void MailBodyHtmlTest::roundTrip()
{
    QFETCH(QByteArray, operations);
    QFETCH(int, bullet);
    QFETCH(int, numbering);
    using namespace mail_body_html_test;
    // Font and size differ from the standard on purpose: a reader that ignored the wrapper would
    // return Roboto at 16 pixels and fail.
    MailFormat format{QStringLiteral("Noto Sans"), 14, EmailBulletStyle(bullet), EmailNumberingStyle(numbering)};
    const QString html = mailBodyHtml(ops(operations), format);
    // Written, read and written again. The operations and the format must equal the input, and the
    // second HTML must equal the first character for character.
    const MailDocument document = mailHtmlDocument(html);
    QVERIFY2(normal(document.operations) == normal(ops(operations)), qPrintable(html));
    QCOMPARE(document.format, format);
    QCOMPARE(mailBodyHtml(document.operations, document.format), html);
}

// HTML from elsewhere settles after one pass through the reader.
void MailBodyHtmlTest::foreignHtmlIsStableAfterOnePass_data()
{
    QTest::addColumn<QString>("html");
    // Has structures the writer does not produce, such as nested divs and a table, so the first
    // reading changes the shape of the document.
    QTest::newRow("mail client") << QStringLiteral(
        "<html><head><title>t</title></head><body><div dir=\"ltr\">Hi <b>Bob</b>,<br><br>see "
        "<a href=\"https://e.org\">this</a><div><br></div><div>x</div></div><blockquote>quoted "
        "<i>text</i></blockquote><table><tr><td>c1</td><td>c2</td></tr></table></body></html>");
    // Nothing here is closed, and the one closing tag has no opening partner, so the result
    // depends wholly on how the parser repairs it.
    QTest::newRow("unclosed tags") << QStringLiteral("<p>a<b>b<i>c<p>d</u><li>e<ul><li>f<h2>g");
    // The padding of 7em is no multiple of the writer's 3em step, so the first pass has to settle
    // on a level that the second pass reads back.
    QTest::newRow("styles") << QStringLiteral(
        "<p style=\"text-align:center;padding-left:7em\"><span style=\"font-size:13px;font-family:Lora;"
        "color:blue\">s</span></p>");
}

void MailBodyHtmlTest::foreignHtmlIsStableAfterOnePass()
{
    QFETCH(QString, html);
    const MailFormat format = MailFormat::standard();
    // What the first reading yields is left open here; only its stability counts. The HTML written
    // from it must be reproduced exactly after one more reading, or a draft would change each time
    // it is opened and saved.
    const MailDocument first = mailHtmlDocument(html);
    const QString written = mailBodyHtml(first.operations, first.format);
    const MailDocument second = mailHtmlDocument(written);
    QCOMPARE(mailBodyHtml(second.operations, second.format), written);
    Q_UNUSED(format);
}

// Unlike a whole body, pasted content has no closing newline unless that newline carries an
// attribute, because it is put into the middle of existing text.
void MailBodyHtmlTest::paste_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QByteArray>("operations");
    // Bold starts at a font weight of 600; together with the next row this fixes the limit.
    QTest::newRow("weight 600 is bold")
        << QStringLiteral("<span style=\"font-weight:600\">b</span>")
        << QByteArray(R"([{"insert":"b","attributes":{"bold":true}}])");
    // The weight given by the inner style overrules the b element around it, so the text ends up
    // not bold.
    QTest::newRow("weight 599 is normal")
        << QStringLiteral("<b><span style=\"font-weight: 599\">n</span></b>") << QByteArray(R"([{"insert":"n"}])");
    QTest::newRow("colours gone")
        << QStringLiteral("<p style=\"color:red;background-color:blue\"><span style=\"color:#fff;background:url(x)\">c</span></p>")
        << QByteArray(R"([{"insert":"c"}])");
    // An image on the web would be fetched when the mail is shown, so only images that carry their
    // own data are kept.
    QTest::newRow("web images gone, data images kept")
        << QStringLiteral("<p>a<img src=\"https://tracker.example/p.gif\"><img src=\"data:image/png;base64,AA\"></p>")
        << QByteArray(R"([{"insert":"a"},{"insert":{"image":"data:image/png;base64,AA"}}])");
    // The text inside the textarea goes too, not just the element around it.
    QTest::newRow("scripts and forms gone")
        << QStringLiteral("<div>x<script>alert(1)</script><input value=v><textarea>t</textarea></div>")
        << QByteArray(R"([{"insert":"x"}])");
    QTest::newRow("rule becomes a divider line")
        << QStringLiteral("<p>a</p><hr><p>b</p>")
        << QByteArray(R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb"}])");
    // Clipboard HTML may come with a header and surrounding content. Only what lies between the
    // two markers is taken, so neither "Version:0.9" nor "out" appears.
    QTest::newRow("fragment markers")
        << QStringLiteral("Version:0.9\r\n<html><body><p>out</p><!--StartFragment--><i>in</i><!--EndFragment--></body></html>")
        << QByteArray(R"([{"insert":"in","attributes":{"italic":true}}])");
    // With the end marker before the start marker there is no fragment to take. Reading then
    // begins at the first tag, which leaves out "junk".
    QTest::newRow("markers in the wrong order use the first tag")
        << QStringLiteral("junk<!--EndFragment--><p>x</p><!--StartFragment-->") << QByteArray(R"([{"insert":"x"}])");
    // The font set on the outer div reaches both the span and the paragraph, while the colour is
    // dropped. The paragraph still begins a line of its own.
    QTest::newRow("inherited fonts reach the paragraph")
        << QStringLiteral("<div style=\"font-family:Lora;color:red\"><span>t</span><p>p</p></div>")
        << QByteArray(R"([{"insert":"t","attributes":{"font":"Lora"}},{"insert":"\n"},{"insert":"p","attributes":{"font":"Lora"}}])");
    // The last newline holds the list attribute, so dropping it as for plain text would turn the
    // item into plain text.
    QTest::newRow("list keeps its block attributes at the end")
        << QStringLiteral("<ul><li>a</li></ul>")
        << QByteArray(R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}}])");
    QTest::newRow("nothing") << QStringLiteral("<div> \n </div>") << QByteArray("[]");
}

void MailBodyHtmlTest::paste()
{
    QFETCH(QString, html);
    QFETCH(QByteArray, operations);
    QCOMPARE(mail_body_html_test::normal(mailPastedBody(html)),
             mail_body_html_test::normal(mail_body_html_test::ops(operations)));
}

// Deep nesting and thousands of unclosed formatting elements: no stack
// overflow, and time stays bounded.
void MailBodyHtmlTest::hostileHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("100,000 nested divs") << QStringLiteral("<div>").repeated(100000) + QStringLiteral("x");
    QTest::newRow("100,000 nested spans") << QStringLiteral("<span>").repeated(100000) + QStringLiteral("x");
    // The tags are never closed, so 5,000 elements pile up. Font sizes run from 0 to 96 pixels in
    // turn, which keeps neighbouring runs from having equal attributes and merging.
    QString unclosed;
    for (int i = 0; i < 5000; ++i)
        unclosed += QStringLiteral("<b style=\"font-size:%1px\">w ").arg(i % 97);
    QTest::newRow("thousands of unclosed styled bold") << unclosed;
    // Three elements are opened in each of 20,000 rounds, so 60,000 are open when the text "x" is
    // reached.
    QTest::newRow("nested quotes and lists")
        << (QStringLiteral("<blockquote data-mail-quote><ul><li>").repeated(20000) + QStringLiteral("x"));
}

void MailBodyHtmlTest::hostileHtml()
{
    QFETCH(QString, html);
    QElapsedTimer timer;
    // The clock covers all the work below: both ways of reading, pasting, writing and reading
    // again. A slowdown in any one of them can make the test fail.
    timer.start();
    const MailDocument document = mailHtmlDocument(html);
    QVERIFY(!document.operations.isEmpty());
    QVERIFY(mail_body_html_test::sameAsDelta(html, document));
    // The pasted result is not compared with anything; the call has to come back, and within the
    // time limit.
    const QJsonArray pasted = mailPastedBody(html);
    // The written body of what was read reads again.
    QVERIFY(!mailHtmlDocument(mailBodyHtml(document.operations, document.format)).operations.isEmpty());
    Q_UNUSED(pasted);
    QVERIFY2(timer.elapsed() < test::scaledTimeout(30000), qPrintable(QString::number(timer.elapsed())));
}


// A mail past a limit is cut where the limit is passed, shows the cut, and
// keeps the rest; at the limit nothing is cut.
void MailBodyHtmlTest::boundedMail_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("nestingMark");
    // The shown image's source length, or -1 for no image.
    QTest::addColumn<qsizetype>("imageSource");
    // Puts one word before, one inside and one after the nested divs, so the test can check that a
    // cut loses none of them and keeps their order.
    const auto nested = [](int depth) {
        return QStringLiteral("<p>before</p>") + QStringLiteral("<div>").repeated(depth) + QStringLiteral("deep")
               + QStringLiteral("</div>").repeated(depth) + QStringLiteral("<p>after</p>");
    };
    // This row and the next differ by a single div, which fixes the limit as inclusive: maxNesting
    // levels are still read without a mark.
    QTest::newRow("nesting at the limit") << nested(MailHtmlTree::maxNesting) << false << qsizetype(-1);
    QTest::newRow("nesting past the limit") << nested(MailHtmlTree::maxNesting + 1) << true << qsizetype(-1);
    QTest::newRow("100,000 nested elements") << nested(100000) << true << qsizetype(-1);
    const QString head = QStringLiteral("data:image/png;base64,");
    // The length is that of the complete source. The 22 characters of the head count towards it,
    // and only the remainder is filled with "A".
    const auto image = [&head](qsizetype length, const QString& quote) {
        return QStringLiteral("<p>before</p><p>deep<img src=") + quote + head
               + QString(length - head.size(), QLatin1Char('A')) + quote + QStringLiteral("></p><p>after</p>");
    };
    QTest::newRow("image at the limit") << image(mailInlineImageLimit, "\"") << false << mailInlineImageLimit;
    // One character too many cuts the source back to its bare head. The image stays in the
    // document, but without data.
    QTest::newRow("image past the limit") << image(mailInlineImageLimit + 1, "\"") << false << head.size();
    // This row and the next two repeat the cut with other ways of writing the attribute, since
    // finding the end of the value depends on its quotes.
    QTest::newRow("image past the limit, single quotes") << image(mailInlineImageLimit + 4, "'") << false << head.size();
    QTest::newRow("image past the limit, unquoted") << image(mailInlineImageLimit + 4, "") << false << head.size();
    QString broken = image(mailInlineImageLimit + 4, "\"");
    // Puts the line break ten characters into the data, so that measuring and cutting must not
    // stop at it.
    broken.insert(broken.indexOf(head) + head.size() + 10, QStringLiteral("\r\n"));
    QTest::newRow("image past the limit, with a line break") << broken << false << head.size();
}

void MailBodyHtmlTest::boundedMail()
{
    QFETCH(QString, html);
    QFETCH(bool, nestingMark);
    QFETCH(qsizetype, imageSource);
    const MailDocument document = mailHtmlDocument(html);
    QVERIFY(mail_body_html_test::sameAsDelta(html, document));
    const QString text = mailBodyText(document.operations);
    // The mark is stored as UTF-8 bytes with a length, so it is converted before it can be
    // searched for in the text.
    const QString mark = QString::fromUtf8(mailNestingCutMark.data(), qsizetype(mailNestingCutMark.size()));
    // Tests both directions: the mark must appear after a cut and must be missing if nothing was
    // cut.
    QCOMPARE(text.contains(mark), nestingMark);
    // What lies before, inside and after the cut stays, in order.
    const qsizetype before = text.indexOf(QStringLiteral("before"));
    const qsizetype deep = text.indexOf(QStringLiteral("deep"));
    const qsizetype after = text.indexOf(QStringLiteral("after"));
    // An index of -1 for a missing word would break the chain of comparisons, so this also proves
    // that all three words were found.
    QVERIFY2(before >= 0 && before < deep && deep < after, qPrintable(text.left(200)));
    if (nestingMark)
        QVERIFY(text.indexOf(mark) > before && text.indexOf(mark) < deep);
    QList<QString> sources;
    // Gathers the image sources from the operations. Text inserts are plain strings and dividers
    // are objects without an image key, so both are passed over.
    for (const QJsonValue& op : document.operations) {
        const QJsonValue insert = op.toObject().value(QLatin1String("insert"));
        if (insert.isObject() && insert.toObject().contains(QLatin1String("image")))
            sources.append(insert.toObject().value(QLatin1String("image")).toString());
    }
    // An image past the limit must still count as one image; losing it altogether would fail here.
    QCOMPARE(sources.size(), imageSource < 0 ? 0 : 1);
    if (imageSource >= 0) {
        QCOMPARE(sources.first().size(), imageSource);
        QVERIFY(sources.first().startsWith(QLatin1String("data:image/png;base64,")));
    }
}

// The start of a long body: whole lines only, each as the whole body reads
// it, wherever the cut falls; none for a short body or one without a whole
// line before the cut.
void MailBodyHtmlTest::headReadsAsTheWhole_data()
{
    // The size column is the number of characters of HTML that may be used for the head. An empty
    // start means that no head is expected.
    QTest::addColumn<QString>("html");
    QTest::addColumn<qsizetype>("size");
    // The shortest text the head shows from its start, or "" for no head.
    QTest::addColumn<QString>("start");
    const QString& wrapper = mail_body_html_test::wrapperStart;
    QString paragraphs;
    // Fills up to at least 20,000 characters, so the cut at 5,000 falls well inside.
    for (int i = 1; paragraphs.size() < 20000; ++i)
        paragraphs += QStringLiteral("<p>Paragraph %1 with <b>bold</b> and <a href=\"https://example.org\">a link</a>.</p>").arg(i);
    // The blank after the 1 keeps "Paragraph 10" and its followers from matching.
    QTest::newRow("paragraphs") << wrapper + paragraphs + "</div>" << qsizetype(5000) << QStringLiteral("Paragraph 1 ");
    // Every cut between 4,000 and 4,100 characters of a mixed body: inside
    // tags, attributes, texts, entities, lists, quotes and line breaks.
    QString mixed = wrapper;
    for (int i = 1; mixed.size() < 12000; ++i) {
        // The comment holds complete tags and the title holds a bare "<". A search for the cut
        // that only looks for angle brackets would be misled by both.
        mixed += QStringLiteral("<p style=\"text-align:center\">Line %1 &amp; more<br>second part</p>"
                                "<ol><li>one</li><li>two <i>it</i></li></ol>"
                                "<blockquote>quoted %1<ul><li>item</li></ul></blockquote>"
                                "<!-- a comment with <p>tags</p> -->"
                                "<p><img src=\"data:image/png;base64,AAAA\" title=\"a<b\"> after</p><hr>")
                     .arg(i);
    }
    mixed += "</div>";
    // Steps of 7 from 4,000 to 4,098 give 15 cuts, which fall on different places within the
    // repeated block.
    for (qsizetype size = 4000; size < 4100; size += 7)
        QTest::newRow(qPrintable(QStringLiteral("mixed, cut at %1").arg(size))) << mixed << size
                                                                                 << QStringLiteral("Line 1 & more");
    // The 3,000 opening divs take 15,000 characters, so a cut at 8,000 falls among them and only
    // the line "first" is complete.
    QTest::newRow("a long nested start") << QStringLiteral("<p>first</p>") + QStringLiteral("<div>").repeated(3000)
                                                 + QStringLiteral("deep") + QStringLiteral("</div>").repeated(3000)
                                         << qsizetype(8000) << QStringLiteral("first");
    // The body is shorter than the cut, so reading all of it costs no more and no head is given.
    QTest::newRow("short body") << wrapper + "<p>short</p></div>" << qsizetype(5000) << QString();
    // The only line begins before the cut and ends after it. A head would have to show part of a
    // line, so there is none.
    QTest::newRow("one line over the cut") << wrapper + "<p>" + QString(9000, QLatin1Char('x')) + "</p></div>"
                                           << qsizetype(5000) << QString();
    QTest::newRow("no tag before the cut") << QString(9000, QLatin1Char('x')) + "<p>y</p>" << qsizetype(5000)
                                           << QString();
}

void MailBodyHtmlTest::headReadsAsTheWhole()
{
    QFETCH(QString, html);
    QFETCH(qsizetype, size);
    QFETCH(QString, start);
    const std::optional<MailDeltaDocument> head = mailHtmlDeltaHead(html, size);
    // The row's start text doubles as the answer to whether there is a head at all.
    QCOMPARE(head.has_value(), !start.isEmpty());
    if (!head)
        return;
    const MailDeltaDocument whole = mailHtmlDeltaDocument(html);
    const qsizetype length = head->operations.length();
    // The head must have content and yet be truly shorter than the whole; returning the entire
    // body would not count as a head.
    QVERIFY(length > 0 && length < whole.operations.length());
    QVERIFY(mailBodyText(head->operations).startsWith(start));
    // The last operation ends in a newline, so the last line of the head is complete, with the
    // attributes that its newline carries.
    QVERIFY(head->operations.ops().constLast().text.endsWith(QLatin1Char('\n')));
    MailDelta wholeStart = whole.operations;
    // Removes everything from the head's length onwards. The count given is the full length, more
    // than is left, so the removal reaches the end.
    wholeStart.splice(length, wholeStart.length(), MailDelta());
    // Compares the head with the same stretch of the whole body, attributes included. A head that
    // read its last line differently from the full body would fail here.
    QCOMPARE(head->operations.toJson(), wholeStart.toJson());
    // The head must report the same font, size and list styles as the whole body, or the look
    // would change once the rest has been read.
    QVERIFY(head->format == whole.format);
}

// The moc file included next belongs to the Q_OBJECT class defined in this .cpp, so it has to
// follow the class.
MERVANTA_TEST_GUILESS_MAIN(MailBodyHtmlTest)
#include "tst_mail_body_html.moc"

#include "tests/support/host/editor_body.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <optional>

// Replying and writing lists between two users, each in the real root view
// and services on a display of their own, against the local core: Ann
// mails Ben a note that ends in a bulleted list (the mail helper acting in
// her profile); Ben opens it, presses Reply and types "Thanks", which
// lands above the quote, and sends; Ann's mail starts with a plain
// "Thanks" paragraph followed by the quote. Then Ann, in a 1280 × 800
// window, writes a two-item list ended by Enter on the empty third item, a
// word after it made bold with the toolbar's Bold (brought into view with
// the toolbar's arrow, as a user would), and Ben reads the list of two, the
// plain paragraph and the bold word. With MERVANTA_SHOTS_DIR set, the
// composer at 1280 × 800 and at 480 × 800 is kept there as
// 70-composer-1280x800.png and 70-composer-480x800.png.

namespace {

const QString kNoteSubject = QStringLiteral("Market list");
const QString kListSubject = QStringLiteral("Orchard plans");

QJsonArray bodyOfItem(const SeenItem& item)
{
    return item.properties.value(QStringLiteral("editorState.body")).toArray();
}

// The lines of a body: each line's text and the attributes of its end.
struct Line {
    QString text;
    QJsonObject attributes;
};

QList<Line> linesOf(const QJsonArray& body)
{
    QList<Line> lines;
    QString text;
    for (const QJsonValue& op : body) {
        const QJsonValue insert = op[QStringLiteral("insert")];
        if (!insert.isString()) {
            text += QChar(0xfffc);
            continue;
        }
        const QStringList parts = insert.toString().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            text += parts[i];
            if (i + 1 < parts.size()) {
                lines.append({text, op[QStringLiteral("attributes")].toObject()});
                text.clear();
            }
        }
    }
    return lines;
}

bool quoted(const Line& line)
{
    return line.attributes.contains(QLatin1String("blockquote")) || line.attributes.contains(QLatin1String("mail-quote"));
}

// A reply as the user meant it: the first line is the typed text, plain,
// and the quoted list follows somewhere below it.
bool repliedAbove(const QJsonArray& body)
{
    const QList<Line> lines = linesOf(body);
    if (lines.isEmpty() || lines.first().text != QLatin1String("Thanks") || !lines.first().attributes.isEmpty())
        return false;
    const auto quotedItem = [](const Line& line) {
        return quoted(line) && line.attributes.value(QLatin1String("list")).toString() == QLatin1String("bullet");
    };
    return std::count_if(lines.begin() + 1, lines.end(), quotedItem) == 2
           && std::none_of(lines.begin() + 1, lines.end(),
                           [](const Line& line) { return line.text.contains(QLatin1String("Thanks")); });
}

// Two bullets, then "Cheers" on a plain line of its own, bold.
bool listThenBoldWord(const QJsonArray& body)
{
    const QList<Line> lines = linesOf(body);
    const bool plainAfter = std::any_of(lines.begin(), lines.end(), [](const Line& line) {
        return line.text == QLatin1String("Cheers") && line.attributes.isEmpty();
    });
    return bulletLines(body) == QStringList{"Apples", "Pears"} && plainAfter && hasBoldWord(body, QStringLiteral("Cheers"));
}

} // namespace

class TestHostMailReplyE2e : public TwoUserTest {
    Q_OBJECT

    // Opens the Inbox row with `subject` once it came: the reading pane
    // shows a body view.
    static bool openRow(const Window& window, WindowItems& items, const QString& subject)
    {
        const auto rowOf = [&](const SeenItems& seen) -> std::optional<SeenItem> {
            const auto at = std::find_if(seen.begin(), seen.end(), [&](const SeenItem& s) { return s.text() == subject; });
            return at == seen.end() ? std::nullopt : std::optional<SeenItem>(*at);
        };
        const std::optional<SeenItems> rows = items.waitFor(
            QStringLiteral("mailRowSubject"), {}, [&](const SeenItems& seen) { return rowOf(seen).has_value(); }, 60000);
        if (!rows)
            return false;
        const std::optional<SeenItems> still = items.waitStill(QStringLiteral("mailRowSubject"), {},
                                                               [&](const SeenItems& seen) { return rowOf(seen).has_value(); });
        if (!still)
            return false;
        const SeenItem row = *rowOf(*still);
        return items.actUntil([&] { return window.click(row.center()); }, QStringLiteral("mailReaderSubject"), {},
                              [&](const SeenItems& seen) { return seen.size() == 1 && seen[0].text() == subject; }, 3);
    }

    // Resizes the window as a user drags its corner (there is no window
    // manager: xdotool asks the server directly) and waits for the page
    // to take the size.
    static bool resize(const Window& window, WindowItems& items, int width, int height)
    {
        if (!window.tool({"windowmove", "--sync", window.id, "0", "0"})
            || !window.tool({"windowsize", "--sync", window.id, QString::number(width), QString::number(height)}))
            return false;
        return items.waitStill(QStringLiteral("mailToolbarScroller")).has_value();
    }

    // The toolbar's button `name` brought into the strip's shown part with
    // the arrow at the strip's cut end, as a user would press it: the part
    // of it that shows, to be pressed there.
    static std::optional<SeenItem> toolbarButton(const Window& window, WindowItems& items, const QString& name)
    {
        for (int press = 0; press < 10; ++press) {
            const std::optional<SeenItems> strip = items.waitStill(QStringLiteral("mailToolbarScroller"));
            const std::optional<SeenItems> button = items.waitStill(name);
            if (!strip || !button || strip->size() != 1 || button->size() != 1)
                return std::nullopt;
            const QRectF shown = strip->first().rect;
            const QRectF place = button->first().rect;
            const SeenItems starts = items.find(QStringLiteral("mailToolbarScrollStart"));
            const SeenItems ends = items.find(QStringLiteral("mailToolbarScrollEnd"));
            const qreal left = starts.isEmpty() ? shown.left() : starts.first().rect.right();
            const qreal right = ends.isEmpty() ? shown.right() : ends.first().rect.left();
            // Shown enough to be pressed: most of it between the arrows;
            // its shown part is where it is pressed.
            const QRectF visible = place.intersected(QRectF(left, place.top(), right - left, place.height()));
            if (visible.width() >= std::min<qreal>(place.width(), 32)) {
                SeenItem shownPart = button->first();
                shownPart.rect = visible;
                return shownPart;
            }
            const SeenItems& arrow = place.center().x() > right ? ends : starts;
            if (arrow.isEmpty() || !window.click(arrow.first().center())) {
                qWarning("%s at %g..%g, shown %g..%g, no arrow to press", qPrintable(name), place.left(), place.right(),
                         left, right);
                return std::nullopt;
            }
        }
        qWarning("%s still out of sight after ten presses", qPrintable(name));
        return std::nullopt;
    }

    // The formatting controls whose place the toolbar decides: each is in
    // the strip, and each can be brought into its shown part.
    static bool everyControlReachable(const Window& window, WindowItems& items)
    {
        for (const char* name : {"boldButton", "italicButton", "underlineButton", "clearButton", "alignLeftButton",
                                 "alignCenterButton", "alignRightButton", "alignJustifyButton", "headingButton",
                                 "orderedButton", "bulletButton", "quoteButton", "linkButton", "fontButton",
                                 "sizeButton"}) {
            if (!toolbarButton(window, items, QString::fromLatin1(name))) {
                qWarning("%s cannot be brought into view", name);
                return false;
            }
        }
        return true;
    }

    void keepShot(const Window& window, WindowItems& items, const QString& name)
    {
        // The pointer rests on the editor: no tooltip in the picture.
        const std::optional<SeenItems> editor = items.waitStill(QStringLiteral("mailEditorText"));
        if (editor && editor->size() == 1)
            QVERIFY(window.tool({"mousemove", "--window", window.id,
                                 QString::number(editor->first().center().x()),
                                 QString::number(editor->first().center().y())}));
        const QString folder = qEnvironmentVariable("MERVANTA_SHOTS_DIR");
        const QImage image = window.settledGrab(shot(name), 5000);
        if (!folder.isEmpty() && !image.isNull())
            QVERIFY(image.save(QDir(folder).filePath(QStringLiteral("70-") + name + QStringLiteral(".png"))));
    }

private slots:
    void replyAboveTheQuoteAndAListEndedByEnter()
    {
        const QProcessEnvironment base = inEnglish(root.environment(QStringLiteral("xcb")));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        WindowItems annItems(annApp);
        WindowItems benItems(benApp);
        QVERIFY(annItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));
        QVERIFY(benItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));

        // Ann's note to Ben, ending in a bulleted list.
        const QString note = QStringLiteral("<p>For Saturday:</p><ul><li>Apples</li><li>Pears</li></ul>");
        QVERIFY(users.runHelper(QStringLiteral(MERVANTA_MAIL_ACTIONS), "ann",
                                {QStringLiteral("html"), users.uids[0], users.uids[1], kNoteSubject, note}));

        // Ben: Reply, "Thanks" typed at once, sent.
        QVERIFY(openRow(ben, benItems, kNoteSubject));
        const std::optional<SeenItems> reply = benItems.waitStill(QStringLiteral("mailReply"));
        QVERIFY(reply && reply->size() == 1);
        QVERIFY(benItems.actUntil([&] { return ben.click(reply->first().center()); }, QStringLiteral("mailEditorText"),
                                  {QStringLiteral("activeFocus")},
                                  [](const SeenItems& seen) {
                                      return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                                  },
                                  3));
        QVERIFY(ben.type(QStringLiteral("Thanks")));
        const QStringList& bodyProperty = kEditorBody;
        QVERIFY2(benItems.waitFor(QStringLiteral("mailComposerEditor"), bodyProperty,
                                  [](const SeenItems& seen) { return seen.size() == 1 && repliedAbove(bodyOfItem(seen[0])); }),
                 qPrintable(QJsonDocument(bodyOfItem(benItems.find(QStringLiteral("mailComposerEditor"), bodyProperty).value(0)))
                                .toJson(QJsonDocument::Compact)));
        const std::optional<SeenItems> send = benItems.waitStill(QStringLiteral("mailSendButton"));
        QVERIFY(send && send->size() == 1);
        QVERIFY(ben.click(send->first().center()));
        QVERIFY(benItems.waitFor(QStringLiteral("mailNoticeText"), {}, [](const SeenItems& seen) {
            return seen.size() == 1 && seen[0].text() == QLatin1String("Email sent");
        }));

        // Ann reads "Thanks" first, plain, then the quote.
        QVERIFY(openRow(ann, annItems, kNoteSubject));
        const std::optional<SeenItems> replied =
            annItems.waitFor(QStringLiteral("mailRichBodyView"), bodyProperty, [](const SeenItems& seen) {
                return std::any_of(seen.begin(), seen.end(), [](const SeenItem& view) { return repliedAbove(bodyOfItem(view)); });
            });
        QVERIFY2(replied, qPrintable(QJsonDocument(bodyOfItem(annItems.find(QStringLiteral("mailRichBodyView"), bodyProperty).value(0)))
                                         .toJson(QJsonDocument::Compact)));

        // Ann, at 1280 × 800: a new mail to Ben.
        const std::optional<SeenItems> newMail = annItems.waitStill(QStringLiteral("newMailButton"));
        QVERIFY(newMail);
        QVERIFY(annItems.actUntil([&] { return ann.click(newMail->first().center()); }, QStringLiteral("mailRecipientInput"),
                                  {QStringLiteral("activeFocus")},
                                  [](const SeenItems& seen) {
                                      return std::any_of(seen.begin(), seen.end(), [](const SeenItem& input) {
                                          return input.properties["activeFocus"].toBool();
                                      });
                                  },
                                  3));
        QVERIFY(resize(ann, annItems, 1280, 800));
        QVERIFY(ann.type(QStringLiteral("e2e_ben")));
        QVERIFY(annItems.waitFor(QStringLiteral("mailSuggestion"), {}, [](const SeenItems& seen) { return !seen.isEmpty(); }));
        QVERIFY(annItems.actUntil([&] { return ann.key(QStringLiteral("Return")); }, QStringLiteral("mailRecipientChip"),
                                  {}, itemCount(1), 3));
        const std::optional<SeenItems> subject = annItems.waitStill(QStringLiteral("mailSubjectField"));
        QVERIFY(subject);
        QVERIFY(ann.click(subject->first().center()));
        QVERIFY(ann.type(kListSubject));
        QVERIFY(everyControlReachable(ann, annItems));

        // The list: two items, Enter twice, then a plain paragraph.
        const std::optional<SeenItems> editor = annItems.waitStill(QStringLiteral("mailEditorText"));
        QVERIFY(editor && editor->size() == 1);
        QVERIFY(annItems.actUntil([&] { return ann.click(editor->first().center()); }, QStringLiteral("mailEditorText"),
                                  {QStringLiteral("activeFocus")},
                                  [](const SeenItems& seen) {
                                      return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                                  },
                                  3));
        const std::optional<SeenItem> bullet = toolbarButton(ann, annItems, QStringLiteral("bulletButton"));
        QVERIFY(bullet);
        QVERIFY(ann.click(bullet->center()));
        QVERIFY(ann.type(QStringLiteral("Apples")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.type(QStringLiteral("Pears")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.type(QStringLiteral("Cheers")));
        QVERIFY2(annItems.waitFor(QStringLiteral("mailComposerEditor"), bodyProperty,
                                  [](const SeenItems& seen) {
                                      if (seen.size() != 1)
                                          return false;
                                      const QJsonArray body = bodyOfItem(seen[0]);
                                      const QList<Line> lines = linesOf(body);
                                      return bulletLines(body) == QStringList{"Apples", "Pears"}
                                             && std::any_of(lines.begin(), lines.end(), [](const Line& line) {
                                                    return line.text == QLatin1String("Cheers") && line.attributes.isEmpty();
                                                });
                                  }),
                 qPrintable(QJsonDocument(bodyOfItem(annItems.find(QStringLiteral("mailComposerEditor"), bodyProperty).value(0)))
                                .toJson(QJsonDocument::Compact)));

        // "Cheers" selected and made bold with the toolbar's Bold.
        QVERIFY(ann.key(QStringLiteral("shift+Home")));
        const std::optional<SeenItem> bold = toolbarButton(ann, annItems, QStringLiteral("boldButton"));
        QVERIFY(bold);
        QVERIFY(ann.click(bold->center()));
        QVERIFY(annItems.waitFor(QStringLiteral("mailComposerEditor"), bodyProperty, [](const SeenItems& seen) {
            return seen.size() == 1 && listThenBoldWord(bodyOfItem(seen[0]));
        }));
        keepShot(ann, annItems, QStringLiteral("composer-1280x800"));

        // The composer in a narrow window, every control still in reach.
        QVERIFY(resize(ann, annItems, 480, 800));
        QVERIFY(everyControlReachable(ann, annItems));
        const std::optional<SeenItem> back = toolbarButton(ann, annItems, QStringLiteral("emojiButton"));
        QVERIFY(back);
        keepShot(ann, annItems, QStringLiteral("composer-480x800"));
        QVERIFY(resize(ann, annItems, 1280, 800));

        const std::optional<SeenItems> sendList = annItems.waitStill(QStringLiteral("mailSendButton"));
        QVERIFY(sendList && sendList->size() == 1);
        QVERIFY(ann.click(sendList->first().center()));
        QVERIFY(annItems.waitFor(QStringLiteral("mailNoticeText"), {}, [](const SeenItems& seen) {
            return seen.size() == 1 && seen[0].text() == QLatin1String("Email sent");
        }));

        // Ben reads the list of two, the plain line and the bold word.
        QVERIFY(openRow(ben, benItems, kListSubject));
        QVERIFY2(benItems.waitFor(QStringLiteral("mailRichBodyView"), bodyProperty, [](const SeenItems& seen) {
            return std::any_of(seen.begin(), seen.end(), [](const SeenItem& view) { return listThenBoldWord(bodyOfItem(view)); });
        }),
                 qPrintable(QJsonDocument(bodyOfItem(benItems.find(QStringLiteral("mailRichBodyView"), bodyProperty).value(0)))
                                .toJson(QJsonDocument::Compact)));

        for (HostProcess* app : {&annApp, &benApp})
            QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailReplyE2e)
#include "tst_host_mail_reply_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"

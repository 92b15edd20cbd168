#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <optional>

// A mail written in a pop-out window, between two users each in the real
// root view and services on a display of their own, against the local
// core: Ann starts a new mail to Ben on the mail page and pops it out; a
// second top-level window titled "New mail" appears; what she types there
// shows in the mail page's composer and what she types in the page shows
// in the window; she sends from the window, which closes, and Ben's Inbox
// shows the mail. A second pop-out, closed from its title bar while the
// page shows the same draft, leaves the draft open in the page.
// Both run the window program (MERVANTA_EXECUTABLE), which makes pop-out
// windows as the program does, goes to "/mail" when asked and tells where
// the items of its windows stand; the pointer and the keyboard are
// xdotool's, the words on screen tesseract's, and the title bar's close
// is a small X client's (MERVANTA_X_CLOSE), as the displays run no window
// manager.

namespace {

const QString kSubject = QStringLiteral("Ferry times");

// The text of an editor's delta operations.
QString textOf(const SeenItems& seen)
{
    if (seen.size() != 1)
        return {};
    QString text;
    for (const QJsonValue& op : seen[0].properties.value(QStringLiteral("editorState.body")).toArray())
        text += op[QStringLiteral("insert")].toString();
    return text;
}

AcceptItems textHas(const QString& words)
{
    return [words](const SeenItems& seen) { return textOf(seen).contains(words); };
}

} // namespace

class TestHostPopoutWindowE2e : public TwoUserTest {
    Q_OBJECT

    // Clicks the item and waits until it has the keyboard focus.
    static bool focusItem(const Window& window, WindowItems& items, const QString& name)
    {
        const std::optional<SeenItems> item = items.waitStill(name);
        return item && items.actUntil([&] { return window.click(item->first().center()); }, name,
                                      {QStringLiteral("activeFocus")}, [](const SeenItems& seen) {
                                          return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                                      },
                                      3);
    }

    // "New mail" in the page: the composer in the pane, its To field focused.
    static bool newMail(const Window& window, WindowItems& items)
    {
        const std::optional<SeenItems> button = items.waitStill(QStringLiteral("newMailButton"));
        return button && items.actUntil([&] { return window.click(button->first().center()); },
                                        QStringLiteral("mailRecipientInput"), {QStringLiteral("activeFocus")},
                                        [](const SeenItems& seen) {
                                            return std::any_of(seen.begin(), seen.end(), [](const SeenItem& input) {
                                                return input.properties["activeFocus"].toBool();
                                            });
                                        },
                                        3);
    }

    // Pops the pane's mail out: the window titled "New mail" appears, is
    // found on the display, and is moved beside the page's composer (as a
    // user drags a window aside), at its smallest size.
    bool popOut(const Window& main, WindowItems& items, WindowItems& popoutItems, Window& popout)
    {
        const std::optional<SeenItems> button = items.waitStill(QStringLiteral("mailPopOutButton"));
        if (!button || !main.click(button->first().center()))
            return false;
        if (!popoutItems.waitStill(QStringLiteral("mailComposeWindowComposer"), {QStringLiteral("text")},
                                   [](const SeenItems& seen) {
                                       return seen.size() == 1
                                              && seen[0].properties["title"].toString() == QLatin1String("New mail");
                                   }))
            return false;
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt)
            found = popout.find(QStringLiteral("^New mail$"));
        return found && popout.tool({"windowsize", "--sync", popout.id, "560", "480"})
               && popout.tool({"windowmove", "--sync", popout.id, "0", "300"});
    }

    // Whether the display shows no window named `title` (within 20 s).
    static bool gone(const Window& window, const QString& title)
    {
        return eventually(
            [&] {
                QProcess search;
                search.setProcessEnvironment(window.env);
                search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", title});
                return search.waitForFinished(10000) && search.readAllStandardOutput().trimmed().isEmpty();
            },
            scaledWait(20000));
    }

    bool closeFromTitleBar(const Window& popout)
    {
        QProcess close;
        close.setProcessEnvironment(popout.env);
        close.start(QStringLiteral(MERVANTA_X_CLOSE), {popout.id});
        return close.waitForFinished(10000) && close.exitCode() == 0;
    }

private slots:
    void writtenAndSentFromAPopOut()
    {
        const QProcessEnvironment base = inEnglish(root.environment(QStringLiteral("xcb")));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        Q_UNUSED(ben);
        WindowItems annItems(annApp);
        WindowItems popoutItems(annApp, QStringLiteral("popout"));
        WindowItems benItems(benApp);
        QVERIFY(annItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));
        QVERIFY(benItems.goTo(QStringLiteral("/mail"), QStringLiteral("folderRow_Inbox")));

        // A new mail to Ben, popped out.
        QVERIFY(newMail(ann, annItems));
        QVERIFY(ann.type(QStringLiteral("e2e_ben")));
        QVERIFY(annItems.waitFor(QStringLiteral("mailSuggestion"), {},
                                 [](const SeenItems& seen) { return !seen.isEmpty(); }));
        QVERIFY(annItems.actUntil([&] { return ann.key(QStringLiteral("Return")); },
                                  QStringLiteral("mailRecipientChip"), {}, itemCount(1), 3));
        Window popout{users.annEnv, {}};
        QVERIFY2(popOut(ann, annItems, popoutItems, popout), annApp.output().right(4000).constData());
        // The window has the chip, and takes a subject and a line of text.
        QVERIFY(popoutItems.waitFor(QStringLiteral("mailRecipientChip"), {}, itemCount(1)));
        QVERIFY(focusItem(popout, popoutItems, QStringLiteral("mailSubjectField")));
        QVERIFY(popout.type(kSubject));
        QVERIFY(focusItem(popout, popoutItems, QStringLiteral("mailEditorText")));
        QVERIFY(popout.type(QStringLiteral("Typed in the window")));

        // The page's composer shows it (the pane is beside the window).
        const QString paneEditor = QStringLiteral("mailComposerEditor");
        const QStringList body{QStringLiteral("editorState.body")};
        QVERIFY(annItems.waitFor(paneEditor, body, textHas(QStringLiteral("Typed in the window"))));
        QVERIFY(annItems.waitFor(QStringLiteral("mailSubjectField"), {}, [](const SeenItems& seen) {
            return seen.size() == 1 && seen[0].text() == kSubject;
        }));
        const std::optional<SeenItems> paneText = annItems.waitStill(QStringLiteral("mailEditorText"));
        QVERIFY(paneText);
        QStringList read;
        QVERIFY2(readsOnScreen(ann, QStringLiteral("pane-typed"), paneText->first().rect.toAlignedRect(),
                               {"Typed", "window"}, read),
                 qPrintable(read.join(' ')));

        // Typed in the page: the window shows it.
        QVERIFY(ann.find());
        QVERIFY(focusItem(ann, annItems, QStringLiteral("mailEditorText")));
        QVERIFY(ann.key(QStringLiteral("ctrl+End")));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QVERIFY(ann.type(QStringLiteral("Added in the pane")));
        QVERIFY(popoutItems.waitFor(paneEditor, body, textHas(QStringLiteral("Added in the pane"))));
        const std::optional<SeenItems> windowText = popoutItems.waitStill(QStringLiteral("mailEditorText"));
        QVERIFY(windowText);
        QVERIFY2(readsOnScreen(popout, QStringLiteral("window-added"), windowText->first().rect.toAlignedRect(),
                               {"Added", "pane"}, read),
                 qPrintable(read.join(' ')));

        // Sent from the window: it closes, and Ben's Inbox has the mail.
        QVERIFY(popout.find(QStringLiteral("^") + kSubject + QStringLiteral("$")));
        const std::optional<SeenItems> send = popoutItems.waitStill(QStringLiteral("mailSendButton"));
        QVERIFY(send);
        QVERIFY(popout.click(send->first().center()));
        QVERIFY2(gone(popout, kSubject), annApp.output().right(4000).constData());
        QVERIFY(popoutItems.waitFor(QStringLiteral("mailComposeWindowComposer"), {}, itemCount(0)));
        QVERIFY2(benItems.waitFor(QStringLiteral("mailRowSubject"), {}, [](const SeenItems& seen) {
            return std::any_of(seen.begin(), seen.end(), [](const SeenItem& s) { return s.text() == kSubject; });
        }, 60000), benApp.output().right(4000).constData());

        // Another mail, popped out and closed from the window's title bar:
        // the draft stays open in the page's composer.
        QVERIFY(ann.find());
        QVERIFY(newMail(ann, annItems));
        QVERIFY(focusItem(ann, annItems, QStringLiteral("mailEditorText")));
        QVERIFY(ann.type(QStringLiteral("Kept as a draft")));
        QVERIFY(annItems.waitFor(paneEditor, body, textHas(QStringLiteral("Kept as a draft"))));
        Window second{users.annEnv, {}};
        QVERIFY(popOut(ann, annItems, popoutItems, second));
        QVERIFY(popoutItems.waitFor(paneEditor, body, textHas(QStringLiteral("Kept as a draft"))));
        QVERIFY(closeFromTitleBar(second));
        QVERIFY(gone(second, QStringLiteral("^New mail$")));
        QVERIFY(popoutItems.waitFor(QStringLiteral("mailComposeWindowComposer"), {}, itemCount(0)));
        // Still open in the page, on screen too, a while later.
        QTest::qWait(scaledWait(1500));
        QVERIFY(annItems.waitFor(QStringLiteral("composerSlot"), {}, itemCount(1)));
        QVERIFY(annItems.waitFor(paneEditor, body, textHas(QStringLiteral("Kept as a draft"))));
        const std::optional<SeenItems> kept = annItems.waitStill(QStringLiteral("mailEditorText"));
        QVERIFY(kept);
        QVERIFY2(readsOnScreen(ann, QStringLiteral("pane-kept"), kept->first().rect.toAlignedRect(),
                               {"Kept", "draft"}, read),
                 qPrintable(read.join(' ')));

        for (HostProcess* app : {&annApp, &benApp})
            QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostPopoutWindowE2e)
#include "tst_host_popout_window_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"

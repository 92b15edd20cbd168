// The chat input bar's state: the send button and Enter, edit mode and the
// draft, drafts across chats and sign-out, and pasting.

#include "app/chats/chat/engine/chat_drafts.h"
#include "app/chats/chat/states/chat_input_state.h"
#include "app/core/core_service.h"

#include <QImage>
#include <qcoro/qcorotimer.h>
#include <QMimeData>
#include <QSignalSpy>
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {

// The two uids must differ, because drafts are stored per conversation and the tests check that
// text typed under one never appears under the other.
const QString kChat = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kOther = QStringLiteral("00000000-0000-4000-8000-000000000002");

} // namespace

// Each test builds its own ChatInputState, but all of them write to the one ChatDrafts instance of
// the process, so a draft is the only input state that can pass from one test to the next.
class ChatInputTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test and every data row. Without it, text left under kChat
    // would be loaded by the next test that sets the same conversation uid.
    void init() { ChatDrafts::instance().clearAll(); }

    void spacesOnlyCannotBeSent()
    {
        ChatInputState input;
        input.setConversationUid(kChat);
        QSignalSpy sent(&input, &ChatInputState::sendRequested);
        // Whitespace counts as text for the button but not for sending: the button shows and Enter
        // still means Send, yet sendMessage() emits nothing and keeps the field as typed.
        input.setText(QStringLiteral("   \n "));
        QVERIFY(input.showSendButton());
        QVERIFY(!input.canSend());
        QCOMPARE(input.enterAction(false), ChatInputState::EnterAction::Send);
        input.sendMessage();
        QCOMPARE(sent.count(), 0);
        QCOMPARE(input.text(), QStringLiteral("   \n "));

        // The same call with real content trims both ends, so "  hello \n" goes out as "hello". A
        // sent message empties the field and its stored draft, otherwise the text would return
        // when the chat is reopened.
        input.setText(QStringLiteral("  hello \n"));
        input.sendMessage();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("hello"));
        QCOMPARE(input.text(), QString());
        QCOMPARE(ChatDrafts::instance().text(kChat), QString());
    }

    void enterRules_data()
    {
        // Only one of the four combinations sends: a collapsed field without Shift. Shift or the
        // expanded field is each enough to turn Enter into a new line.
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<ChatInputState::EnterAction>("action");
        QTest::newRow("collapsed") << false << false << ChatInputState::EnterAction::Send;
        QTest::newRow("collapsed, shift") << false << true << ChatInputState::EnterAction::NewLine;
        QTest::newRow("expanded") << true << false << ChatInputState::EnterAction::NewLine;
        QTest::newRow("expanded, shift") << true << true << ChatInputState::EnterAction::NewLine;
    }

    void enterRules()
    {
        QFETCH(bool, expanded);
        QFETCH(bool, shift);
        QFETCH(ChatInputState::EnterAction, action);
        ChatInputState input;
        input.setExpanded(expanded);
        QCOMPARE(input.enterAction(shift), action);
    }

    void leavingEditModeRestoresTheDraft()
    {
        // Two texts are in play here: the draft in ChatDrafts and the message being edited. The
        // field shows one at a time, and edit mode must not write its text over the draft.
        ChatInputState input;
        input.setConversationUid(kChat);
        QSignalSpy replaced(&input, &ChatInputState::textReplaced);
        input.setText(QStringLiteral("half a thought"));
        // The text to edit is set before edit mode is switched on; editModeAsksForTheFocus also
        // covers the opposite order.
        input.setEditingText(QStringLiteral("my old message"));
        input.setEditing(true);
        QCOMPARE(input.text(), QStringLiteral("my old message"));
        // Typing in edit mode leaves the draft alone.
        input.setText(QStringLiteral("my new message"));
        QCOMPARE(ChatDrafts::instance().text(kChat), QStringLiteral("half a thought"));
        // In edit mode sendMessage() reports through editSubmitted, which carries the changed
        // text.
        QSignalSpy submitted(&input, &ChatInputState::editSubmitted);
        input.sendMessage();
        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), QStringLiteral("my new message"));

        // The test plays the owner's part and switches edit mode off itself after the submit; only
        // then is the stored draft put back in the field.
        input.setEditing(false);
        QCOMPARE(input.text(), QStringLiteral("half a thought"));
        // The view puts the caret at the end of a replaced text.
        QCOMPARE(replaced.last().at(0).toString(), QStringLiteral("half a thought"));
    }

    // Entering edit mode, in either order of its two values, closes the
    // emoji panel and asks for the field's focus; leaving it does not.
    void editModeAsksForTheFocus()
    {
        // The text and the flag are two separate properties, so a view may set them in either
        // order. Both passes must end with the same text, a closed panel and a focus request.
        for (const bool textFirst : {true, false}) {
            ChatInputState input;
            input.setConversationUid(kChat);
            input.setEmojiPanelOpen(true);
            QSignalSpy focus(&input, &ChatInputState::focusRequested);
            if (textFirst)
                input.setEditingText(QStringLiteral("my old message"));
            input.setEditing(true);
            if (!textFirst)
                input.setEditingText(QStringLiteral("my old message"));
            QCOMPARE(input.text(), QStringLiteral("my old message"));
            QVERIFY(!input.emojiPanelOpen());
            // At least one request is enough, since the number may depend on which value came
            // first. The count is kept so that leaving edit mode can be checked to add none.
            QVERIFY(focus.count() >= 1);
            const int asked = int(focus.count());
            input.setEditing(false);
            QCOMPARE(focus.count(), asked);
        }
    }

    void draftsOutliveTheChatButNotTheSession()
    {
        {
            // Both inputs are destroyed at the end of this block, so whatever the later ones show
            // can only have come from ChatDrafts.
            ChatInputState input;
            input.setConversationUid(kChat);
            input.setText(QStringLiteral("typed in one"));
            ChatInputState elsewhere;
            elsewhere.setConversationUid(kOther);
            elsewhere.setText(QStringLiteral("typed in two"));
            // Clearing the field has to clear the stored draft as well. The store is still not
            // empty afterwards, because the draft of kChat remains.
            elsewhere.setText(QString());
            QVERIFY(!ChatDrafts::instance().isEmpty());
        }
        ChatInputState reopened;
        reopened.setConversationUid(kChat);
        QCOMPARE(reopened.text(), QStringLiteral("typed in one"));
        ChatInputState other;
        other.setConversationUid(kOther);
        QCOMPARE(other.text(), QString());

        // Signing out forgets every draft.
        CoreService::instance().teardownMessagingServices();
        // A new input is needed here: `reopened` had already loaded its text before the teardown
        // and would say nothing about the store.
        ChatInputState afterSignOut;
        afterSignOut.setConversationUid(kChat);
        QCOMPARE(afterSignOut.text(), QString());
        QVERIFY(ChatDrafts::instance().isEmpty());
    }

    void pasteTakesTheLastFileThenAPictureThenText()
    {
        ChatInputState input;
        QMimeData data;
        // The reader returns a pointer to a local object, so each QMimeData has to outlive the
        // pastes that read it.
        input.setClipboardReader([&data]() -> const QMimeData* { return &data; });
        QByteArray stagedPng;
        // The stager stands in for writing the picture to disk: it keeps the bytes it was given
        // and answers with a made-up path, which must then come out of attachmentsPicked.
        input.setImageStager([&stagedPng](QByteArray png) -> QCoro::Task<QString> {
            stagedPng = png;
            co_return QStringLiteral("/staged/clipboard_1.png");
        });
        QSignalSpy picked(&input, &ChatInputState::attachmentsPicked);
        QSignalSpy inserted(&input, &ChatInputState::insertRequested);
        // The task stays in a local while the event loop spins until it is done. A failing QVERIFY
        // in here returns from the lambda only, not from the test.
        const auto paste = [&input] {
            QCoro::Task<void> task = input.pasteTask();
            QVERIFY(QTest::qWaitFor([&task] { return task.isReady(); }));
        };

        // The first line of this format names the operation and the file URLs follow. Of the two
        // files only the last, two.pdf, is picked, as a local path, and the text set beside them
        // is ignored.
        data.setData(QStringLiteral("x-special/gnome-copied-files"),
                     "copy\nfile:///home/a/one.txt\nfile:///home/a/two.pdf");
        data.setText(QStringLiteral("some text"));
        paste();
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.last().at(0).toStringList(), QStringList{QStringLiteral("/home/a/two.pdf")});

        // With no files on the clipboard the picture wins over its caption. It reaches the stager
        // encoded as PNG, which the signature check below shows.
        QMimeData picture;
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        picture.setImageData(image);
        picture.setText(QStringLiteral("caption"));
        input.setClipboardReader([&picture]() -> const QMimeData* { return &picture; });
        paste();
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.last().at(0).toStringList(), QStringList{QStringLiteral("/staged/clipboard_1.png")});
        QVERIFY(stagedPng.startsWith("\x89PNG"));

        QMimeData words;
        words.setText(QStringLiteral("just words"));
        input.setClipboardReader([&words]() -> const QMimeData* { return &words; });
        paste();
        // Still 2: plain text adds no attachment and goes out through insertRequested instead.
        QCOMPARE(picked.count(), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.last().at(0).toString(), QStringLiteral("just words"));
        QVERIFY(!input.pasting());
    }

    void aSecondPasteWhileOneWaitsIsDropped()
    {
        ChatInputState input;
        QMimeData picture;
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        picture.setImageData(image);
        input.setClipboardReader([&picture]() -> const QMimeData* { return &picture; });
        int stagings = 0;
        bool release = false;
        // Polls every 5 ms until `release` is set, which holds the first paste open for as long as
        // the test needs. The captured locals are used after each wait, so both tasks must finish
        // before the test returns.
        input.setImageStager([&](QByteArray) -> QCoro::Task<QString> {
            ++stagings;
            while (!release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return QStringLiteral("/staged/p.png");
        });
        QSignalSpy picked(&input, &ChatInputState::attachmentsPicked);
        QCoro::Task<void> first = input.pasteTask();
        // QCoro tasks start running when called, so the paste is already under way here without
        // the event loop having turned.
        QVERIFY(input.pasting());
        QCoro::Task<void> second = input.pasteTask();
        // Set only after the second call, so that call surely meets a paste in progress. Both
        // tasks must still complete, but only the first one stages and picks a file.
        release = true;
        QVERIFY(QTest::qWaitFor([&] { return first.isReady() && second.isReady(); }));
        QCOMPARE(stagings, 1);
        QCOMPARE(picked.count(), 1);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
MERVANTA_TEST_MAIN(ChatInputTest)
#include "tst_chat_input.moc"

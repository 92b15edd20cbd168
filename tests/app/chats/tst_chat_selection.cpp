// Selecting messages in Ann's chat with Ben and acting on them, against the
// local core library: deleting, copying, exporting while a file still
// downloads, forwarding through the participant picker (a stand-in here)
// and dragging files out. Files move at 256 KB a second, so a download can
// be caught while it runs.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/chats/files/attachment_drag_out.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/attachment_drag_selection.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_actions.h"
#include "app/utils/private_staging_folder.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;

namespace chat_selection_test {

using Person = test::OpenAccount;

// Gives an empty string for a missing item as well as for a payload of another kind, so callers
// can pass on whatever itemAt() or get() returned and compare it with a text that is not empty.
QString textOfItem(const std::optional<ConversationItem>& item)
{
    const auto* text = item ? std::get_if<ConversationPayload::Text>(&item->payload.value) : nullptr;
    return text ? text->contents : QString();
}

// A task that is finished as soon as it is awaited. It lets the mail flow below be a plain lambda
// that records its arguments and then has a task to return.
QCoro::Task<void> nothingMore()
{
    co_return;
}

// A file that cannot be opened reads as empty, which then fails the comparison with the expected
// contents instead of needing a check of its own.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace chat_selection_test

using namespace chat_selection_test;

// The accounts live as long as the test object, so messages sent by one slot are still in the
// chats when the next one runs, and Qt Test runs the slots in the order they are declared. Hence
// the tests use texts of their own and compare lengths and log counts with values taken beforehand
// rather than with fixed totals.
class ChatSelectionTest : public QObject {
    Q_OBJECT

private:
    // Owns the opened accounts. The four pointers below point into it and stay null until
    // initTestCase() has opened everyone.
    test::OpenAccounts m_people;
    const Person* m_ann = nullptr;
    const Person* m_ben = nullptr;
    const Person* m_cleo = nullptr;
    const Person* m_al = nullptr;

    // Takes the first state the stream delivers, as a handle to send through. Reading goes through
    // snapshotOf() instead.
    static Conversation conversationOf(const Person& owner, const Uid& peer)
    {
        return test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(owner.session), peer)
                .first());
    }
    // The conversation as it was at one moment. It does not follow later messages, so a caller
    // waiting for a change has to call this again on every turn of its spinUntil().
    static Conversation snapshotOf(const Person& owner, const Uid& peer)
    {
        return test::awaitTask(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(owner.session), peer, 50)
                .first());
    }
    // Sends from the side of `from`. The text can reach an open screen later than this returns,
    // which is why the tests look messages up with idOf(), which waits.
    static void says(const Person& from, const Person& to, const QString& text)
    {
        LocalAccounts::itemsOf(ConversationCalls::sendText(conversationOf(from, to.uid), text, std::nullopt));
    }
    // Sends a file; its stored id.
    static QUuid sendsFile(const Person& from, const Person& to, const QString& name, const QByteArray& bytes)
    {
        // Saving comes first because the message is built from the stored state: the probe runs
        // until an attachment reports stored(), and its `attachment` is what gets sent. The
        // returned id is the same one the receiver's message carries, so it can be looked up from
        // Ann's side for files sent by Ben.
        const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(from.session);
        test::StreamProbe<Attachment> probe(AttachmentListCalls::saveBytes(list, name, bytes, EncryptionVersion::scoreV3File));
        if (!probe.waitLast([](const Attachment& state) { return state.stored() != nullptr; }))
            throw std::runtime_error("not stored");
        // A copy: finding the conversation runs the event loop, and a later
        // state of the saving stream then grows the probe's list.
        const Attachment::Stored stored = *probe.items().last().stored();
        LocalAccounts::itemsOf(
            ConversationCalls::sendAttachment(conversationOf(from, to.uid), stored.attachment, std::nullopt));
        return stored.id;
    }
    // Opens a chat as Ann, with Ben when no peer is given. The uid is set before start(), and the
    // screen is handed out once both the conversation and the contact have arrived, so a test can
    // press rows at once. If they never arrive it throws rather than return a half-opened chat.
    std::unique_ptr<ChatScreenState> annChat(const Person* peer = nullptr)
    {
        auto screen = std::make_unique<ChatScreenState>();
        screen->setUid((peer != nullptr ? peer : m_ben)->uid.toString());
        screen->start({MessagingCalls::writeOnlyConversationList(m_ann->session),
                       MessagingCalls::writeOnlyContactList(m_ann->session), m_ann->uid,
                       MessagingCalls::writeOnlyAttachmentList(m_ann->session)});
        if (!test::spinUntil([&] { return screen->hasConversation() && screen->hasContact(); }))
            throw std::runtime_error("the chat never opened");
        return screen;
    }
    // The id text of the newest item whose text is `text` (or any newest
    // item for an empty text), once it is there.
    static QString idOf(ChatScreenState& screen, const QString& text)
    {
        // Searches from the newest item down, so a text that occurs twice in the shared chat
        // resolves to its latest message. The result of the wait is not looked at: if time runs
        // out, the id stays empty.
        QString found;
        test::spinUntil([&] {
            for (qint64 i = screen.length() - 1; i >= 0; --i) {
                const std::optional<ConversationItem> item = screen.itemAt(i);
                if (item && (text.isEmpty() || textOfItem(item) == text)) {
                    found = item->id.toString(QUuid::WithoutBraces);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Translates a stored file's id into the id of the message that carries it. Both kinds are
    // needed: ChatSelection is pressed and tapped with message ids, while the drag selection and
    // the export and mail flows deal in attachment ids. Like idOf(), it waits and returns an empty
    // string when nothing turns up.
    static QString attachmentItemId(ChatScreenState& screen, const QUuid& attachment)
    {
        QString found;
        test::spinUntil([&] {
            for (qint64 i = screen.length() - 1; i >= 0; --i) {
                const std::optional<ConversationItem> item = screen.itemAt(i);
                const auto* payload =
                    item ? std::get_if<ConversationPayload::Attachment>(&item->payload.value) : nullptr;
                if (payload && payload->id == attachment) {
                    found = item->id.toString(QUuid::WithoutBraces);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Counts over Ann's whole log, earlier tests included, so callers take a count before acting
    // and compare the difference. A log that cannot be opened counts as zero.
    int loggedCount(const QString& fragment) const
    {
        QFile log(m_people.profileDir(QStringLiteral("ann")) + QStringLiteral("/logs/core.log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(log.readAll()).count(fragment));
    }

private slots:
    void initTestCase()
    {
        // 262144 is 256 * 1024 bytes. It is put into the environment before the accounts are
        // opened. At this rate the 400 KB files used below need about 1.6 seconds, long enough to
        // check the selection while they are still on their way.
        qputenv("LOCALCORE_TRANSFER_RATE", "262144");
        QVERIFY(m_people.isValid());
        m_people.open({"ben", "cleo", "alf", "ann"});
        // The contacts matter to the tests: annChat() waits for the peer to be a contact, so Ann
        // needs Ben and Cleo, and Ben needs alf to be able to send his card.
        m_people.addContacts("ann", {"ben", "cleo"});
        m_people.addContacts("ben", {"ann", "alf"});
        // Looked up after all four accounts have been opened and linked, and not changed again.
        m_ann = &m_people["ann"];
        m_ben = &m_people["ben"];
        m_cleo = &m_people["cleo"];
        m_al = &m_people["alf"];
        AttachmentSources::setForTest(
            AttachmentSources{MessagingCalls::writeOnlyAttachmentList(m_ann->session), {}, nullptr, nullptr});
    }
    void cleanupTestCase()
    {
        // Both overrides are set through static calls and so outlive the test that made them. A
        // failing QVERIFY or QCOMPARE leaves its slot at once and skips a reset at the slot's end;
        // this one still runs.
        AttachmentSources::setForTest(std::nullopt);
        AttachmentActions::setFlows({});
    }

    // With nothing but incoming messages selected there is no choice of scope to offer, so the
    // delete action must remove them for Ann straight away, without emitting deleteScopeRequested.
    void deletingIncomingOnlyAsksNothing()
    {
        says(*m_ben, *m_ann, "in-1");
        says(*m_ben, *m_ann, "in-2");
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QString first = idOf(*screen, "in-1");
        const QString second = idOf(*screen, "in-2");
        // Taken after both ids were found, so the two messages are already part of the length and
        // the drop by two further down is theirs.
        const int before = screen->length();
        ChatSelection* selection = screen->selection();
        QSignalSpy asked(selection, &ChatSelection::deleteScopeRequested);
        screen->messageLongPressed(first);
        QVERIFY(selection->active());
        // While a selection is active a tap adds the row instead of opening anything, and
        // selectedIds() keeps the order in which the rows were picked.
        screen->rowTapped(second);
        QCOMPARE(selection->selectedIds(), QStringList({first, second}));
        QVERIFY(selection->canCopy());
        QVERIFY(!selection->canExport());
        QVERIFY(!selection->canEdit());

        // The fragment holds the count and the scope, so the rise by one checked at the end shows
        // a single entry for the pair, not one for each message.
        const int logged = loggedCount(QStringLiteral("message_deleted|chat|{\"count\":2,\"scope\":\"forMe\"}"));
        test::awaitTask(selection->run(ChatSelection::DeleteAction));
        QCOMPARE(asked.size(), 0);
        QVERIFY(!selection->active());
        QVERIFY(test::spinUntil([&] { return screen->length() == before - 2; }));
        QCOMPARE(loggedCount(QStringLiteral("message_deleted|chat|{\"count\":2,\"scope\":\"forMe\"}")), logged + 1);
    }

    // One own and one incoming message are selected together, so the scope has to be asked.
    // Choosing everyone must then change Ben's copy of Ann's message and leave the one he wrote
    // himself.
    void deletingForEveryoneRetractsOnlyOwnMessages()
    {
        says(*m_ann, *m_ben, "mine");
        says(*m_ben, *m_ann, "theirs");
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QString mine = idOf(*screen, "mine");
        const QString theirs = idOf(*screen, "theirs");
        ChatSelection* selection = screen->selection();
        QSignalSpy asked(selection, &ChatSelection::deleteScopeRequested);
        selection->longPress(mine);
        selection->tap(theirs);
        // Here run() stops at the question: it emits the signal with the number of selected
        // messages, 2, and leaves the selection as it was. The deletion itself starts with
        // remove(), which takes the chosen scope.
        test::awaitTask(selection->run(ChatSelection::DeleteAction));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toInt(), 2);
        // Dismissing the dialog keeps everything.
        QCOMPARE(selection->count(), 2);
        test::awaitTask(selection->remove(ChatSelection::ForEveryone));
        QVERIFY(!selection->active());

        // Ben sees Ann's message deleted and keeps his own.
        QVERIFY(test::spinUntil([&] {
            // Read anew on each turn, and both conditions must hold in the same snapshot. Ann's
            // message is matched by its id, which is the same in both accounts, because its text
            // is gone once it is deleted. Ben's is matched by its text, which textOfItem() would
            // no longer return had it been deleted too.
            const Conversation bens = snapshotOf(*m_ben, m_ann->uid);
            bool mineDeleted = false;
            bool theirsKept = false;
            for (qint64 i = 0; i < ConversationCalls::length(bens); ++i) {
                const std::optional<ConversationItem> item = ConversationCalls::get(bens, i);
                if (!item)
                    continue;
                if (item->id.toString(QUuid::WithoutBraces) == mine)
                    mineDeleted = std::holds_alternative<ConversationPayload::Deleted>(item->payload.value);
                if (textOfItem(item) == QLatin1String("theirs"))
                    theirsKept = true;
            }
            return mineDeleted && theirsKept;
        }));

        // Ann's own copy shows as deleted too. Deleted once for everyone, it
        // is not retracted again: deleting it "for everyone" now removes it
        // from her list as a delete for herself does.
        const auto annsCopy = [&]() -> std::optional<ConversationItem> {
            // Searches by id, since idOf() goes by text and a deleted item has none. An empty
            // result means the row has left the list, which the last check of this test waits for.
            for (int i = 0; i < screen->length(); ++i) {
                const std::optional<ConversationItem> item = screen->itemAt(i);
                if (item && item->id.toString(QUuid::WithoutBraces) == mine)
                    return item;
            }
            return std::nullopt;
        };
        // The second deletion must start from an item that already shows as deleted, so the test
        // waits for that state before it selects the row again.
        QVERIFY(test::spinUntil([&] {
            const std::optional<ConversationItem> item = annsCopy();
            return item && std::holds_alternative<ConversationPayload::Deleted>(item->payload.value);
        }));
        selection->longPress(mine);
        QCOMPARE(selection->count(), 1);
        test::awaitTask(selection->remove(ChatSelection::ForEveryone));
        QVERIFY(test::spinUntil([&] { return !annsCopy(); }));
    }

    // Copying puts each selected message on a line of its own: a text gives its contents, a
    // contact card the contact's alias. The last line ends in a newline too, hence
    // "t1\nt2\nalf\n".
    void copyJoinsTextsAndCardAliases()
    {
        says(*m_ben, *m_ann, "t1");
        says(*m_ben, *m_ann, "t2");
        // Read from Ben's contact list, as alf is a contact of Ben's and not of Ann's.
        const Contact al = test::awaitTask(
            ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(m_ben->session), m_al->uid).first());
        LocalAccounts::itemsOf(ConversationCalls::sendContact(conversationOf(*m_ben, m_ann->uid), al, std::nullopt));
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QString t1 = idOf(*screen, "t1");
        const QString t2 = idOf(*screen, "t2");
        // idOf() with an empty text takes whatever item is newest, so the card has to be the last
        // row first. Without this wait it could return the id of "t2".
        QVERIFY(test::spinUntil([&] {
            const std::optional<ConversationItem> item = screen->itemAt(screen->length() - 1);
            return item && std::holds_alternative<ConversationPayload::SharedContact>(item->payload.value);
        }));
        const QString card = idOf(*screen, QString());
        ChatSelection* selection = screen->selection();
        selection->longPress(t1);
        selection->tap(t2);
        selection->tap(card);
        QVERIFY(!selection->canEdit());
        QVERIFY(!selection->canReply());
        test::awaitTask(selection->run(ChatSelection::CopyAction));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("t1\nt2\nalf\n"));
        QVERIFY(!selection->active());

        // One own text can be edited; one message can be answered.
        says(*m_ann, *m_ben, "own");
        const QString own = idOf(*screen, "own");
        selection->longPress(own);
        QVERIFY(selection->canEdit());
        QVERIFY(selection->canReply());
        // The edit action hands the message over to the screen, which goes into editing mode with
        // the message's text filled in.
        test::awaitTask(selection->run(ChatSelection::EditAction));
        QVERIFY(screen->editing());
        QCOMPARE(screen->editingText(), QStringLiteral("own"));
        screen->cancelEdit();
    }

    // A file can be selected while it downloads, but exporting it has to wait until it is
    // complete. The chat is opened before Ben sends, so the row can be picked while the transfer
    // runs.
    void exportWaitsForDownloadsToFinish()
    {
        QList<QList<QUuid>> exported;
        // Replaces just the export flow, the third entry, with one that records the ids it gets.
        // The others stay empty.
        AttachmentActions::setFlows({{}, {},
                                     [&exported](QList<QUuid> ids) -> QCoro::Task<void> {
                                         exported << ids;
                                         co_return;
                                     },
                                     {}, {}, {}, {}, {}});
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QUuid file = sendsFile(*m_ben, *m_ann, QStringLiteral("slow.bin"), QByteArray(400 * 1024, 's'));
        const QString item = attachmentItemId(*screen, file);
        QVERIFY(!item.isEmpty());
        ChatSelection* selection = screen->selection();
        selection->longPress(item);
        // The file's id is in the shared drag selection from the moment its row is picked,
        // finished or not. Leaving out unfinished files is up to whoever uses that list.
        QCOMPARE(AttachmentDragSelection::selectedIds(), QList<QUuid>{file});
        // These three checks rely on the download still running, so nothing slow may be put
        // between sending the file and this point.
        QVERIFY(!selection->canExport());
        QVERIFY(!selection->canShare());
        QVERIFY(!selection->canCopy());
        QVERIFY(test::spinUntil([&] { return selection->canExport(); }, 20000));
        test::awaitTask(selection->run(ChatSelection::ExportAction));
        // Waits for the flow rather than expecting it to have been called by the time run()
        // completes.
        QVERIFY(test::spinUntil([&] { return !exported.isEmpty(); }));
        QCOMPARE(exported.first(), QList<QUuid>{file});
        QVERIFY(!selection->active());
        QVERIFY(AttachmentDragSelection::selectedIds().isEmpty());
        // The flow refers to the local list `exported`, so it is taken out before that list goes
        // away.
        AttachmentActions::setFlows({});
    }

    // Goes through the three outcomes of the picker in turn: left without a choice, one target,
    // and several targets. Each one ends in a different place or with different messages sent.
    void forwardingGoesWhereThePickerSays()
    {
        says(*m_ben, *m_ann, "f-old");
        says(*m_ann, *m_ben, "f-new");
        std::unique_ptr<ChatScreenState> screen = annChat();
        AppRouter router;
        router.go(QStringLiteral("/conversations/") + m_ben->uid.toString());
        screen->setRouter(&router);
        const QString older = idOf(*screen, "f-old");
        const QString newer = idOf(*screen, "f-new");
        // The picker below captures this by reference, so assigning it between runs changes what
        // the next opening returns. While it is empty, the picker behaves as if the user had left
        // it.
        std::optional<ContactShareView::Selection> answer;
        int opened = 0;
        // The picker as the screens open it: forward mode, groups shown.
        const auto picker = [&](QPointer<QObject>, int selectionType,
                                bool hideGroups) -> QCoro::Task<std::optional<ContactShareView::Selection>> {
            ++opened;
            // Opened with any other arguments, the picker answers nothing, so a wrong mode shows
            // up as messages that never reach Cleo.
            if (selectionType != 2 || hideGroups)
                co_return std::nullopt;
            co_return answer;
        };
        screen->pickParticipants = picker;
        ChatSelection* selection = screen->selection();
        const int cleoBefore = int(ConversationCalls::length(snapshotOf(*m_ann, m_cleo->uid)));

        // Leaving the picker forwards nothing.
        selection->longPress(newer);
        selection->tap(older);
        test::awaitTask(selection->run(ChatSelection::ForwardAction));
        QCOMPARE(opened, 1);
        QVERIFY(!selection->active());
        // That nothing was sent cannot be waited for, so the test allows a fixed time in which a
        // stray message would appear before it counts again.
        QTest::qWait(200);
        QCOMPARE(int(ConversationCalls::length(snapshotOf(*m_ann, m_cleo->uid))), cleoBefore);

        // One target: its chat replaces this one; oldest message first.
        answer = ContactShareView::Selection{true, {m_cleo->uid}};
        selection->longPress(newer);
        selection->tap(older);
        test::awaitTask(selection->run(ChatSelection::ForwardAction));
        QCOMPARE(router.location(), QStringLiteral("/conversations/") + m_cleo->uid.toString());
        QVERIFY(test::spinUntil([&] {
            return ConversationCalls::length(snapshotOf(*m_ann, m_cleo->uid)) == cleoBefore + 2;
        }));
        const Conversation cleos = snapshotOf(*m_ann, m_cleo->uid);
        // Items are indexed from the oldest, so the former length is the index of the first new
        // one. With 3 messages before, "f-old" is at 3 and "f-new" at 4.
        QCOMPARE(textOfItem(ConversationCalls::get(cleos, cleoBefore)), QStringLiteral("f-old"));
        QCOMPARE(textOfItem(ConversationCalls::get(cleos, cleoBefore + 1)), QStringLiteral("f-new"));
        QVERIFY(ConversationCalls::get(cleos, cleoBefore)->forwarded);

        // Ann's own forwarded text is not hers to edit (the peer would see a
        // changed "forwarded" message); it can still be answered.
        std::unique_ptr<ChatScreenState> withCleo = annChat(m_cleo);
        // Waits for the forwarded text to show in the new screen. It was sent last, so the row at
        // length() - 1 must be the same message, which the id comparison below confirms.
        const QString forwarded = idOf(*withCleo, "f-new");
        const std::optional<ConversationItem> forwardedItem = withCleo->itemAt(withCleo->length() - 1);
        QVERIFY(forwardedItem && forwardedItem->forwarded
                && forwardedItem->direction == ConversationDirection::outgoing);
        QCOMPARE(forwardedItem->id.toString(QUuid::WithoutBraces), forwarded);
        withCleo->selection()->longPress(forwarded);
        QVERIFY(withCleo->selection()->canReply());
        QVERIFY(!withCleo->selection()->canEdit());
        // Runs the action although canEdit() is false: it must do nothing by itself, not merely be
        // hidden from the bar.
        test::awaitTask(withCleo->selection()->run(ChatSelection::EditAction));
        QVERIFY(!withCleo->editing());
        withCleo.reset();

        // Several targets: the conversations list.
        std::unique_ptr<ChatScreenState> again = annChat();
        again->setRouter(&router);
        again->pickParticipants = picker;
        // Ben, whose chat this is, is among the targets. With more than one target no single chat
        // can be shown next, so the router goes to the list.
        answer = ContactShareView::Selection{true, {m_cleo->uid, m_ben->uid}};
        again->selection()->longPress(idOf(*again, "f-new"));
        test::awaitTask(again->selection()->run(ChatSelection::ForwardAction));
        QCOMPARE(router.location(), QStringLiteral("/conversations"));
    }

    // The attachment menu's Contact: the picker opens for single contacts
    // with groups hidden; the chosen contacts go into the chat as cards,
    // and leaving the picker sends nothing.
    void contactsPickedFromTheMenuGoAsCards()
    {
        // The answer is empty for the first call and names Cleo for the second, so the one card
        // that arrives has to come from the second call.
        std::unique_ptr<ChatScreenState> screen = annChat();
        std::optional<ContactShareView::Selection> answer;
        QList<std::pair<int, bool>> opened;
        screen->pickParticipants = [&](QPointer<QObject>, int selectionType,
                                       bool hideGroups) -> QCoro::Task<std::optional<ContactShareView::Selection>> {
            opened << std::pair<int, bool>(selectionType, hideGroups);
            co_return answer;
        };
        const qint64 before = ConversationCalls::length(snapshotOf(*m_ann, m_ben->uid));

        test::awaitTask(screen->shareContacts());
        answer = ContactShareView::Selection{true, {m_cleo->uid}};
        test::awaitTask(screen->shareContacts());
        // Both openings are recorded as type 1 with groups hidden. The extra parentheses keep the
        // macro from splitting the list at its commas.
        QCOMPARE(opened, (QList<std::pair<int, bool>>{{1, true}, {1, true}}));
        QVERIFY(test::spinUntil(
            [&] { return ConversationCalls::length(snapshotOf(*m_ann, m_ben->uid)) == before + 1; }));
        // The wait above ends as soon as one card is there. Counting again after a pause catches a
        // second one, such as a late result of the call that was left without a choice.
        QTest::qWait(200);
        const Conversation bens = snapshotOf(*m_ann, m_ben->uid);
        QCOMPARE(ConversationCalls::length(bens), before + 1);
        const std::optional<ConversationItem> card = ConversationCalls::get(bens, before);
        QVERIFY(card && std::holds_alternative<ConversationPayload::SharedContact>(card->payload.value));
    }

    // Mailing (action 8, which no control of the bar offers): without files
    // the selection only ends; with files their ids go to the mail flow in
    // selection order once the selection has ended, and "message_mail" is
    // logged once with their count.
    void mailingHandsTheSelectedFilesToTheMailFlow()
    {
        // One text and two finished files make up the mix: the text must be passed over, and the
        // two files show in which order their ids are handed on.
        says(*m_ben, *m_ann, "mail-me");
        const QUuid first = sendsFile(*m_ben, *m_ann, QStringLiteral("one.txt"), "one");
        const QUuid second = sendsFile(*m_ben, *m_ann, QStringLiteral("two.txt"), "two");
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QString text = idOf(*screen, "mail-me");
        const QString itemFirst = attachmentItemId(*screen, first);
        const QString itemSecond = attachmentItemId(*screen, second);
        ChatSelection* selection = screen->selection();
        QList<QList<QUuid>> handed;
        // Starts as true so that the check further down also fails if the flow is never called.
        bool activeWhenHanded = true;
        ChatSelection::setMailFlow([&](QList<QUuid> ids, QPointer<AppRouter>) {
            handed << ids;
            activeWhenHanded = selection->active();
            return nothingMore();
        });
        const QString logged = QStringLiteral("message_mail|chat|");
        // Counted before the run without files, so the rise by one at the end also shows that this
        // run logged nothing. The prefix leaves out the count and so matches a mail entry of any
        // size.
        const int before = loggedCount(logged);

        selection->longPress(text);
        test::awaitTask(selection->run(ChatSelection::MailAction));
        QVERIFY(!selection->active());
        QCOMPARE(selection->count(), 0);
        QVERIFY(handed.isEmpty());

        // Picked as second, text, first. The flow must get {second, first}: the text drops out and
        // the files keep the order of selection, not that of the chat.
        selection->longPress(itemSecond);
        selection->tap(text);
        selection->tap(itemFirst);
        test::awaitTask(selection->run(ChatSelection::MailAction));
        // Taken out before the checks, since the flow refers to locals of this test and a failing
        // check returns at once.
        ChatSelection::setMailFlow({});
        QCOMPARE(handed, (QList<QList<QUuid>>{{second, first}}));
        QVERIFY(!activeWhenHanded);
        QTest::qWait(200);
        QCOMPARE(loggedCount(logged), before + 1);
        QCOMPARE(loggedCount(QStringLiteral("message_mail|chat|{\"count\":2}")), 1);
    }

    // Covers what a drag takes along: the dragged file first, then the other selected ones in
    // selection order, each written into the staging folder. Two files share a name to show that
    // neither replaces the other.
    void draggingCarriesTheSelectedFinishedFiles()
    {
        QTemporaryDir root;
        // Lies inside the temporary directory and is declared after it, so it is destroyed while
        // that directory still exists.
        PrivateStagingFolder staging(root.filePath(QStringLiteral("private")));
        const QUuid one = sendsFile(*m_ann, *m_ben, QStringLiteral("same.txt"), "first copy");
        const QUuid two = sendsFile(*m_ann, *m_ben, QStringLiteral("same.txt"), "second copy");
        const QUuid three = sendsFile(*m_ann, *m_ben, QStringLiteral("../other.txt"), "third");
        std::unique_ptr<ChatScreenState> screen = annChat();
        const QString itemOne = attachmentItemId(*screen, one);
        const QString itemTwo = attachmentItemId(*screen, two);
        const QString itemThree = attachmentItemId(*screen, three);
        ChatSelection* selection = screen->selection();
        selection->longPress(itemOne);
        selection->tap(itemTwo);
        selection->tap(itemThree);
        QVERIFY(test::spinUntil([&] { return selection->canExport(); }, 20000));
        const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(m_ann->session);
        // The middle one of the three is dragged, so its move to the front can be seen: the
        // selection one, two, three comes out as two, one, three.
        const Attachment dragged = test::awaitTask(AttachmentListCalls::getById(list, two).first());
        QVERIFY(dragged.stored());

        const QStringList paths = test::awaitTask(AttachmentDragOut::exportForDrag(
            list, *dragged.stored(), AttachmentDragSelection::selectedIds(), &staging));
        QCOMPARE(paths.size(), 3);
        QCOMPARE(fileBytes(paths[0]), QByteArray("second copy"));
        QCOMPARE(fileBytes(paths[1]), QByteArray("first copy"));
        QCOMPARE(fileBytes(paths[2]), QByteArray("third"));
        // Both copies keep the name "same.txt", which is possible because each is placed in a
        // folder of its own.
        QCOMPARE(QFileInfo(paths[0]).fileName(), QStringLiteral("same.txt"));
        QCOMPARE(QFileInfo(paths[1]).fileName(), QStringLiteral("same.txt"));
        QVERIFY(QFileInfo(paths[0]).absolutePath() != QFileInfo(paths[1]).absolutePath());
        for (const QString& path : paths)
            QVERIFY(path.startsWith(staging.root() + QLatin1Char('/')));

        // Not part of the selection: only its own file. A selected file that
        // still downloads is left out.
        const QUuid loading = sendsFile(*m_ben, *m_ann, QStringLiteral("loading.bin"), QByteArray(400 * 1024, 'l'));
        const QString loadingItem = attachmentItemId(*screen, loading);
        // The selection is still active, so this tap adds a fourth file. One unfinished file is
        // enough to switch export off for the whole selection, whereas a drag goes ahead with the
        // three that are complete.
        selection->tap(loadingItem);
        QVERIFY(!selection->canExport());
        const Attachment first = test::awaitTask(AttachmentListCalls::getById(list, one).first());
        const QStringList withLoading = test::awaitTask(AttachmentDragOut::exportForDrag(
            list, *first.stored(), AttachmentDragSelection::selectedIds(), &staging));
        QCOMPARE(withLoading.size(), 3);
        selection->clear();
        // The ids passed here do not include the dragged file, so they are ignored and the result
        // is one path, not three.
        const QStringList alone = test::awaitTask(
            AttachmentDragOut::exportForDrag(list, *first.stored(), {two, three}, &staging));
        QCOMPARE(alone.size(), 1);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// here, after the class.
MERVANTA_TEST_MAIN(ChatSelectionTest)
#include "tst_chat_selection.moc"

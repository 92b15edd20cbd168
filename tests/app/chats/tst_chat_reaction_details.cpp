// Over the local core library, in a group of Ann, Ben and Cleo: the
// reaction details of a message follow its reactions live and ask to close
// when the last one goes; and a recorded voice note is stored as
// "VN_vn.opus" and arrives as an answer to the message it replies to.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/chats/reactions/states/reaction_info_state.h"
#include "app/core/manual_clock.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;

namespace chat_reaction_details_test {

// The thumb lies outside the basic plane and takes two UTF-16 units; the heart is followed by
// U+FE0F, which selects its emoji form. Chips are compared as exact strings, so the selector must
// be kept.
const QString detailsThumbs = QStringLiteral("\U0001F44D");
const QString detailsHeart = QStringLiteral("\u2764\uFE0F");

// The conversation list is a live query, so this takes its first value and blocks until it is
// there. Each call therefore gives the conversation as that account sees it at that moment.
Conversation conversationWith(const Messaging& messaging, const Uid& peer)
{
    return test::awaitTask(
        ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(messaging), peer).first());
}

// Items are indexed from 0 with the newest last: with 3 items this reads index 2. An empty
// conversation gives nullopt instead of asking for index -1.
std::optional<ConversationItem> newestOf(const Messaging& messaging, const Uid& peer)
{
    const Conversation conversation = conversationWith(messaging, peer);
    const int64_t length = ConversationCalls::length(conversation);
    return length > 0 ? ConversationCalls::get(conversation, length - 1) : std::nullopt;
}

// Flattens each chip to "emoji count", with " selected" added for the user's own, so that a single
// string list checks order, counts and selection together.
QStringList detailChipTexts(const ReactionInfoState& info)
{
    QStringList texts;
    for (const QVariant& chip : info.chips()) {
        const QVariantMap map = chip.toMap();
        texts << map.value("emoji").toString() + QLatin1Char(' ') + QString::number(map.value("count").toInt())
                     + (map.value("selected").toBool() ? QStringLiteral(" selected") : QString());
    }
    return texts;
}

} // namespace chat_reaction_details_test

using namespace chat_reaction_details_test;

// The accounts and the group are made once and shared by all the tests, so messages pile up. A
// test that looks for the newest item has to send its own first.
class ChatReactionDetailsTest : public QObject {
    Q_OBJECT

private:
    test::OpenAccounts m_people;
    // Set by initTestCase once the group exists; the tests of the group depend on it.
    Uid m_group;

    const Messaging& ann() const { return m_people.session("ann"); }
    const Messaging& ben() const { return m_people.session("ben"); }
    const Messaging& cleo() const { return m_people.session("cleo"); }
    const Uid& annUid() const { return m_people.uid("ann"); }
    const Uid& benUid() const { return m_people.uid("ben"); }
    const Uid& cleoUid() const { return m_people.uid("cleo"); }

    // Opens a chat as Ann and returns only when both the conversation and the contact have loaded.
    // It throws on a timeout because QVERIFY returns without a value and so cannot be used in a
    // function that returns one.
    std::unique_ptr<ChatScreenState> openAnnChat(const Uid& peer)
    {
        auto screen = std::make_unique<ChatScreenState>();
        screen->setUid(peer.toString());
        screen->start({MessagingCalls::writeOnlyConversationList(ann()), MessagingCalls::writeOnlyContactList(ann()),
                       annUid(), MessagingCalls::writeOnlyAttachmentList(ann())});
        if (!test::spinUntil([&] { return screen->hasConversation() && screen->hasContact(); }))
            throw std::runtime_error("the chat never opened");
        return screen;
    }
    // Reacts as the given person, on that person's own copy of the message. An emoji of nullopt
    // withdraws the reaction.
    void react(const Messaging& who, const QUuid& itemId, const std::optional<QString>& emoji)
    {
        std::optional<ConversationItem> item;
        // The message may not have reached this account yet, so this waits until it is the newest
        // there. It follows that the message reacted to must be the last one in the group.
        QVERIFY(test::spinUntil([&] {
            item = newestOf(who, m_group);
            return item && item->id == itemId;
        }));
        LocalAccounts::itemsOf(ConversationCalls::reactTo(conversationWith(who, m_group), *item, emoji));
    }
    // Lets the chat screen's snapshot and its after-frame work catch up.
    static bool settle(ChatScreenState& screen, const std::function<bool()>& done)
    {
        // No window renders in this test, so every round reports a frame by hand before checking;
        // work the screen puts off until after a frame would otherwise not run.
        return test::spinUntil([&] {
            screen.frameRendered();
            return done();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben", "cleo"});
        // Ann needs both as contacts first, because the group's members are looked up in her
        // contact list below.
        m_people.addContacts("ann", {"ben", "cleo"});
        const ContactList annContacts = MessagingCalls::writeOnlyContactList(ann());
        const GroupManager manager = test::awaitTask(MessagingCalls::groupManager(ann()).first());
        const CreateGroup create = CreateGroupCalls::create(QStringLiteral("Friends"));
        CreateGroupCalls::addMember(create, test::awaitTask(ContactListCalls::getByUid(annContacts, benUid()).first()),
                                    GroupPermission::user);
        CreateGroupCalls::addMember(create, test::awaitTask(ContactListCalls::getByUid(annContacts, cleoUid()).first()),
                                    GroupPermission::user);
        // Sending yields a series of results, and the last one carries the uid of the finished
        // group.
        const QList<CreateGroupResult> created = LocalAccounts::itemsOf(CreateGroupCalls::send(create, manager));
        QVERIFY(created.last().uid.has_value());
        m_group = *created.last().uid;
    }

    // ❤️ by Ann and 👍 by Ben and Cleo: "3 reactions", ❤️ 1 selected, 👍 2,
    // Ann's own row and two others; it follows the withdrawals and asks to
    // close when the last reaction goes.
    void detailsFollowTheReactions()
    {
        LocalAccounts::itemsOf(
            ConversationCalls::sendText(conversationWith(ann(), m_group), QStringLiteral("party?"), std::nullopt));
        const std::optional<ConversationItem> sent = newestOf(ann(), m_group);
        QVERIFY(sent.has_value());
        auto screen = openAnnChat(m_group);
        const QString id = sent->id.toString(QUuid::WithoutBraces);
        // Ben reacts before the details are opened, so that they start from one reaction that is
        // not Ann's.
        react(ben(), sent->id, detailsThumbs);

        ReactionInfoState info;
        info.setChat(screen.get());
        QSignalSpy closing(&info, &ReactionInfoState::closeRequested);
        // Ben's reaction has to be in the screen's own snapshot before the details are opened, or
        // the checks right after, which do not wait, could see none.
        QVERIFY(settle(*screen, [&] { return screen->itemAt(screen->length() - 1)->reactions.size() == 1; }));
        screen->showReactionInfo(id);
        QVERIFY(info.hasItem());
        QCOMPARE(info.title(), QStringLiteral("1 reaction"));
        QVERIFY(info.mine().isEmpty());
        QCOMPARE(info.others().size(), 1);

        // From here the details stay open. Cleo reacts through her own session and Ann through the
        // screen, and both must reach the same title: 1 + 1 + 1 gives "3 reactions".
        react(cleo(), sent->id, detailsThumbs);
        screen->reactTo(id, detailsHeart);
        QVERIFY(settle(*screen, [&] { return info.title() == QStringLiteral("3 reactions"); }));
        // Ann's heart is expected first, although the thumb was there earlier and has the higher
        // count.
        QCOMPARE(detailChipTexts(info), (QStringList{detailsHeart + " 1 selected", detailsThumbs + " 2"}));
        QCOMPARE(info.mine(), detailsHeart);
        QCOMPARE(info.others().size(), 2);
        // The others' names follow from their contacts.
        QVERIFY(settle(*screen, [&] { return !info.others().at(0).toMap().value("name").toString().isEmpty(); }));

        // Withdraws Ann's own reaction only, so 3 becomes 2 and `mine` is empty again while the
        // details stay on the same message.
        info.remove();
        QVERIFY(settle(*screen, [&] { return info.title() == QStringLiteral("2 reactions"); }));
        QVERIFY(info.mine().isEmpty());
        // With Ann's heart already gone, these two withdrawals take the count from 2 to 0, which
        // is what triggers the request to close.
        react(ben(), sent->id, std::nullopt);
        react(cleo(), sent->id, std::nullopt);
        QVERIFY(settle(*screen, [&] { return closing.count() > 0; }));
    }

    // A 400 px window without insets: the content is 320 px wide; wide
    // windows give at most the room and at least 350.
    void contentWidth_data()
    {
        // The room is the window less 80: 400 gives 320, which wins over the minimum of 350. In a
        // window of 1000, content of 100 is raised to 350 and content of 2000 is cut to 920. For
        // 60 the room would be -20, so the width is 0.
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("implicit");
        QTest::addColumn<double>("width");
        QTest::newRow("400 px window") << 400.0 << 350.0 << 320.0;
        QTest::newRow("narrow content") << 1000.0 << 100.0 << 350.0;
        QTest::newRow("wide content") << 1000.0 << 2000.0 << 920.0;
        QTest::newRow("no room") << 60.0 << 350.0 << 0.0;
    }
    void contentWidth()
    {
        QFETCH(double, window);
        QFETCH(double, implicit);
        QFETCH(double, width);
        QCOMPARE(ReactionInfoState::contentWidth(window, 0, implicit), width);
    }

    // The chat's voice-note sender stores the bytes as "VN_vn.opus" and
    // sends them as an answer to the given message.
    void voiceNoteIsStoredAndSentAsAReply()
    {
        // Ben writes to Ann, and the test then waits for Ann's copy, because she is the one who
        // answers it.
        LocalAccounts::itemsOf(
            ConversationCalls::sendText(conversationWith(ben(), annUid()), QStringLiteral("say it"), std::nullopt));
        std::optional<ConversationItem> question;
        QVERIFY(test::spinUntil([&] {
            question = newestOf(ann(), benUid());
            return question.has_value();
        }));
        auto screen = openAnnChat(benUid());
        const auto sender = screen->voiceNoteSender();
        QVERIFY(sender != nullptr);
        // The bytes are not real audio; the test checks the name, the arrival and the reply, and
        // never plays the note.
        sender(QByteArray("OggS not really"), question);
        std::optional<ConversationItem> note;
        // Ben's newest item is his own question until the note arrives, so having an item is not
        // enough: it must also hold an attachment.
        QVERIFY(test::spinUntil([&] {
            note = newestOf(ben(), annUid());
            return note && std::holds_alternative<ConversationPayload::Attachment>(note->payload.value);
        }));
        QVERIFY(note->replyTo != nullptr);
        // The ids match across accounts: `question` was read from Ann's side and the note from
        // Ben's.
        QCOMPARE(note->replyTo->id, question->id);
        const QUuid attachmentId = std::get<ConversationPayload::Attachment>(note->payload.value).id;
        std::optional<Attachment> stored;
        // The message can be there before its attachment is stored on Ben's side, so this asks
        // again until stored() holds a value; only then is there a name to read.
        QVERIFY(test::spinUntil([&] {
            stored = test::awaitTask(
                AttachmentListCalls::getById(MessagingCalls::writeOnlyAttachmentList(ben()), attachmentId).first());
            return stored && stored->stored();
        }));
        QCOMPARE(stored->stored()->metadata.name, QStringLiteral("VN_vn.opus"));
    }
};

MERVANTA_TEST_MAIN(ChatReactionDetailsTest)
#include "tst_chat_reaction_details.moc"

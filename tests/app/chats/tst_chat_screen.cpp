// The chat screen's state over the local core library: Ann's screen on her
// conversation with Ben, Ben writing from his own profile in the same
// process. The view's part (geometry, rendered frames) is played by the
// test; time moves with a manual clock.

#include "api/app/app.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/core_calls.h"
#include "app/chats/chat/engine/chat_drafts.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/utils/bounded_text.h"
#include "app/chats/chat/engine/chat_drafts.h"
#include "app/core/manual_clock.h"
#include "app/routing/app_router.h"
#include "tests/support/open_accounts.h"

#include <QSignalSpy>
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

void run(Stream<Done> command)
{
    QCOMPARE(LocalAccounts::itemsOf(std::move(command)).size(), 1);
}

QString textOf(const std::optional<ConversationItem>& item)
{
    const auto* text = item ? std::get_if<ConversationPayload::Text>(&item->payload.value) : nullptr;
    return text ? text->contents : QString();
}

} // namespace

class ChatScreenTest : public QObject {
    Q_OBJECT

private:
    test::OpenAccounts m_people;
    ManualClock m_clock;

    const Messaging& ann() const { return m_people.session("ann"); }
    const Messaging& ben() const { return m_people.session("ben"); }
    const Uid& annUid() const { return m_people.uid("ann"); }
    const Uid& benUid() const { return m_people.uid("ben"); }

    Conversation conversationOf(const Messaging& messaging, const Uid& peer)
    {
        return test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(messaging), peer).first());
    }
    void benSends(const QString& text) { run(ConversationCalls::sendText(conversationOf(ben(), annUid()), text, std::nullopt)); }
    void annSends(const QString& text) { run(ConversationCalls::sendText(conversationOf(ann(), benUid()), text, std::nullopt)); }

    std::unique_ptr<ChatScreenState> openScreen(const QString& uid)
    {
        auto screen = std::make_unique<ChatScreenState>();
        screen->setUid(uid);
        screen->start({MessagingCalls::writeOnlyConversationList(ann()), MessagingCalls::writeOnlyContactList(ann()),
                       annUid(), MessagingCalls::writeOnlyAttachmentList(ann())});
        return screen;
    }
    std::unique_ptr<ChatScreenState> openBen()
    {
        std::unique_ptr<ChatScreenState> screen = openScreen(benUid().toString());
        if (!test::spinUntil([&] { return screen->hasConversation() && screen->hasContact(); }))
            throw std::runtime_error("the chat never opened");
        return screen;
    }
    static std::optional<ConversationItem> newest(ChatScreenState& screen) { return screen.itemAt(screen.length() - 1); }
    // Ben's text arrives on Ann's screen.
    static bool arrives(ChatScreenState& screen, const QString& text)
    {
        return test::spinUntil([&] { return textOf(newest(screen)) == text; });
    }
    // Waits a little and tells whether the newest item stayed unread.
    static bool staysUnread(ChatScreenState& screen)
    {
        QTest::qWait(300);
        const std::optional<ConversationItem> item = newest(screen);
        return item && !item->read;
    }
    // Runs a task to its end, moving the manual clock while it waits, never
    // ahead of real time: the core works on threads of its own, and on a
    // loaded machine a clock moved on every pass through the event loop ran
    // the screen's waits out before the core had answered.
    void finish(QCoro::Task<void> task)
    {
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        // The clock moves a millisecond at a time and stops once the task
        // has ended: timers the task set as it ended (a highlight's end) then
        // run their whole length from the moment they were set, however long
        // the last pass through the event loop took.
        const bool done = test::spinUntil([&] {
            const qint64 now = real.elapsed();
            while (!task.isReady() && moved < now) {
                m_clock.advance(std::chrono::milliseconds(1));
                ++moved;
            }
            return task.isReady();
        }, 60000);
        QVERIFY(done);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben"});
        m_people.addContacts("ann", {"ben"});
        Clock::install(&m_clock);
    }

    void cleanupTestCase() { Clock::install(nullptr); }

    void openingWithUnreadShowsTheDividerAndMarksAllRead()
    {
        // Oldest first: read from Ben, unread from Ben, Ann's own, unread from Ben.
        benSends(QStringLiteral("r1"));
        {
            std::unique_ptr<ChatScreenState> first = openBen();
            QVERIFY(arrives(*first, QStringLiteral("r1")));
            const Stream<Done> unheard = ConversationCalls::setLastReadForward(conversationOf(ann(), benUid()),
                                                                               newest(*first)->id);
            QVERIFY(test::spinUntil([&] { return newest(*first)->read; }));
        }
        benSends(QStringLiteral("u1"));
        {
            // Ann has it before she writes, so the order is as given.
            std::unique_ptr<ChatScreenState> probe = openBen();
            QVERIFY(arrives(*probe, QStringLiteral("u1")));
        }
        annSends(QStringLiteral("o1"));
        benSends(QStringLiteral("u2"));

        std::unique_ptr<ChatScreenState> screen = openBen();
        QVERIFY(arrives(*screen, QStringLiteral("u2")));
        QCOMPARE(screen->length(), 4);
        QCOMPARE(screen->dividerPosition(), 1);
        QVERIFY(screen->messages()->data(screen->messages()->index(2), ChatMessageModel::FirstUnreadRole).toBool());
        QVERIFY(!newest(*screen)->read);

        // Everything is marked read after the first frame ...
        screen->frameRendered();
        QVERIFY(test::spinUntil([&] { return newest(*screen)->read && screen->itemAt(1)->read; }));
        // ... while the divider stays a second.
        QCOMPARE(screen->dividerPosition(), 1);
        m_clock.advance(std::chrono::milliseconds(999));
        QCOMPARE(screen->dividerPosition(), 1);
        m_clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(screen->dividerPosition(), -1);
    }

    void newMessagesMarkedReadOnlyAtTheEndOfTheVisibleChat()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        screen->frameRendered();

        // Away from the end: the red dot, nothing marked.
        screen->viewMoved(150, 5000, 3000, 500);
        QVERIFY(screen->showScrollDown());
        benSends(QStringLiteral("away"));
        QVERIFY(arrives(*screen, QStringLiteral("away")));
        QVERIFY(!screen->newMessageMarker());
        screen->frameRendered();
        QVERIFY(screen->newMessageMarker());
        QVERIFY(staysUnread(*screen));
        screen->viewMoved(149, 5000, 3000, 500);
        QVERIFY(!screen->newMessageMarker());
        QVERIFY(!screen->showScrollDown());

        // At the end of the visible chat: marked after the frame.
        screen->viewMoved(0, 5000, 3000, 500);
        benSends(QStringLiteral("at the end"));
        QVERIFY(arrives(*screen, QStringLiteral("at the end")));
        QVERIFY(staysUnread(*screen));
        screen->frameRendered();
        QVERIFY(test::spinUntil([&] { return newest(*screen)->read; }));

        // Under another page: marked once the chat shows again at its end.
        screen->setActive(false);
        benSends(QStringLiteral("covered"));
        QVERIFY(arrives(*screen, QStringLiteral("covered")));
        screen->frameRendered();
        QVERIFY(!screen->newMessageMarker());
        QVERIFY(staysUnread(*screen));
        screen->setActive(true);
        QVERIFY(test::spinUntil([&] { return newest(*screen)->read; }));
    }

    void replyAndEditModesHoldTheBack()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        const QString ownId = [&] {
            for (qint64 p = screen->length() - 1; p >= 0; --p) {
                const std::optional<ConversationItem> item = screen->itemAt(p);
                if (item && item->direction == ConversationDirection::outgoing)
                    return item->id.toString(QUuid::WithoutBraces);
            }
            return QString();
        }();
        QVERIFY(!ownId.isEmpty());
        const QString newestId = newest(*screen)->id.toString(QUuid::WithoutBraces);
        screen->startReply(newestId);
        QVERIFY(screen->replying());
        screen->startEdit(ownId);
        QVERIFY(screen->editing());
        QCOMPARE(screen->editingText(), QStringLiteral("o1"));
        // The reply survives leaving the chat: it is the conversation's draft.
        QCOMPARE(ChatDrafts::instance().reply(benUid().toString())->id.toString(QUuid::WithoutBraces), newestId);
        QVERIFY(!screen->leave());
        QVERIFY(!screen->editing());
        QVERIFY(!screen->replying());
        // The back step keeps the screen while it ends an edit, then lets
        // it go.
        screen->startEdit(ownId);
        QVERIFY(screen->keepOnBack());
        QVERIFY(!screen->editing());
        QVERIFY(!screen->keepOnBack());
        QVERIFY(screen->leave());

        // A double click toggles the quick reactions of a text; reacting closes them.
        screen->messageDoubleTapped(newestId);
        QCOMPARE(screen->reactionPanelId(), newestId);
        QVERIFY(screen->messages()->data(screen->messages()->index(0), ChatMessageModel::PanelWantedRole).toBool());
        screen->messageDoubleTapped(newestId);
        QCOMPARE(screen->reactionPanelId(), QString());
        screen->textTapped(newestId);
        QCOMPARE(screen->reactionPanelId(), newestId);
        screen->reactTo(newestId, QStringLiteral("+1"));
        QCOMPARE(screen->reactionPanelId(), QString());
        QVERIFY(test::spinUntil([&] { return !newest(*screen)->reactions.isEmpty(); }));
        QCOMPARE(newest(*screen)->reactions.first().second, QStringLiteral("+1"));
    }

    void olderItemsLoadOnceAtATime()
    {
        CoreCalls::sync<Unit>(fn::Test_fillConversation, conversationOf(ann(), benUid()), int64_t(120));
        std::unique_ptr<ChatScreenState> screen = openBen();
        QVERIFY(test::spinUntil([&] { return screen->length() > 120; }));
        LocalCore::reset();

        // An unloaded row is a placeholder and asks for older items.
        ChatMessageModel& model = *screen->messages();
        QVERIFY(model.data(model.index(10), ChatMessageModel::LoadedRole).toBool());
        QVERIFY(!model.data(model.index(60), ChatMessageModel::LoadedRole).toBool());
        QVERIFY(screen->loadingMore());
        // More asking while one request waits changes nothing.
        screen->viewMoved(0, 1999, 4000, 500);
        screen->viewMoved(10, 1500, 4000, 500);
        QVERIFY(!model.data(model.index(61), ChatMessageModel::LoadedRole).toBool());
        QCOMPARE(LocalCore::dispatchCount(fn::Conversation_loadMore.id), 0);
        screen->frameRendered();
        screen->frameRendered();
        QVERIFY(test::spinUntil([&] { return !screen->loadingMore(); }));
        QCOMPARE(LocalCore::dispatchCount(fn::Conversation_loadMore.id), 1);
        QVERIFY(test::spinUntil([&] { return model.data(model.index(60), ChatMessageModel::LoadedRole).toBool(); }));

        // Enough older content above the viewport: nothing more is asked.
        QVERIFY(test::spinUntil([&] {
            screen->frameRendered();
            return !screen->loadingMore();
        }));
        LocalCore::reset();
        screen->viewMoved(10, 2000, 4000, 500);
        screen->frameRendered();
        QVERIFY(!screen->loadingMore());
        QTest::qWait(100);
        QCOMPARE(LocalCore::dispatchCount(fn::Conversation_loadMore.id), 0);
    }

    // Holding the pointer within 60 px of the list's top scrolls toward older
    // rows, of its bottom toward the newest, faster toward the edge (13 px
    // every 16 ms at most); in between, on release or without the button it
    // stops, and the list never passes its ends.
    void heldPointerNearAnEdgeScrollsTheList()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        QSignalSpy moves(screen.get(), &ChatScreenState::scrollToOffsetRequested);
        const auto lastMove = [&] { return moves.isEmpty() ? qreal(-1) : moves.constLast().at(0).toReal(); };
        const qreal height = 500;
        const struct {
            qreal y;
            qreal step;
        } cases[] = {{-10, 13}, {0, 13}, {30, 6.5}, {45, 3.25}, {60, 0}, {250, 0}, {440, 0},
                     {470, -6.5}, {500, -13}, {520, -13}};
        for (const auto& c : cases) {
            screen->viewMoved(100, 3000, 4000, height);
            moves.clear();
            screen->selectionDrag(true, c.y, height);
            m_clock.advance(std::chrono::milliseconds(16));
            if (c.step == 0)
                QVERIFY2(moves.isEmpty(), qPrintable(QString::number(c.y)));
            else
                QVERIFY2(qFuzzyCompare(lastMove(), 100 + c.step), qPrintable(QString::number(c.y)));
            m_clock.advance(std::chrono::milliseconds(32));
            if (c.step != 0)
                QVERIFY2(qFuzzyCompare(lastMove(), 100 + 3 * c.step), qPrintable(QString::number(c.y)));
            screen->stopSelectionAutoScroll();
        }

        // Released, or moved without the button: no further step.
        screen->viewMoved(100, 3000, 4000, height);
        screen->selectionDrag(true, 0, height);
        screen->stopSelectionAutoScroll();
        moves.clear();
        m_clock.advance(std::chrono::milliseconds(100));
        QVERIFY(moves.isEmpty());
        screen->selectionDrag(true, 0, height);
        screen->selectionDrag(false, 0, height);
        m_clock.advance(std::chrono::milliseconds(100));
        QVERIFY(moves.isEmpty());

        // The ends hold: the oldest end at the scroll range, the newest at 0.
        screen->viewMoved(3995, 5, 4000, height);
        moves.clear();
        screen->selectionDrag(true, 0, height);
        m_clock.advance(std::chrono::milliseconds(16 * 5));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(lastMove(), qreal(4000));
        screen->viewMoved(5, 3995, 4000, height);
        moves.clear();
        screen->selectionDrag(true, height, height);
        m_clock.advance(std::chrono::milliseconds(16 * 5));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(lastMove(), qreal(0));
        // Without a scroll position the next tick stops it.
        screen->viewCleared();
        moves.clear();
        m_clock.advance(std::chrono::milliseconds(100));
        QVERIFY(moves.isEmpty());
        screen->stopSelectionAutoScroll();
    }

    void quotedMessageOlderThanTheLoadedOnesIsFound()
    {
        benSends(QStringLiteral("needle"));
        QString needle;
        {
            std::unique_ptr<ChatScreenState> probe = openBen();
            QVERIFY(arrives(*probe, QStringLiteral("needle")));
            needle = newest(*probe)->id.toString(QUuid::WithoutBraces);
        }
        CoreCalls::sync<Unit>(fn::Test_fillConversation, conversationOf(ann(), benUid()), int64_t(200));
        std::unique_ptr<ChatScreenState> screen = openBen();
        QVERIFY(test::spinUntil([&] { return textOf(newest(*screen)).startsWith(QLatin1String("message")); }));
        QVERIFY(!screen->indexOfMessage(needle));
        screen->viewMoved(0, 10000, 20000, 500);
        QSignalSpy moved(screen.get(), &ChatScreenState::scrollToOffsetRequested);
        QSignalSpy revealed(screen.get(), &ChatScreenState::revealRequested);

        finish(screen->jumpTo(needle));
        const std::optional<qint64> position = screen->indexOfMessage(needle);
        QVERIFY(position);
        QCOMPARE(screen->highlightId(), needle);
        QCOMPARE(moved.count(), 1);
        screen->frameRendered();
        QCOMPARE(revealed.count(), 1);
        QCOMPARE(revealed.at(0).at(0).toInt(), int(screen->length() - 1 - *position));
        QCOMPARE(revealed.at(0).at(1).toReal(), 0.5);
        QVERIFY(revealed.at(0).at(2).toBool());
        // Highlighted for 1.5 s.
        m_clock.advance(std::chrono::milliseconds(1400));
        QCOMPARE(screen->highlightId(), needle);
        m_clock.advance(std::chrono::milliseconds(100));
        QCOMPARE(screen->highlightId(), QString());

        // Not found within 20 rounds: nothing moves.
        LocalCore::reset();
        finish(screen->jumpTo(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QCOMPARE(LocalCore::dispatchCount(fn::Conversation_loadMore.id), ChatScreenState::jumpRounds);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(screen->highlightId(), QString());
    }

    void brokenStreamIsReopenedAfterASecond()
    {
        // Nobody with this identifier: the conversation stream ends with an error.
        LocalCore::reset();
        const Uid nobody(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-0000000000ee}")));
        std::unique_ptr<ChatScreenState> screen = openScreen(nobody.toString());
        QVERIFY(test::spinUntil([&] { return LocalCore::dispatchCount(fn::ConversationList_getByUid.id) == 1; }));
        QTest::qWait(100);
        QVERIFY(!screen->hasConversation());
        QCOMPARE(LocalCore::dispatchCount(fn::ConversationList_getByUid.id), 1);
        m_clock.advance(std::chrono::milliseconds(999));
        QCOMPARE(LocalCore::dispatchCount(fn::ConversationList_getByUid.id), 1);
        m_clock.advance(std::chrono::milliseconds(1));
        QVERIFY(test::spinUntil([&] { return LocalCore::dispatchCount(fn::ConversationList_getByUid.id) == 2; }));
    }

    void addressWithoutAConversationGoesToTheList()
    {
        AppRouter router;
        router.go(QStringLiteral("/conversations"));
        router.push(QStringLiteral("/settings/about"));
        auto screen = std::make_unique<ChatScreenState>();
        screen->setRouter(&router);
        screen->setUid(QStringLiteral("not-a-uid"));
        QTest::ignoreMessage(QtWarningMsg, "chat: \"not-a-uid\" is no conversation");
        screen->start({MessagingCalls::writeOnlyConversationList(ann()), MessagingCalls::writeOnlyContactList(ann()),
                       annUid(), MessagingCalls::writeOnlyAttachmentList(ann())});
        QCOMPARE(router.location(), QStringLiteral("/conversations"));
        QVERIFY(!screen->hasConversation());
    }

    // A click on a sender's avatar opens that contact's profile below its
    // chat, or the user's own profile.
    void avatarOpensTheSendersProfile()
    {
        AppRouter router;
        router.go(QStringLiteral("/conversations/") + benUid().toString());
        std::unique_ptr<ChatScreenState> screen = openBen();
        screen->setRouter(&router);
        screen->openSenderProfile(benUid().toString());
        QCOMPARE(router.location(), QStringLiteral("/conversations/") + benUid().toString() + QStringLiteral("/profile"));
        screen->openSenderProfile(annUid().toString());
        QCOMPARE(router.location(), QStringLiteral("/settings/profile"));
    }

    // Group event lines name the user "You" and a member by the contact's
    // name once it has arrived; the user is never looked up as a contact.
    void groupEventsNameTheUserYou()
    {
        const QString annProfile = m_people.profileDir("ann");
        for (const Uid& member : {annUid(), benUid()})
            LocalCore::control({{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", benUid().toString()},
                                {"payload", QJsonObject{{"kind", "groupEvent"}, {"event", "memberJoined"},
                                                        {"member", member.toString()}, {"permission", 1}}}});
        std::unique_ptr<ChatScreenState> screen = openBen();
        ChatMessageModel* rows = screen->messages();
        const auto memberName = [&](int listIndex) {
            return rows->data(rows->index(listIndex), ChatMessageModel::EventRole).toMap().value("memberName").toString();
        };
        QVERIFY(test::spinUntil([&] { return !memberName(0).isEmpty() && memberName(1) == QStringLiteral("You"); }));
        QCOMPARE(memberName(0), screen->contactName(benUid().toString()));
        QVERIFY(memberName(0) != QStringLiteral("You"));
    }

    void reactionPanelStandsAboveWithLittleRoomBelow_data()
    {
        QTest::addColumn<qreal>("rowBottom");
        QTest::addColumn<qreal>("listBottom");
        QTest::addColumn<bool>("above");
        QTest::newRow("52 px below") << 100.0 << 152.0 << false;
        QTest::newRow("51 px below") << 100.0 << 151.0 << true;
        QTest::newRow("on the edge") << 600.0 << 600.0 << true;
        QTest::newRow("far above") << 100.0 << 600.0 << false;
    }
    void reactionPanelStandsAboveWithLittleRoomBelow()
    {
        QFETCH(qreal, rowBottom);
        QFETCH(qreal, listBottom);
        QFETCH(bool, above);
        QCOMPARE(ChatScreenState::reactionPanelAbove(rowBottom, listBottom), above);
    }

    // A text over the core's limit: the failure sheet (sendFailed) with the
    // core's reason, the text back in the emptied field, and nothing stored
    // on either side.
    void overlongTextIsRefusedAndNothingStored()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        benSends(QStringLiteral("before the long one"));
        QVERIFY(arrives(*screen, QStringLiteral("before the long one")));
        const int annLength = screen->length();
        const qint64 benLength = ConversationCalls::length(conversationOf(ben(), annUid()));
        ChatDrafts::instance().clearAll();
        QSignalSpy failed(screen.get(), &ChatScreenState::sendFailed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("chat: a text could not be sent"));
        const QString huge(16 * 1024 * 1024, QLatin1Char('x'));
        screen->send(huge);
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("the text is too long: 16777216 bytes, at most 65536"));
        QVERIFY(failed.at(0).at(1).toBool());
        QCOMPARE(ChatDrafts::instance().text(benUid().toString()), huge);
        ChatDrafts::instance().clearAll();

        LocalCore::waitIdle();
        QTest::qWait(300);
        QCOMPARE(screen->length(), annLength);
        QCOMPARE(textOf(newest(*screen)), QStringLiteral("before the long one"));
        QCOMPARE(ConversationCalls::length(conversationOf(ben(), annUid())), benLength);
    }

    // A message stored before the limit held (planted through the core's
    // test control): its row takes only the first part, the full-text view
    // gets all of it in pieces, and closing the view lets the text go.
    void storedLongTextShowsItsFirstPart()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        QString text;
        // Just under the 1 MiB a text read from the core may take (what a
        // peer's core hands over past that is cut where it is read).
        for (int i = 0; text.size() + 64 < 1024 * 1024; ++i)
            text += QStringLiteral("line %1 of a long text, see www.example.com/%1\n").arg(i);
        const QJsonObject planted = LocalCore::control(
            {{"cmd", "append_item"}, {"profile", m_people.profileDir("ann")}, {"conversation", benUid().toString()},
             {"payload", QJsonObject{{"kind", "text"}, {"text", text}}}});
        const QString id = planted.value("id").toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(test::spinUntil([&] { return newest(*screen) && newest(*screen)->id == QUuid(id); }));

        const ChatRow& row = screen->rowAt(0);
        QCOMPARE(row.id, id);
        QVERIFY(row.textCut);
        QVERIFY(row.text.size() <= BoundedText::bubbleLength);
        QVERIFY(text.startsWith(row.text));
        QCOMPARE(screen->messages()->data(screen->messages()->index(0), ChatMessageModel::TextCutRole), QVariant(true));

        QSignalSpy opened(screen.get(), &ChatScreenState::fullTextOpened);
        screen->openFullText(id);
        QCOMPARE(opened.count(), 1);
        ChatFullTextModel* full = screen->fullText();
        QCOMPARE(full->text(), text.trimmed());
        QVERIFY(full->rowCount() >= text.size() / ChatFullTextModel::pieceLength);
        QCOMPARE(full->data(full->index(0), ChatFullTextModel::PieceRole).toString().section('\n', 0, 0),
                 QStringLiteral("line 0 of a long text, see www.example.com/0"));
        screen->closeFullText();
        QVERIFY(full->empty());
        QCOMPARE(full->rowCount(), 0);

        // Neither a gone message nor another kind opens the view.
        screen->openFullText(QStringLiteral("00000000-0000-4000-8000-00000000abcd"));
        QCOMPARE(opened.count(), 1);
    }

    // Last: signs Ann in elsewhere, after which her session may not send.
    void failedSendPutsTheTextBack()
    {
        std::unique_ptr<ChatScreenState> screen = openBen();
        m_people.use("ann-elsewhere");
        App::open(LocalAccounts::signIn("ann", "Ann-Pass"));
        ChatDrafts::instance().clearAll();
        QSignalSpy failed(screen.get(), &ChatScreenState::sendFailed);
        QSignalSpy restored(screen.get(), &ChatScreenState::draftRestored);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("chat: a text could not be sent"));
        screen->send(QStringLiteral("lost?"));
        QVERIFY(failed.wait(5000));
        QVERIFY(failed.at(0).at(1).toBool());
        QCOMPARE(restored.count(), 1);
        QCOMPARE(ChatDrafts::instance().text(benUid().toString()), QStringLiteral("lost?"));

        // Typed again meanwhile: the field's text stays, nothing is overwritten.
        ChatDrafts::instance().setText(benUid().toString(), QStringLiteral("newer"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("chat: a text could not be sent"));
        screen->send(QStringLiteral("second"));
        QVERIFY(failed.wait(5000));
        QVERIFY(!failed.at(1).at(1).toBool());
        QCOMPARE(ChatDrafts::instance().text(benUid().toString()), QStringLiteral("newer"));
    }
};

MERVANTA_TEST_MAIN(ChatScreenTest)
#include "tst_chat_screen.moc"

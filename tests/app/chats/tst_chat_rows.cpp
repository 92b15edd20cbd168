// What each chat row shows from its item and neighbours: date headers in
// local time, and in groups the sender's name on the first row of a run and
// the avatar on the last.

#include "app/chats/chat/models/chat_row.h"
#include "tests/support/local_accounts.h"

#include <QDateTime>
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {

// The ids differ only in their last digit. They are built before main runs, so their toString() is
// left to the test slots, which come after initTestCase has started the core.
const Uid own(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000a}")));
const Uid peer(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000b}")));
const Uid other(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000c}")));
const Uid group(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000d}")));

// Passing a chrono duration keeps the unit explicit, so nothing is scaled by hand.
MicrosecondTime at(const QDateTime& local)
{
    return MicrosecondTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

// Sender and direction are independent: text(std::nullopt, t) is a received item that names no
// sender, and the user's own items need outgoing set to true. Each call makes a fresh id, so items
// with equal arguments stay distinct.
ConversationItem text(std::optional<Uid> sender, MicrosecondTime time, bool outgoing = false)
{
    ConversationItem item;
    item.id = QUuid::createUuid();
    item.sender = sender;
    item.direction = outgoing ? ConversationDirection::outgoing : ConversationDirection::incoming;
    item.timestamp = time;
    item.payload.value = ConversationPayload::Text{QStringLiteral("hi")};
    return item;
}

// The rows of items given oldest first.
QList<ChatRow> rowsOf(const QList<ConversationItem>& items, bool isGroup, MicrosecondTime now)
{
    QList<ChatRow> rows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The oldest item has no older neighbour and the newest no newer one. Of three items, row
        // 1 is made with items 0 and 2, row 0 with none and item 1.
        const std::optional<ConversationItem> older = i > 0 ? std::optional(items[i - 1]) : std::nullopt;
        const std::optional<ConversationItem> newer = i + 1 < items.size() ? std::optional(items[i + 1]) : std::nullopt;
        rows << ChatRow::make(items[i], older, newer, isGroup, own, isGroup ? group : peer, now);
    }
    return rows;
}

} // namespace

// Each slot builds its own items, so the slots share nothing but the started core.
class ChatRowsTest : public QObject {
    Q_OBJECT

private:
    test::LocalAccounts m_accounts;

private slots:
    // Identifiers take their text form from the core library.
    void initTestCase()
    {
        // A failure here ends initTestCase before start(), and Qt Test then runs none of the test
        // slots.
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
    }

    void dateHeadersFollowTheLocalDay()
    {
        // The times are built in local time, so the expected day change holds in whatever time
        // zone the test runs.
        const QDate day(2025, 3, 5);
        const MicrosecondTime late = at(QDateTime(day, QTime(23, 59), Qt::LocalTime));
        const MicrosecondTime later = at(QDateTime(day, QTime(23, 59, 30), Qt::LocalTime));
        const MicrosecondTime nextDay = at(QDateTime(day.addDays(1), QTime(0, 1), Qt::LocalTime));
        const MicrosecondTime now = at(QDateTime(day.addDays(1), QTime(12, 0), Qt::LocalTime));
        const QList<ChatRow> rows =
            rowsOf({text(peer, late), text(peer, later), text(std::nullopt, nextDay, true)}, false, now);
        // Row 0 has no older neighbour and opens its day. Row 2 follows row 1 by only 90 seconds,
        // but midnight lies between them, so it needs a header too.
        QVERIFY(rows[0].dateHeader);
        QVERIFY(!rows[0].dateIsToday);
        QCOMPARE(rows[0].dateText, QStringLiteral("March 05, 2025"));
        QVERIFY(!rows[1].dateHeader);
        QVERIFY(rows[2].dateHeader);
        QVERIFY(rows[2].dateIsToday);
        QCOMPARE(rows[0].timeText, QStringLiteral("23:59"));
        QCOMPARE(rows[2].timeText, QStringLiteral("00:01"));
    }

    void groupRunsShowNameFirstAndAvatarLast()
    {
        // One time for all items leaves the sender as the only thing that can split a run.
        const MicrosecondTime t = at(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime));
        ConversationItem event = text(other, t);
        event.payload.value = ConversationPayload::GroupEvent{};
        // Oldest first: three of peer, one of the user, one of other, a group event of other.
        const QList<ChatRow> rows = rowsOf({text(peer, t), text(peer, t), text(peer, t), text(std::nullopt, t, true),
                                            text(other, t), event},
                                           true, t);
        // The user's own rows are masked out, so row 3 reads false whatever its showName holds.
        const auto names = [&] {
            QList<bool> shown;
            for (const ChatRow& row : rows)
                shown << (row.showName && !row.outgoing);
            return shown;
        }();
        const auto avatars = [&] {
            QList<bool> shown;
            for (const ChatRow& row : rows)
                shown << (row.showAvatar && !row.outgoing);
            return shown;
        }();
        // Names: peer's run opens at row 0 and other's at row 4. Avatars: peer's run ends at row
        // 2, while row 4 is followed by the event from the same sender and the event shows none,
        // so that run has no avatar.
        QCOMPARE(names, (QList<bool>{true, false, false, false, true, false}));
        QCOMPARE(avatars, (QList<bool>{false, false, true, false, false, false}));
        // Every group row keeps the avatar column, the user's own included.
        for (const ChatRow& row : rows)
            QVERIFY(row.group);
        // Item 3 was made without a sender, so this id comes from the own argument of make.
        QCOMPARE(rows[3].senderUid, own.toString());
    }

    void oneToOneRowsHaveNoGroupColumn()
    {
        const MicrosecondTime t = at(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime));
        // Under the group rules these two rows would form a run, with a name on the first and an
        // avatar on the second.
        for (const ChatRow& row : rowsOf({text(std::nullopt, t), text(std::nullopt, t)}, false, t)) {
            QVERIFY(!row.group);
            QVERIFY(!row.showName);
            QVERIFY(!row.showAvatar);
        }
    }

    void quotationOfTheAnsweredItem()
    {
        const MicrosecondTime t = at(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime));
        ConversationItem quoted = text(std::nullopt, t);
        // The last gap is a tab followed by "here". Outer spaces, newline and tab must come out as
        // single spaces between words.
        quoted.payload.value = ConversationPayload::Text{QStringLiteral(" two\nlines\there ")};
        ConversationItem answer = text(std::nullopt, t, true);
        answer.replyTo = ConversationItem::makeReplyTarget(quoted);
        // The quoted item is not passed to make, so the reply fields can only come from replyTo.
        const ChatRow row = ChatRow::make(answer, std::nullopt, std::nullopt, false, own, peer, t);
        QVERIFY(row.hasReply);
        QCOMPARE(row.replyId, quoted.id.toString(QUuid::WithoutBraces));
        // A received item without a sender is the peer's.
        QCOMPARE(row.replyAuthorUid, peer.toString());
        QCOMPARE(row.replyText, QStringLiteral("two lines here"));

        ConversationItem deleted = text(peer, t);
        // Only the payload changes, so the refusal depends on the deleted kind and not on the
        // sender.
        deleted.payload.value = ConversationPayload::Deleted{};
        QVERIFY(!ChatRow::canReplyTo(deleted));
        QVERIFY(ChatRow::canReplyTo(quoted));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ChatRowsTest)
#include "tst_chat_rows.moc"

/*
 * Checks the one-line preview text and the date made from a conversation item. The helpers at the
 * top wrap a payload in an item with a fixed time and, by default, the incoming direction. A table
 * then pairs payloads and directions with the English text, and a second test compares German
 * previews with the catalogue's own texts instead of fixed strings. The text depends on the
 * payload and its direction, and the date is the formatted timestamp.
 */
#include "app/utils/conversation_info.h"
#include "app/utils/formatters.h"

#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

// Lets QTest::addColumn() and QFETCH carry the type through a QVariant. The macro has to stand
// outside a namespace, which is why it comes before the unnamed one.
Q_DECLARE_METATYPE(ConversationPayload)
Q_DECLARE_METATYPE(ConversationDirection)

namespace {

// An empty reason stands for a call that hasn't ended; the preview is then "Call in progress". The
// twelve seconds appear in none of the expected texts.
ConversationPayload callLog(std::optional<CallEndReason> reason)
{
    return {ConversationPayload::CallLog{false, reason, std::chrono::seconds(12)}};
}

// Takes the variant by value and moves it on, so a row can pass a bare event such as MemberLeft{}.
ConversationPayload group(GroupNotification::Variants event)
{
    return {ConversationPayload::GroupEvent{GroupNotification{std::move(event)}}};
}

ConversationItem itemOf(ConversationPayload payload, ConversationDirection direction = ConversationDirection::incoming)
{
    ConversationItem item;
    item.direction = direction;
    item.payload = std::move(payload);
    // A fixed time keeps the run independent of the clock; previewText() formats the same number
    // to get the date it expects.
    item.timestamp = MicrosecondTime(std::chrono::seconds(1'700'000'000));
    return item;
}

} // namespace

class ConversationInfoTest : public QObject {
    Q_OBJECT

private slots:
    void previewText_data()
    {
        QTest::addColumn<ConversationPayload>("payload");
        QTest::addColumn<ConversationDirection>("direction");
        QTest::addColumn<QString>("text");
        const auto in = ConversationDirection::incoming;
        const auto out = ConversationDirection::outgoing;
        QTest::newRow("incoming text") << ConversationPayload{ConversationPayload::Text{"hi there"}} << in << "hi there";
        // Outgoing items get "You: " before the text, even when the message was deleted or the
        // item is a call.
        QTest::newRow("outgoing text") << ConversationPayload{ConversationPayload::Text{"hi there"}} << out
                                       << "You: hi there";
        QTest::newRow("attachment") << ConversationPayload{ConversationPayload::Attachment{}} << in << "Attachment";
        QTest::newRow("shared contact")
            << ConversationPayload{ConversationPayload::SharedContact{"Dana Roe", "dana", std::nullopt, std::nullopt}}
            << in << "Contact (Dana Roe)";
        QTest::newRow("key change") << ConversationPayload{ConversationPayload::KeyChangedNotification{}} << in
                                    << "Key Exchange";
        QTest::newRow("deleted, outgoing") << ConversationPayload{ConversationPayload::Deleted{}} << out
                                           << "You: This message was deleted";
        QTest::newRow("member joined") << group(GroupNotification::MemberJoined{}) << in
                                       << "A user was added to the group";
        QTest::newRow("permission") << group(GroupNotification::PermissionChanged{}) << in << "Permission change";
        QTest::newRow("member left") << group(GroupNotification::MemberLeft{}) << in << "A user left the group";
        QTest::newRow("created") << group(GroupNotification::GroupCreated{}) << in << "This group was created";
        QTest::newRow("deleted group") << group(GroupNotification::GroupDeleted{}) << in
                                       << "This group has been deleted";
        QTest::newRow("joined conference") << group(GroupNotification::JoinedConference{}) << in
                                           << "A user joined the group call";
        QTest::newRow("left conference") << group(GroupNotification::LeftConference{}) << in
                                         << "A user left the group call";
        QTest::newRow("call running") << callLog(std::nullopt) << in << "Call in progress";
        QTest::newRow("missed") << callLog(CallEndReason::missed) << in << "Missed Call";
        QTest::newRow("unavailable") << callLog(CallEndReason::contactUnavailable) << in << "Contact Unavailable";
        // The wording doesn't follow the reason's name here: networkError reads "Call Failed", and
        // hangup, the normal end, "Successful Call".
        QTest::newRow("network error") << callLog(CallEndReason::networkError) << in << "Call Failed";
        QTest::newRow("busy") << callLog(CallEndReason::busy) << in << "Busy";
        QTest::newRow("rejected") << callLog(CallEndReason::rejected) << in << "Call Rejected";
        QTest::newRow("canceled") << callLog(CallEndReason::canceled) << in << "Call Cancelled";
        QTest::newRow("no answer") << callLog(CallEndReason::noAnswer) << in << "No Answer";
        QTest::newRow("hang-up, outgoing") << callLog(CallEndReason::hangup) << out << "You: Successful Call";
    }
    void previewText()
    {
        QFETCH(ConversationPayload, payload);
        QFETCH(ConversationDirection, direction);
        QFETCH(QString, text);
        const AppLocalizationsEn en;
        const auto [preview, date] = getConversationInfo(itemOf(payload, direction), en);
        QCOMPARE(preview, text);
        // The expected date comes from the formatter itself, so the check holds in whatever time
        // zone and locale the test runs.
        QCOMPARE(date, formatDateTime(MicrosecondTime(std::chrono::seconds(1'700'000'000))));
    }

    // The call record's two outcomes read like the catalogue's general texts
    // in every language.
    void callRecordTextsMatchTheGeneralOnes()
    {
        const AppLocalizationsDe de;
        // Comparing with the catalogue's getters keeps the test valid when a translation is
        // reworded, as long as both texts change together.
        QCOMPARE(conversationPreviewText(itemOf(callLog(CallEndReason::contactUnavailable)), de),
                 de.contactUnavailable());
        QCOMPARE(conversationPreviewText(itemOf(callLog(CallEndReason::noAnswer)), de), de.noAnswer());
        QCOMPARE(conversationPreviewText(itemOf({ConversationPayload::Text{"x"}}, ConversationDirection::outgoing), de),
                 de.you() + QStringLiteral(": x"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ConversationInfoTest)
#include "tst_conversation_info.moc"

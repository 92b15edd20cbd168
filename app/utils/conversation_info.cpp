/*
 * Turns a conversation item into the line and date a list shows. The payload's type selects the
 * text; group events and call records go on to their own helpers, and the outgoing prefix is added
 * last, whatever the payload was. Fixed wording comes from the AppLocalizations passed in, so the
 * result is in that object's language and must be built again when the language changes.
 */
#include "app/utils/conversation_info.h"

#include "app/utils/bounded_text.h"
#include "app/utils/formatters.h"

#include "app_localizations.h"

namespace mervanta {

namespace {

QString groupEventText(const GroupNotification& notification, const AppLocalizations& l)
{
    // std::visit calls the lambda with the alternative the variant holds; the if constexpr chain
    // then picks the message at compile time from that type.
    return std::visit(
        [&l](const auto& event) -> QString {
            using E = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<E, GroupNotification::MemberJoined>) {
                return l.member_added();
            } else if constexpr (std::is_same_v<E, GroupNotification::PermissionChanged>) {
                return l.member_permission_changed();
            } else if constexpr (std::is_same_v<E, GroupNotification::MemberLeft>) {
                return l.member_left();
            } else if constexpr (std::is_same_v<E, GroupNotification::GroupCreated>) {
                return l.group_created();
            } else if constexpr (std::is_same_v<E, GroupNotification::GroupDeleted>) {
                return l.group_deleted();
            } else if constexpr (std::is_same_v<E, GroupNotification::JoinedConference>) {
                return l.conference_joined();
            } else {
                // This last branch takes whatever type is not named above, so a new kind of group
                // event would compile and read as a left conference until it gets its own branch.
                return l.conference_left();
            }
        },
        notification.value);
}

// The call record's own message, the same the call-record bubble shows.
QString callRecordText(const std::optional<CallEndReason>& reason, const AppLocalizations& l)
{
    // No end reason means the call has not ended yet, so this test must come before the reason is
    // dereferenced.
    if (!reason) {
        return l.callRecordOngoing();
    }
    // There is no default case, which lets a compiler warn when a new CallEndReason has no line
    // here.
    switch (*reason) {
    case CallEndReason::missed:
        return l.callRecordMissed();
    case CallEndReason::contactUnavailable:
        return l.callRecordContactUnavailable();
    case CallEndReason::networkError:
        return l.callRecordFailed();
    case CallEndReason::busy:
        return l.callRecordBusy();
    case CallEndReason::rejected:
        return l.callRecordRejected();
    case CallEndReason::canceled:
        return l.callRecordCancelled();
    case CallEndReason::noAnswer:
        return l.callRecordNoAnswer();
    case CallEndReason::hangup:
        return l.callRecordSuccessful();
    }
    // Reached only when the value matches none of the cases.
    return QString();
}

} // namespace

QString conversationPreviewText(const ConversationItem& item, const AppLocalizations& l)
{
    const QString text = std::visit(
        [&l](const auto& payload) -> QString {
            using P = std::decay_t<decltype(payload)>;
            // Branches for other types are discarded at compile time, which is why each may use
            // fields, such as contents, that only its own payload has.
            if constexpr (std::is_same_v<P, ConversationPayload::Text>) {
                // One line shows: a long text is not taken in whole.
                return BoundedText::shortened(payload.contents);
            } else if constexpr (std::is_same_v<P, ConversationPayload::Attachment>) {
                return l.attachment();
            } else if constexpr (std::is_same_v<P, ConversationPayload::SharedContact>) {
                return l.contactSharedSummary(payload.display);
            } else if constexpr (std::is_same_v<P, ConversationPayload::KeyChangedNotification>) {
                return l.keyExchange();
            } else if constexpr (std::is_same_v<P, ConversationPayload::Deleted>) {
                return l.messageDeleted();
            } else if constexpr (std::is_same_v<P, ConversationPayload::GroupEvent>) {
                return groupEventText(payload.notification, l);
            } else if constexpr (std::is_same_v<P, ConversationPayload::CallLog>) {
                return callRecordText(payload.endReason, l);
            } else {
                // A payload type not named above gives an empty text, not an error.
                return QString();
            }
        },
        item.payload.value);
    // The prefix goes on after shortening, so it is not counted in the 512 units: a long outgoing
    // text shows the prefix, up to 512 units and the ellipsis. An empty text still gets the
    // prefix.
    if (item.direction == ConversationDirection::outgoing) {
        return l.you() + QStringLiteral(": ") + text;
    }
    return text;
}

std::pair<QString, QString> getConversationInfo(const ConversationItem& item, const AppLocalizations& localizations)
{
    return {conversationPreviewText(item, localizations), formatDateTime(item.timestamp)};
}

} // namespace mervanta

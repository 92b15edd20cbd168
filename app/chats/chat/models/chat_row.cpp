/*
 * Turns one conversation item into the plain values its chat row shows. make() does the work: it
 * copies the common fields, compares the item with its older and newer neighbours for the date
 * header, name and avatar, then fills the fields of the payload's kind and leaves the others at
 * their defaults. A quoted item goes through the same kind mapping and a short preview. Nothing is
 * kept between calls, so a row has to be made again when its item, a neighbour or the current day
 * changes.
 */
#include "app/chats/chat/models/chat_row.h"

#include "app/chats/chat/engine/chat_text_content.h"
#include "app/utils/formatters.h"
#include "app/utils/icu_date_format.h"

#include <QDateTime>

namespace mervanta {

namespace {

// A missing neighbour, or one without a sender, matches nobody, so a run of messages starts or
// ends there.
bool sameSender(const std::optional<ConversationItem>& neighbour, const Uid& sender)
{
    return neighbour && neighbour->sender && *neighbour->sender == sender;
}

// The one-line preview of a quoted item: its text, a shared contact's name,
// "video" for a video call, or for an attachment its media kind ("image",
// "voiceNote", or empty for a plain file).
QString previewOf(const ConversationItem& item)
{
    const auto& value = item.payload.value;
    if (const auto* text = std::get_if<ConversationPayload::Text>(&value))
        return ChatTextContent::oneLine(text->contents);
    if (const auto* card = std::get_if<ConversationPayload::SharedContact>(&value))
        return card->display;
    if (const auto* call = std::get_if<ConversationPayload::CallLog>(&value))
        return call->videoCall ? QStringLiteral("video") : QString();
    if (const auto* file = std::get_if<ConversationPayload::Attachment>(&value)) {
        if (!file->media)
            return QString();
        // Media that is not an image counts as a voice note.
        return std::holds_alternative<AttachmentMediaInfo::Image>(file->media->value) ? QStringLiteral("image")
                                                                            : QStringLiteral("voiceNote");
    }
    // Deleted messages, key notices and group events have no preview text; the reply's kind tells
    // them apart.
    return QString();
}

} // namespace

ChatRow::Kind ChatRow::kindOf(const ConversationItem& item)
{
    // The cases are positions in the payload variant, so they have to follow the order of its
    // alternatives; one inserted in the middle would shift the rest without an error. They are not
    // the values of Kind: index 0 gives deleted, which is 2 there. An index past 5 is taken as a
    // call record.
    switch (item.payload.value.index()) {
    case 0: return Kind::deleted;
    case 1: return Kind::text;
    case 2: return Kind::attachment;
    case 3: return Kind::sharedContact;
    case 4: return Kind::keyChanged;
    case 5: return Kind::groupEvent;
    default: return Kind::callRecord;
    }
}

bool ChatRow::canReplyTo(const ConversationItem& item)
{
    const Kind kind = kindOf(item);
    return kind != Kind::callRecord && kind != Kind::groupEvent && kind != Kind::keyChanged && kind != Kind::deleted;
}

QDate ChatRow::localDay(MicrosecondTime instant)
{
    // The day is taken in the device's time zone, so messages at 23:59 and 00:01 local time fall
    // on different days though two minutes apart.
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

ChatRow ChatRow::make(const ConversationItem& item, const std::optional<ConversationItem>& older,
                      const std::optional<ConversationItem>& newer, bool group, const Uid& own,
                      const Uid& conversation, MicrosecondTime now)
{
    ChatRow row;
    row.kind = kindOf(item);
    row.id = item.id.toString(QUuid::WithoutBraces);
    row.outgoing = item.direction == ConversationDirection::outgoing;
    row.read = item.read;
    row.edited = item.edited;
    row.forwarded = item.forwarded;
    row.status = static_cast<int>(item.status);
    row.time = item.timestamp;
    row.timeText = formatTimestamp(item.timestamp);

    const QDate day = localDay(item.timestamp);
    // The oldest item has no older neighbour and gets a header too. Otherwise the header stands on
    // the first item of each day.
    row.dateHeader = !older || localDay(older->timestamp) != day;
    if (row.dateHeader) {
        // This is fixed when the row is made, so after midnight the row keeps the old answer until
        // it is made again.
        row.dateIsToday = day == localDay(now);
        row.dateText = IcuDateFormat::pattern(item.timestamp, QStringLiteral("MMMM dd, yyyy"));
    }

    // An item that names no sender is put down to the user.
    const Uid sender = item.sender.value_or(own);
    row.senderUid = sender.toString();
    row.group = group;
    // The older neighbour decides the name and the newer one the avatar. In a group with messages
    // from A, A and B, oldest first, the first row shows A's name, the second A's avatar, and the
    // third both for B if nothing follows.
    row.showName = group && !sameSender(older, sender);
    row.showAvatar = group && !sameSender(newer, sender) && row.kind != Kind::groupEvent;

    if (const auto* text = std::get_if<ConversationPayload::Text>(&item.payload.value)) {
        row.text = ChatTextContent::shownPart(text->contents);
        // The comparison uses the trimmed length, so blanks around a message do not mark it as
        // cut.
        row.textCut = row.text.size() < QStringView(text->contents).trimmed().size();
    }
    if (const auto* attachment = std::get_if<ConversationPayload::Attachment>(&item.payload.value)) {
        row.attachmentId = attachment->id.toString(QUuid::WithoutBraces);
        if (attachment->media) {
            // Voice notes and plain files carry no picture size and keep 0 for both sides.
            if (const auto* image = std::get_if<AttachmentMediaInfo::Image>(&attachment->media->value)) {
                row.mediaWidth = int(image->dimensions.width);
                row.mediaHeight = int(image->dimensions.height);
            }
        }
    }
    if (const auto* card = std::get_if<ConversationPayload::SharedContact>(&item.payload.value)) {
        row.cardDisplay = card->display;
        row.cardAlias = card->alias;
        row.cardEmail = card->email.value_or(QString());
    }
    if (const auto* call = std::get_if<ConversationPayload::CallLog>(&item.payload.value)) {
        row.endReason = call->endReason ? static_cast<int>(*call->endReason) : -1;
        row.callDuration = formatDuration(call->duration);
    }
    if (const auto* event = std::get_if<ConversationPayload::GroupEvent>(&item.payload.value)) {
        const auto& value = event->notification.value;
        row.groupEvent = int(value.index());
        // This asks the item and not senderUid, which was filled with the user's own uid when the
        // sender was missing.
        row.hasSender = item.sender.has_value();
        // For a join, a permission change or a leave, the member is the person the event is about.
        // For other events it is the sender, and it stays empty if there is none.
        if (const auto* joined = std::get_if<GroupNotification::MemberJoined>(&value))
            row.memberUid = joined->member.toString();
        else if (const auto* changed = std::get_if<GroupNotification::PermissionChanged>(&value)) {
            row.memberUid = changed->member.toString();
            row.permission = static_cast<int>(changed->permission);
        } else if (const auto* left = std::get_if<GroupNotification::MemberLeft>(&value))
            row.memberUid = left->member.toString();
        else if (item.sender)
            row.memberUid = item.sender->toString();
    }
    if (const auto* key = std::get_if<ConversationPayload::KeyChangedNotification>(&item.payload.value))
        row.fingerprint = key->fingerprint.value_or(QString()).toUpper();

    if (item.replyTo) {
        // Only one level is followed: if the quoted item is itself a reply, its own quotation is
        // not looked at.
        const ConversationItem& quoted = *item.replyTo;
        row.hasReply = true;
        row.replyId = quoted.id.toString(QUuid::WithoutBraces);
        row.replyOutgoing = quoted.direction == ConversationDirection::outgoing;
        row.replyAuthorUid = quoted.sender.value_or(conversation).toString();
        row.replyKind = static_cast<int>(kindOf(quoted));
        row.replyText = previewOf(quoted);
    }
    // Reactions keep the item's order, repeats included. If the user's own are A and then B,
    // myReaction stays A while lastOwnReaction ends as B.
    for (const auto& [who, reaction] : item.reactions) {
        row.reactions << reaction;
        if (who == own) {
            if (row.myReaction.isEmpty())
                row.myReaction = reaction;
            row.lastOwnReaction = reaction;
        }
    }
    return row;
}

} // namespace mervanta

#pragma once

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

// What one row of the chat list shows, worked out from its item and its two
// neighbours. Plain values, so the list model only reads them.
struct ChatRow {
    enum class Kind { placeholder, text, deleted, keyChanged, attachment, sharedContact, groupEvent, callRecord };

    Kind kind = Kind::placeholder;
    QString id;
    bool outgoing = false;
    bool read = false;
    bool edited = false;
    bool forwarded = false;
    int status = 0;
    // A text message: what its bubble shows (the first part of a long
    // text), and whether the text goes on past it.
    QString text;
    bool textCut = false;
    MicrosecondTime time{};
    QString timeText;
    // A date header above the row: "today" or the full date.
    bool dateHeader = false;
    bool dateIsToday = false;
    QString dateText;
    // Group conversations: the sender's name above the first row of a run,
    // the avatar beside the last, an empty column otherwise.
    bool group = false;
    bool showName = false;
    bool showAvatar = false;
    QString senderUid;
    // The quotation of the answered item.
    bool hasReply = false;
    QString replyId;
    bool replyOutgoing = false;
    QString replyAuthorUid;
    int replyKind = 0;
    QString replyText;
    QString fingerprint;
    QStringList reactions;
    // The user's own reaction: the first one (the quick panel's), and the
    // last one (the strip's own chip); empty without one.
    QString myReaction;
    QString lastOwnReaction;
    // Attachments: the stored attachment's id and the picture size the
    // message carries (0 × 0 without one).
    QString attachmentId;
    int mediaWidth = 0;
    int mediaHeight = 0;
    // Contact cards: the shared person's names and e-mail.
    QString cardDisplay;
    QString cardAlias;
    QString cardEmail;
    // Call records: the end reason's index (-1 while the call goes on) and
    // the duration text.
    int endReason = -1;
    QString callDuration;
    // Group events: the event's index, its member (empty for events
    // without one), the permission (0 admin, 1 user) and whether the item
    // names a sender.
    int groupEvent = -1;
    QString memberUid;
    int permission = 1;
    bool hasSender = false;

    // The row of `item` between its older and newer neighbours.
    static ChatRow make(const ConversationItem& item, const std::optional<ConversationItem>& older,
                        const std::optional<ConversationItem>& newer, bool group, const Uid& own,
                        const Uid& conversation, MicrosecondTime now);
    // Whether a reply may quote the item: not call records, group events,
    // key notices or deleted messages.
    static bool canReplyTo(const ConversationItem& item);
    static Kind kindOf(const ConversationItem& item);
    // The local calendar day of an instant, for the date headers.
    static QDate localDay(MicrosecondTime instant);
};

} // namespace mervanta

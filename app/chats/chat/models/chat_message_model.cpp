/*
 * Feeds the chat list to the view without storing rows: the model keeps a count and a pointer to
 * the screen state, and data() fetches the row from the state at each read. The state reports
 * changes through two calls. snapshotChanged() is where the count changes, between the begin and
 * end calls a view relies on, so rowCount() and the view agree. decorationChanged() leaves the
 * count alone and announces the roles whose values come from the state at read time, such as
 * names, divider and selection.
 */
#include "app/chats/chat/models/chat_message_model.h"

#include "app/chats/chat/states/chat_screen_state.h"

namespace mervanta {

// The state is also the QObject parent, so the model is deleted along with the state it reads
// from.
ChatMessageModel::ChatMessageModel(ChatScreenState* state) : QAbstractListModel(state), m_state(state) {}

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: an item has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_count;
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    // An index at or past the count gets an empty value here, so rowAt() is asked only for rows
    // the model has announced.
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const ChatRow& row = m_state->rowAt(index.row());
    switch (role) {
    // A placeholder still answers the other roles from its fields, so a delegate has to look at
    // this role to tell it from a real item.
    case LoadedRole: return row.kind != ChatRow::Kind::placeholder;
    case KindRole: return static_cast<int>(row.kind);
    case MessageIdRole: return row.id;
    case OutgoingRole: return row.outgoing;
    case EditedRole: return row.edited;
    case ForwardedRole: return row.forwarded;
    case StatusRole: return row.status;
    case TextRole: return row.text;
    case TextCutRole: return row.textCut;
    case TimeTextRole: return row.timeText;
    case DateHeaderRole: return row.dateHeader;
    case DateIsTodayRole: return row.dateIsToday;
    case DateTextRole: return row.dateText;
    case FirstUnreadRole: return m_state->isDividerRow(index.row());
    // The id test keeps a row without an id, such as a default one, from matching an empty
    // highlight id.
    case HighlightedRole: return !row.id.isEmpty() && row.id == m_state->highlightId();
    case GroupRole: return row.group;
    // Own messages show no name or avatar, even where the row marks the start or end of a run.
    case ShowNameRole: return row.showName && !row.outgoing;
    case ShowAvatarRole: return row.showAvatar && !row.outgoing;
    case SenderUidRole: return row.senderUid;
    // The name is looked up at each read and not kept in the row, so a renamed contact needs only
    // decorationChanged().
    case SenderNameRole: return m_state->contactName(row.senderUid);
    case HasReplyRole: return row.hasReply;
    case ReplyIdRole: return row.replyId;
    case ReplyOutgoingRole: return row.replyOutgoing;
    case ReplyAuthorRole: return row.hasReply ? m_state->contactName(row.replyAuthorUid) : QString();
    case ReplyKindRole: return row.replyKind;
    case ReplyTextRole: return row.replyText;
    case FingerprintRole: return row.fingerprint;
    case ReactionsRole: return row.reactions;
    case MyReactionRole: return row.myReaction;
    case EventRole: {
        // Other kinds get an empty map, which QML can still read fields from, and the name lookup
        // below is skipped.
        if (row.kind != ChatRow::Kind::sharedContact && row.kind != ChatRow::Kind::callRecord
            && row.kind != ChatRow::Kind::groupEvent)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("cardDisplay"), row.cardDisplay},
                           {QStringLiteral("cardAlias"), row.cardAlias},
                           {QStringLiteral("cardEmail"), row.cardEmail},
                           {QStringLiteral("endReason"), row.endReason},
                           {QStringLiteral("callDuration"), row.callDuration},
                           {QStringLiteral("groupEvent"), row.groupEvent},
                           {QStringLiteral("permission"), row.permission},
                           {QStringLiteral("hasSender"), row.hasSender},
                           {QStringLiteral("memberName"),
                            row.memberUid.isEmpty() ? QString() : m_state->contactName(row.memberUid)}};
    }
    case LastOwnReactionRole: return row.lastOwnReaction;
    case PanelWantedRole: return !row.id.isEmpty() && row.id == m_state->reactionPanelId();
    case AttachmentIdRole: return row.attachmentId;
    case MediaWidthRole: return row.mediaWidth;
    case MediaHeightRole: return row.mediaHeight;
    case SelectedRole: return m_state->isSelected(row.id);
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    // Delegates bind to these names, so a role left out here cannot be reached by name from QML.
    return {
        {LoadedRole, "loaded"},
        {KindRole, "kind"},
        {MessageIdRole, "messageId"},
        {OutgoingRole, "outgoing"},
        {EditedRole, "edited"},
        {ForwardedRole, "forwarded"},
        {StatusRole, "status"},
        {TextRole, "text"},
        {TextCutRole, "textCut"},
        {TimeTextRole, "timeText"},
        {DateHeaderRole, "dateHeader"},
        {DateIsTodayRole, "dateIsToday"},
        {DateTextRole, "dateText"},
        {FirstUnreadRole, "firstUnread"},
        {HighlightedRole, "highlighted"},
        {GroupRole, "group"},
        {ShowNameRole, "showName"},
        {ShowAvatarRole, "showAvatar"},
        {SenderUidRole, "senderUid"},
        {SenderNameRole, "senderName"},
        {HasReplyRole, "hasReply"},
        {ReplyIdRole, "replyId"},
        {ReplyOutgoingRole, "replyOutgoing"},
        {ReplyAuthorRole, "replyAuthor"},
        {ReplyKindRole, "replyKind"},
        {ReplyTextRole, "replyText"},
        {FingerprintRole, "fingerprint"},
        {ReactionsRole, "reactions"},
        {MyReactionRole, "myReaction"},
        {EventRole, "event"},
        {LastOwnReactionRole, "lastOwnReaction"},
        {PanelWantedRole, "panelWanted"},
        {AttachmentIdRole, "attachmentId"},
        {MediaWidthRole, "mediaWidth"},
        {MediaHeightRole, "mediaHeight"},
        {SelectedRole, "selected"},
    };
}

void ChatMessageModel::snapshotChanged(int oldLength, int length, int added)
{
    // The caller's old length has to be the count the view knows; the insert below is worked out
    // from it.
    Q_ASSERT(oldLength == m_count);
    // Only pure growth at the newest end is an insert. From 50 items, 2 added and a length of 52
    // insert rows 0 and 1, and the old row 0 becomes row 2. With 2 added but a length of 51
    // something else left, so the list is reset.
    if (added > 0 && oldLength + added == length) {
        beginInsertRows({}, 0, added - 1);
        m_count = length;
        endInsertRows();
    } else if (length != oldLength) {
        // Items went away or the window moved: the list starts over.
        beginResetModel();
        m_count = length;
        endResetModel();
        return;
    }
    // Rows just inserted are read fresh by the view, so after that insert only rows 2 to 51 are
    // announced. They are announced for all roles, since a new neighbour can change a row's name
    // or avatar.
    const int first = added > 0 ? added : 0;
    // Filling an empty list leaves no older rows: 3 added to 0 gives a count of 3 and a first of
    // 3, and no signal.
    if (m_count > first)
        emit dataChanged(index(first), index(m_count - 1));
}

void ChatMessageModel::decorationChanged()
{
    // Naming the roles spares delegates from reading the rest again. EventRole is among them
    // because its map holds a member's name.
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1),
                         {FirstUnreadRole, HighlightedRole, SenderNameRole, ReplyAuthorRole, PanelWantedRole, SelectedRole,
                          EventRole});
}

} // namespace mervanta

#include "moc_chat_message_model.cpp"

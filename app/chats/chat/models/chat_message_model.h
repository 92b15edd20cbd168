#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class ChatScreenState;

// The rows of the chat list over the screen's latest conversation snapshot:
// list index 0 is the newest item. Rows are worked out only when the view
// asks for them (the view builds rows near the viewport only).
class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen state makes its model")

public:
    enum Role {
        LoadedRole = Qt::UserRole + 1,
        KindRole,
        MessageIdRole,
        OutgoingRole,
        EditedRole,
        ForwardedRole,
        StatusRole,
        TextRole,
        TextCutRole,
        TimeTextRole,
        DateHeaderRole,
        DateIsTodayRole,
        DateTextRole,
        FirstUnreadRole,
        HighlightedRole,
        GroupRole,
        ShowNameRole,
        ShowAvatarRole,
        SenderUidRole,
        SenderNameRole,
        HasReplyRole,
        ReplyIdRole,
        ReplyOutgoingRole,
        ReplyAuthorRole,
        ReplyKindRole,
        ReplyTextRole,
        FingerprintRole,
        ReactionsRole,
        PanelWantedRole,
        AttachmentIdRole,
        MediaWidthRole,
        MediaHeightRole,
        SelectedRole,
        MyReactionRole,
        LastOwnReactionRole,
        // Contact cards, call records and group events: a map of the row's
        // fields for them (cardDisplay, cardAlias, cardEmail, endReason,
        // callDuration, groupEvent, permission, hasSender, memberName).
        EventRole,
    };
    Q_ENUM(Role)

    explicit ChatMessageModel(ChatScreenState* state);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The list now shows `length` items; `added` new ones came in at the
    // newest end. Rows that stay are told their data may have changed.
    void snapshotChanged(int oldLength, int length, int added);
    // Row data other than the item changed (divider, highlight, names).
    void decorationChanged();

private:
    ChatScreenState* m_state;
    int m_count = 0;
};

} // namespace mervanta

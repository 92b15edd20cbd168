#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class ChatScreenState;

// The reaction details of one message, following the chat screen's copy
// of the item live: the count, a chip per emoji (the user's own first,
// selected), the user's own row and one row per other reaction with the
// reacting person's name (empty until it is known). When the last
// reaction goes, or the item does, it asks to be closed.
class ReactionInfoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::ChatScreenState* chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // [{emoji, count, selected}], the own emoji first.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // The user's own emoji; empty without one.
    Q_PROPERTY(QString mine READ mine NOTIFY changed)
    // [{uid, emoji, name}] for the others' reactions, in order.
    Q_PROPERTY(QVariantList others READ others NOTIFY changed)
    // The quoted message: its kind (as the reply capsule takes it), text
    // (on one line, as the capsule previews it) and whether it is the
    // user's own.
    Q_PROPERTY(int quoteKind READ quoteKind NOTIFY changed)
    Q_PROPERTY(QString quoteText READ quoteText NOTIFY changed)
    Q_PROPERTY(bool quoteOutgoing READ quoteOutgoing NOTIFY changed)
    Q_PROPERTY(QString quoteAuthor READ quoteAuthor NOTIFY changed)

public:
    explicit ReactionInfoState(QObject* parent = nullptr) : QObject(parent) {}

    ChatScreenState* chat() const { return m_chat; }
    void setChat(ChatScreenState* chat);

    bool hasItem() const;
    QString title() const;
    QVariantList chips() const;
    QString mine() const;
    QVariantList others() const;
    int quoteKind() const;
    QString quoteText() const;
    bool quoteOutgoing() const;
    QString quoteAuthor() const;

    // The content's width: at least the smaller of 350 and the room (the
    // window less its insets less 80, not below 0), at most the room.
    Q_INVOKABLE static double contentWidth(double windowWidth, double insets, double implicitWidth);

    // The own row: removes the user's reaction.
    Q_INVOKABLE void remove();
    // A chip: reacts with its emoji (the own one too).
    Q_INVOKABLE void react(const QString& emoji);
    // The emoji sheet's choice: the own emoji removes, another reacts.
    Q_INVOKABLE void pick(const QString& emoji);
    // The close button or the dialog closing itself.
    Q_INVOKABLE void close();

signals:
    void chatChanged();
    void changed();
    // No reaction (or no item) is left: the dialog goes.
    void closeRequested();

private:
    void onItemChanged();

    QPointer<ChatScreenState> m_chat;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace mervanta

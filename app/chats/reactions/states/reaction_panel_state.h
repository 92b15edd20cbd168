#pragma once

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// The quick reactions of a message: the six quick emoji, the user's own
// emoji after them when it is another one, the add button, and the info
// button when the message has reactions. Choosing the own emoji again
// removes it (an empty emoji).
class ReactionPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString myReaction READ myReaction WRITE setMyReaction NOTIFY changed)
    Q_PROPERTY(bool hasReactions READ hasReactions WRITE setHasReactions NOTIFY changed)
    Q_PROPERTY(QStringList emojis READ emojis NOTIFY changed)
    Q_PROPERTY(bool showInfo READ hasReactions NOTIFY changed)
    // Emoji buttons, add, and info when shown.
    Q_PROPERTY(int buttonCount READ buttonCount NOTIFY changed)

public:
    // The panel's run: 240 ms in, 140 ms out; each button's stage lasts
    // 0.55 of it.
    static constexpr int forwardMs = 240;
    static constexpr int reverseMs = 140;
    static constexpr double stageLength = 0.55;

    explicit ReactionPanelState(QObject* parent = nullptr) : QObject(parent) {}

    static const QStringList& quickEmoji();
    // The emoji of the first reaction by `own`; nothing without one.
    static std::optional<QString> myReaction(const ConversationItem& item, const Uid& own);

    const QString& myReaction() const { return m_mine; }
    void setMyReaction(const QString& emoji);
    bool hasReactions() const { return m_hasReactions; }
    void setHasReactions(bool has);
    QStringList emojis() const;
    int buttonCount() const { return int(emojis().size()) + 1 + (m_hasReactions ? 1 : 0); }

    // Where button `index` starts its entry, as a fraction of the run.
    Q_INVOKABLE double stageStart(int index) const;
    // What choosing `emoji` sends: the emoji, or empty (remove) for the
    // user's own.
    Q_INVOKABLE QString reactionFor(const QString& emoji) const;

signals:
    void changed();

private:
    QString m_mine;
    bool m_hasReactions = false;
};

} // namespace mervanta

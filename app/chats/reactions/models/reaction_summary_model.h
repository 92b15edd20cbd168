#pragma once

#include <QAbstractListModel>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace mervanta {

// The chips under a message: one per emoji with its count, the user's own
// first, the others in the order they first appear. A chip whose emoji is
// withdrawn stays, marked removing, until its view reports that its exit
// ran (chipGone); an emoji that comes back during the exit keeps its chip.
// The first reactions a strip is given show at once; later new chips
// animate in.
class ReactionSummaryModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The emoji of every reaction, in the core library's order.
    Q_PROPERTY(QStringList reactions READ reactions WRITE setReactions NOTIFY reactionsChanged)
    // The emoji of the user's last reaction; empty without one.
    Q_PROPERTY(QString ownReaction READ ownReaction WRITE setOwnReaction NOTIFY reactionsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr int inMs = 620;
    static constexpr int outMs = 220;

    enum Role { EmojiRole = Qt::UserRole + 1, CountRole, MineRole, RemovingRole, AnimateInRole };
    Q_ENUM(Role)

    struct Chip {
        QString emoji;
        int count = 0;
        bool mine = false;
        bool removing = false;
        bool animateIn = false;
    };

    explicit ReactionSummaryModel(QObject* parent = nullptr);

    // What a view gives at its creation shows without animation.
    void classBegin() override { m_building = true; }
    void componentComplete() override;

    const QStringList& reactions() const { return m_reactions; }
    void setReactions(const QStringList& reactions);
    const QString& ownReaction() const { return m_own; }
    void setOwnReaction(const QString& emoji);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const std::vector<Chip>& chips() const { return m_chips; }

    // The exit of `emoji`'s chip has run: it leaves, unless it came back.
    Q_INVOKABLE void chipGone(const QString& emoji);

signals:
    void reactionsChanged();
    void countChanged();

private:
    void sync();
    void reorder();

    QStringList m_reactions;
    QString m_own;
    bool m_synced = false;
    bool m_building = false;
    std::vector<Chip> m_chips;
};

} // namespace mervanta

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The whole of one long message for the full-text view, in pieces: the view
// is a list that lays out only the pieces near its viewport, so a text of
// any length opens at once and costs memory for what is on screen only.
// Pieces end after a line break where one is near, else after a space, else
// between two characters.
class ChatFullTextModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen state makes its full-text model")
    Q_PROPERTY(bool empty READ empty NOTIFY textChanged)

public:
    // The most UTF-16 units a piece holds.
    static constexpr qsizetype pieceLength = 2048;

    enum Role { PieceRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Shows `text` trimmed; an empty text leaves the model empty.
    void setText(const QString& text);
    void clear();
    bool empty() const { return m_ends.isEmpty(); }
    const QString& text() const { return m_text; }

    // Where the pieces of `text` end: each end is after the previous one,
    // at most `length` past it, and the last one is the text's size.
    static QList<qsizetype> pieceEnds(QStringView text, qsizetype length = pieceLength);

    int rowCount(const QModelIndex& parent = {}) const override;
    // A piece as shown: without the line break it ends with (the pieces
    // stand one under another).
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void textChanged();

private:
    QString m_text;
    QList<qsizetype> m_ends;
};

} // namespace mervanta

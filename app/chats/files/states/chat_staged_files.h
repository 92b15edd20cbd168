#pragma once

#include "app/services/attachment_sending.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The files staged in a chat, in the order they were added, each with its
// compress flag. Every addition is an entry of its own: the same file
// staged twice shows twice and is sent twice. Entries carry a serial number
// so that a send can take away exactly the entries it sent.
class ChatStagedFiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether any entry asks for compression (the panel's busy text).
    Q_PROPERTY(bool anyCompressed READ anyCompressed NOTIFY countChanged)
    // The rows' tooltips (and names for readers).
    Q_PROPERTY(QString hdText READ hdText CONSTANT)
    Q_PROPERTY(QString removeText READ removeText CONSTANT)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, IconRole, CompressibleRole, CompressRole };

    struct Entry {
        quint64 serial = 0;
        StagedFile file;
    };

    explicit ChatStagedFiles(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool anyCompressed() const;
    const QList<Entry>& entries() const { return m_entries; }
    QList<StagedFile> files() const;
    QStringList paths() const;

    void add(const QStringList& paths, bool compress);
    Q_INVOKABLE void removeAt(int row);
    // The panel's remove button: logged, then removed.
    Q_INVOKABLE void removeFromPanel(int row);
    QString hdText() const;
    QString removeText() const;
    Q_INVOKABLE void setCompressAt(int row, bool compress);
    // Removes the entries with these serial numbers (those still staged).
    void removeSerials(const QList<quint64>& serials);
    void clear();

signals:
    void countChanged();
    void changed();

private:
    QList<Entry> m_entries;
    quint64 m_nextSerial = 1;
};

} // namespace mervanta

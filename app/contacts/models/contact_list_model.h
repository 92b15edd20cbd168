#pragma once

// The rows of the dashboard's contact list: as many rows as the snapshot
// is long and nothing more. Each row's contact is read by the row itself
// (ContactRowState) when the view builds it, so a list of 10,000 contacts
// opens a contact stream only for the rows on screen.

#include "app/contacts/models/contact_row_source.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace mervanta {

class ContactListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // False until the first snapshot: the view shows an empty box instead.
    Q_PROPERTY(bool loaded READ loaded NOTIFY snapshotChanged)
    Q_PROPERTY(int count READ count NOTIFY snapshotChanged)

public:
    enum Role { RowIndexRole = Qt::UserRole + 1 };

    explicit ContactListModel(QObject* parent = nullptr);

    // Follows the signed-in session's contact list for a ContactFilter
    // index (the snapshots of Messaging.contactList); nothing without a
    // session. A new filter drops the earlier stream.
    Q_INVOKABLE void follow(int filter);
    // Follows the session's conversation list instead (the picker's Chats
    // tab): a row per conversation, showing its peer.
    Q_INVOKABLE void followConversations();

    // A new snapshot: every row is built again on it.
    void setSnapshot(std::shared_ptr<ContactRowSource> snapshot);
    const std::shared_ptr<ContactRowSource>& snapshot() const { return m_snapshot; }
    bool loaded() const { return m_snapshot != nullptr; }
    int count() const { return m_count; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void snapshotChanged();

private:
    std::shared_ptr<ContactRowSource> m_snapshot;
    int m_count = 0;
    StreamSubscription m_stream;
};

} // namespace mervanta

#pragma once

// The rows of the dashboard's contact list: as many rows as the snapshot
// is long and nothing more. Each row's contact is read by the row itself
// (ContactRowState) when the view builds it, so a list of 10,000 contacts
// opens a contact stream only for the rows on screen.
//
// A row whose contact does not match the search text is not `shown`; the
// view lays out `shownRows`, which holds only the shown rows, so a search
// over a long list builds no more delegates than the screen holds.
// Matching needs every row's contact, so each snapshot's contacts are read
// once in the background (a stream opened, its first contact kept, the
// stream let go), a few at a time in row order, from when a built row has
// its contact (the first rows go first) or a search is typed; a search
// typed once they are read is a filter in memory. A row is hidden while
// searching until its contact is known. What was read is kept for the
// snapshot's life and handed to rows built later; a new snapshot (the core
// sends one at every change of the list) is read again.

#include "app/contacts/models/contact_row_source.h"
#include "app/widgets/shown_rows_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mervanta {

class ContactListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // False until the first snapshot: the view shows an empty box instead.
    Q_PROPERTY(bool loaded READ loaded NOTIFY snapshotChanged)
    Q_PROPERTY(int count READ count NOTIFY snapshotChanged)
    // The dashboard's search text, as typed.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The shown rows, for the view's `model`.
    Q_PROPERTY(mervanta::ShownRowsModel* shownRows READ shownRows CONSTANT)

public:
    enum Role {
        // The row's index in the snapshot.
        RowIndexRole = Qt::UserRole + 1,
        // Matches the search text (every row while it is empty).
        ShownRole,
    };

    // How many contacts are read at once.
    static constexpr int concurrentReads = 64;

    explicit ContactListModel(QObject* parent = nullptr);
    ~ContactListModel() override;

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
    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);
    ShownRowsModel* shownRows() const { return m_shownRows; }

    // The contact a search read at a row of this snapshot, if any.
    std::optional<ContactSummary> readContact(int index) const;
    bool isShown(int index) const;
    // Contacts read so far on this snapshot, and reads running.
    int readsStarted() const { return m_readsStarted; }
    int readsRunning() const { return int(m_reading.size()); }
    // A built row has its contact: the rest of the snapshot is read now.
    void rowRead();
    // The snapshot's reading has begun and some row waits to be read, is
    // being read, or its answer is not taken yet.
    bool reading() const
    {
        return (m_readAll && m_nextRead < m_count) || !m_reading.empty() || m_readsScheduled || m_flushScheduled;
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void snapshotChanged();
    void searchTextChanged();

private:
    void scheduleReads();
    void startReads();
    void takeContact(int index, ContactSummary contact);
    void flushReads();
    void stopReads();

    std::shared_ptr<ContactRowSource> m_snapshot;
    int m_count = 0;
    QString m_search;
    StreamSubscription m_stream;
    ShownRowsModel* m_shownRows = nullptr;

    // The readings of this snapshot: the contacts read by row with their
    // search keys, whether reading has begun, the next row to read, the
    // readings running and those answered.
    struct Read {
        ContactSummary contact;
        ContactSearchKey key;
    };
    QHash<int, Read> m_read;
    QString m_searchKey;
    bool m_readAll = false;
    int m_nextRead = 0;
    std::map<int, StreamSubscription> m_reading;
    std::vector<StreamSubscription> m_answered;
    QList<int> m_readChanged;
    bool m_readsScheduled = false;
    bool m_flushScheduled = false;
    int m_readsStarted = 0;
};

} // namespace mervanta

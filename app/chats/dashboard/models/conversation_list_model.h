#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/handles/handle_types.h"
#include "app/chats/dashboard/models/conversation_list_source.h"
#include "app/chats/dashboard/models/conversation_row.h"
#include "app/widgets/shown_rows_model.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace mervanta {

class AppLocalizations;

// The conversations dashboard's list: one row per entry of the latest
// conversation-list snapshot, in the core's order, the row count always the
// snapshot's length. Entries are read from the snapshot only when a row is
// asked for and kept until the next snapshot, so 100,000 conversations cost
// what the visible rows cost.
//
// Each row's contact and conversation come from a ConversationRow kept in a
// cache keyed by uid: made (its two streams opened) the first time a row of
// that uid is asked for, and kept while the model lives, whatever the view
// does with its delegates. A delegate whose index now holds another uid
// simply reads another ConversationRow.
//
// Rows the search or the deleted set exclude stay in the model with `shown`
// false; a row whose contact has not arrived shows empty while no search is
// active (`placeholder`). The view lays out `shownRows`, which holds only
// the shown rows, so hidden rows cost it nothing.
//
// Matching needs every row's names, which only a made row follows. So a
// search reads the names of the rows without one once each (a contact
// stream opened, its first contact read, the stream let go), a few at a
// time, in row order; a row matches once its names are known and is hidden
// until then. Names read once are kept by uid for later keystrokes, and
// read again at the start of each new search (matching the old ones
// meanwhile), so a renamed contact is found by its new name.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversations dashboard's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The shown rows, for the view's `model`.
    Q_PROPERTY(mervanta::ShownRowsModel* shownRows READ shownRows CONSTANT)

public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        // The ConversationRow of the entry's uid.
        RowRole,
        // Neither deleted nor excluded by the search.
        ShownRole,
        // Shown, but the contact's facts are not known: an empty row.
        PlaceholderRole,
        PreviewRole,
        TimeRole,
        // The pill's counts as written, empty when 0.
        UnreadTextRole,
        MissedTextRole,
        SelectedRole,
        // The open conversation's row while the dashboard is not selecting.
        OpenRole,
        // The row's index in this model (the shown rows' view has its own).
        SourceRowRole,
    };

    using Streams = ConversationListStreams;

    // How many contacts a search reads at once.
    static constexpr int concurrentFactReads = 64;

    explicit ConversationListModel(Streams streams, QObject* parent = nullptr);
    ~ConversationListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }
    ShownRowsModel* shownRows() const { return m_shownRows; }

    // Takes a new snapshot of the core's; the view inputs below stay.
    void setSnapshot(ConversationList snapshot);
    // Takes a new snapshot from any source (tests and the benchmark).
    void setSource(std::shared_ptr<ConversationListSource> source);

    // The entry at a row of the current snapshot, nothing past its end.
    std::optional<ConversationListEntry> entryAt(int index) const;
    // The row of the entry at `index`, made at the first call for its uid.
    ConversationRow* rowAt(int index) const;
    // The row of a uid text, when one was made.
    ConversationRow* rowOf(const QString& uidText) const;

    // What the view state decides about the rows.
    void setLocalizations(const AppLocalizations* localizations);
    void setSearchText(const QString& text);
    void setDeleted(const QSet<QString>& uids);
    void setSelected(const QSet<QString>& uids, bool selecting);
    void setOpenUid(const QString& uid);

    // Whether the row at `index` is shown (neither deleted nor excluded by
    // the search); for tests and the view state. Never makes a row.
    bool isShown(int index) const;
    // Contacts read for the search so far, and reads running now.
    int factReadsStarted() const { return m_factReadsStarted; }
    int factReadsRunning() const { return int(m_reading.size()); }
    // Some contact waits to be read, is being read, or its answer is not
    // taken yet.
    bool readingFacts() const
    {
        return !m_readQueue.isEmpty() || !m_reading.empty() || m_readsScheduled || m_flushScheduled;
    }

signals:
    void countChanged();

private:
    void rowChanged(const QString& uidText);
    void allChanged(const QList<int>& roles);
    QString uidTextOf(const Uid& uid) const;
    // The facts a search matches for a uid: its row's, else those read
    // before; nothing yet asks for them to be read.
    const ConversationRow::ContactFacts* factsFor(const QString& uidText, const Uid& uid) const;
    void queueRead(const QString& uidText, const Uid& uid) const;
    void scheduleReads() const;
    void startReads();
    void takeFacts(const QString& uidText, std::optional<ConversationRow::ContactFacts> facts);
    void flushRead();
    void stopReads();

    Streams m_streams;
    std::shared_ptr<ConversationListSource> m_source;
    int m_length = 0;
    mutable QHash<int, std::optional<ConversationListEntry>> m_entries;
    mutable QHash<QString, int> m_indexOfUid;
    mutable QHash<Uid, QString> m_uidTexts;
    // Keyed by uid text; owned by this model.
    mutable std::map<QString, ConversationRow*> m_rows;
    const AppLocalizations* m_localizations = nullptr;
    QString m_search;
    QSet<QString> m_deleted;
    QSet<QString> m_selected;
    bool m_selecting = false;
    QString m_openUid;
    ShownRowsModel* m_shownRows = nullptr;

    // The search's readings of contacts, keyed by uid text: what was read
    // (nothing for a contact that could not be read), which readings are of
    // this search, the uids waiting in row order, and the readings running.
    QHash<QString, std::optional<ConversationRow::ContactFacts>> m_readFacts;
    mutable QSet<QString> m_readThisSearch;
    mutable QList<std::pair<QString, Uid>> m_readQueue;
    mutable QSet<QString> m_queued;
    std::map<QString, StreamSubscription> m_reading;
    std::vector<StreamSubscription> m_answered;
    QSet<QString> m_readChanged;
    mutable bool m_readsScheduled = false;
    bool m_flushScheduled = false;
    int m_factReadsStarted = 0;
};

} // namespace mervanta

#pragma once

#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/handles/handle_types.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>

namespace mervanta {

class AppLocalizations;
class ConversationRow;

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
// false (they take no height); a row whose contact has not arrived shows
// empty while no search is active (`placeholder`).
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the conversations dashboard's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        UidRole = Qt::UserRole + 1,
        // The ConversationRow of the entry's uid.
        RowRole,
        // Neither deleted nor excluded by the search.
        ShownRole,
        // Shown, but the contact has not arrived: an empty row.
        PlaceholderRole,
        PreviewRole,
        TimeRole,
        // The pill's counts as written, empty when 0.
        UnreadTextRole,
        MissedTextRole,
        SelectedRole,
        // The open conversation's row while the dashboard is not selecting.
        OpenRole,
    };

    // How rows reach the core: the peer's contact stream and the
    // conversation stream of a snapshot's uid.
    struct Streams {
        std::function<Stream<Contact>(const Uid&)> contact;
        std::function<Stream<Conversation>(const ConversationList&, const Uid&)> conversation;
        // The text form of a uid; the core's own when not given.
        std::function<QString(const Uid&)> uidText;
    };

    explicit ConversationListModel(Streams streams, QObject* parent = nullptr);
    ~ConversationListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    // Takes a new snapshot; the view inputs below stay.
    void setSnapshot(ConversationList snapshot);
    const std::optional<ConversationList>& snapshot() const { return m_snapshot; }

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
    // the search); for tests and the view state.
    bool isShown(int index) const;

signals:
    void countChanged();

private:
    void rowChanged(const QString& uidText);
    void allChanged(const QList<int>& roles);
    QString uidTextOf(const Uid& uid) const;

    Streams m_streams;
    std::optional<ConversationList> m_snapshot;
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
};

} // namespace mervanta

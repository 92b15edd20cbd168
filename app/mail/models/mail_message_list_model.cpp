/*
 * Presents a list of conversations to a Qt view as flat rows, where each row is a pair of indexes
 * into that list: the conversation and, for a mail inside an expanded thread, its message. New
 * rows and a changed set of expanded threads both lead to a fresh entry list, which apply compares
 * with the current one to emit the row signals. Reads go through data, which answers the key and
 * two marks itself and hands the other roles to one of two functions by the kind of row. Entries
 * mean something only beside the list they were built from, so the two have to be replaced
 * together.
 */
#include "app/mail/models/mail_message_list_model.h"

#include "app/mail/engine/mail_directory.h"

#include <QVariantMap>

#include <algorithm>
#include <climits>

namespace mervanta {

MailMessageListModel::MailMessageListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Builds the flat rows for a candidate list and changes nothing in the model. It does read
// m_drafts, so setRows must store that flag first. An expanded thread of three mails at position i
// gives {i, -1}, {i, 2}, {i, 1}, {i, 0}.
std::vector<MailMessageListModel::Entry> MailMessageListModel::entriesFor(const QList<MailConversation>& rows,
                                                                          const QSet<QString>& expanded) const
{
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        entries.push_back({i, -1});
        const MailConversation& row = rows[i];
        // Only thread rows expand; their mails follow newest first.
        if (m_drafts || row.anchor || row.messages.size() < 2 || !expanded.contains(row.keyText()))
            continue;
        for (int m = int(row.messages.size()) - 1; m >= 0; --m)
            entries.push_back({i, m});
    }
    return entries;
}

// Names a row independently of its position, so that rows of two different lists can be compared.
// A thread mail adds a slash and its own id to the thread's key, so the same mail under another
// key counts as another row. The entry must index into the list passed with it.
QString MailMessageListModel::identity(const QList<MailConversation>& rows, const Entry& entry) const
{
    const MailConversation& row = rows[entry.conversation];
    if (entry.message < 0)
        return row.keyText();
    return row.keyText() + QLatin1Char('/') + row.messages[entry.message].id.toString(QUuid::WithoutBraces);
}

void MailMessageListModel::setRows(QList<MailConversation> rows, bool drafts)
{
    // The identity of a row does not say whether it is a draft, so rows of the two kinds could be
    // matched by key and kept. Emptying the model first leaves apply with nothing to match, and it
    // only inserts.
    if (drafts != m_drafts && !m_entries.empty()) {
        beginResetModel();
        m_rows.clear();
        m_entries.clear();
        m_rowsOfMailKnown = false;
        endResetModel();
    }
    m_drafts = drafts;
    // Built in a statement of its own, because the list is moved away in the next one.
    std::vector<Entry> entries = entriesFor(rows, m_marks.expanded);
    apply(std::move(rows), std::move(entries));
}

void MailMessageListModel::setMarks(Marks marks)
{
    if (marks == m_marks)
        return;
    // Compared before the marks are moved in, as the old set is gone afterwards.
    const bool expansion = marks.expanded != m_marks.expanded;
    m_marks = std::move(marks);
    if (expansion) {
        // apply still reads the old m_rows while it compares, so it needs a second list. The QList
        // copy shares its data and copies no conversations.
        QList<MailConversation> rows = m_rows;
        std::vector<Entry> entries = entriesFor(rows, m_marks.expanded);
        apply(std::move(rows), std::move(entries));
    }
    // A mark can move between any two rows, so the three roles are announced for the whole list.
    // An empty list has no last index to name.
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {ExpandedRole, SelectedRole, HighlightedRole});
}

void MailMessageListModel::refreshTexts()
{
    // Without a list of roles, Qt takes every role of these rows as changed.
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1));
}

// Finds the rows through a sorted index of (mail id, row) pairs, built on first use and dropped by
// apply. If rows 3, 4 and 7 are hit, one notice covers 3 to 4 and a second covers 7.
void MailMessageListModel::refreshMails(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    if (!m_rowsOfMailKnown) {
        m_rowsOfMail.clear();
        m_rowsOfMail.reserve(m_entries.size());
        // Read through a constant list: the rows are shared with the store
        // and must not be copied here.
        const QList<MailConversation>& rows = m_rows;
        for (int i = 0; i < int(m_entries.size()); ++i) {
            const Entry& entry = m_entries[size_t(i)];
            const MailConversation& row = rows[entry.conversation];
            // The ids only: rows not yet shown are not made for this.
            if (entry.message >= 0) {
                m_rowsOfMail.emplace_back(row.messages.ids()[entry.message], i);
                continue;
            }
            // A conversation's row is entered under each mail id it visits. A mail of an expanded
            // thread therefore leads to two rows, the thread's and its own.
            row.messages.visitIds([this, i](const QUuid& id) { m_rowsOfMail.emplace_back(id, i); });
        }
        std::sort(m_rowsOfMail.begin(), m_rowsOfMail.end());
        m_rowsOfMailKnown = true;
    }
    std::vector<int> hits;
    for (const QUuid& id : ids) {
        // INT_MIN sorts before every row number, so the search lands on the first pair with this
        // id, and the loop collects the pairs that follow it.
        const auto first = std::lower_bound(m_rowsOfMail.cbegin(), m_rowsOfMail.cend(), std::pair{id, INT_MIN});
        for (auto it = first; it != m_rowsOfMail.cend() && it->first == id; ++it)
            hits.push_back(it->second);
    }
    // Two changed mails of one thread hit the thread's row twice. Sorting brings the repeats
    // together for unique and puts neighbouring rows side by side for the runs below.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    // One notice per run of neighbouring rows.
    for (size_t start = 0; start < hits.size();) {
        size_t end = start;
        while (end + 1 < hits.size() && hits[end + 1] == hits[end] + 1)
            ++end;
        emit dataChanged(index(hits[start]), index(hits[end]));
        start = end + 1;
    }
}

// Counts the equal rows at the start, then at the end, and replaces everything between. From A B C
// D to A X D, head and tail are both 1, so B and C are removed and X is inserted. An unchanged row
// between two changed ones is removed and inserted again.
void MailMessageListModel::apply(QList<MailConversation> rows, std::vector<Entry> entries)
{
    // The index holds row numbers, which the change below may shift.
    m_rowsOfMailKnown = false;
    m_rowsOfMail.clear();
    const size_t oldSize = m_entries.size();
    const size_t newSize = entries.size();
    size_t head = 0;
    while (head < oldSize && head < newSize && identity(m_rows, m_entries[head]) == identity(rows, entries[head]))
        ++head;
    size_t tail = 0;
    // The tail may use only what the head left over, or one row would count twice. From A to A A
    // the head is 1 and the tail stays 0, which leaves one row to insert.
    while (tail < oldSize - head && tail < newSize - head
           && identity(m_rows, m_entries[oldSize - 1 - tail]) == identity(rows, entries[newSize - 1 - tail]))
        ++tail;

    const int oldMiddle = int(oldSize - head - tail);
    const int newMiddle = int(newSize - head - tail);
    // The removal runs while m_rows is still the old list, because the remaining entries index
    // into it. A view that reads data between the two steps still gets matching pairs.
    if (oldMiddle > 0) {
        beginRemoveRows({}, int(head), int(head) + oldMiddle - 1);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(head), m_entries.begin() + std::ptrdiff_t(head + oldMiddle));
        endRemoveRows();
    }
    // The kept rows now refer to the new list; their positions in it may
    // differ (a thread moved its mails), so entries are replaced whole.
    if (newMiddle > 0) {
        // The list and its entries are exchanged between begin and end, so the row count changes
        // just where Qt expects it. What was kept plus what is inserted makes up all the new
        // entries.
        beginInsertRows({}, int(head), int(head) + newMiddle - 1);
        m_rows = std::move(rows);
        m_entries = std::move(entries);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
        m_entries = std::move(entries);
    }
    // Rows are kept by identity alone, so their subject, unread state or date may still differ,
    // and the view has to read them again.
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1));
    if (oldSize != newSize)
        emit countChanged();
}

// The pointer reaches into m_rows, so it must not be held past a call that applies new rows.
const MailConversation* MailMessageListModel::conversationAt(int row) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return nullptr;
    return &m_rows[m_entries[size_t(row)].conversation];
}

const MailMessage* MailMessageListModel::mailAt(int row) const
{
    const MailConversation* conversation = conversationAt(row);
    if (!conversation || m_entries[size_t(row)].message < 0)
        return nullptr;
    return &conversation->messages[m_entries[size_t(row)].message];
}

QString MailMessageListModel::keyAt(int row) const
{
    const MailConversation* conversation = conversationAt(row);
    return conversation ? conversation->keyText() : QString();
}

int MailMessageListModel::rowOf(const QString& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Thread mails carry the key of their thread, so they are skipped to find the thread's own
        // row.
        if (m_entries[i].message < 0 && m_rows[m_entries[i].conversation].keyText() == key)
            return int(i);
    }
    return -1;
}

int MailMessageListModel::rowCount(const QModelIndex& parent) const
{
    // Rows hang from the invalid root index. A valid parent is itself a row, and rows of a flat
    // list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

// Chooses between the open thread's row and the rows of its mails. When the thread is expanded and
// the focused mail is one of its own, that mail's row is highlighted and the thread's is not. When
// it is collapsed, or the focused mail is unset or belongs elsewhere, the thread's row keeps the
// highlight.
bool MailMessageListModel::highlighted(const MailConversation& row, const MailMessage* mail) const
{
    if (!m_marks.highlight || m_marks.openKey != row.keyText())
        return false;
    if (mail)
        return m_marks.focused == mail->id;
    // A mail of the expanded thread that was opened carries the highlight.
    if (!m_marks.expanded.contains(row.keyText()) || !m_marks.focused)
        return true;
    return std::none_of(row.messages.cbegin(), row.messages.cend(),
                        [this](const MailMessage& message) { return message.id == *m_marks.focused; });
}

QVariant MailMessageListModel::personData(const MailPerson& person) const
{
    return QVariantMap{{QStringLiteral("address"), person.address},
                       {QStringLiteral("displayName"), person.name},
                       {QStringLiteral("pictureSource"), QString()}};
}

QVariant MailMessageListModel::data(const QModelIndex& index, int role) const
{
    // The functions below dereference the directory without a check, so until it is set every
    // role, the key included, comes back empty.
    if (!index.isValid() || index.row() >= int(m_entries.size()) || !m_source.directory)
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    const MailConversation& row = m_rows[entry.conversation];
    // These roles depend on the key alone, so a thread's mails report the same selection and
    // expansion as the thread.
    switch (role) {
    case KeyRole:
        return row.keyText();
    case SelectedRole:
        return m_marks.selection.contains(row.keyText());
    case ExpandedRole:
        return m_marks.expanded.contains(row.keyText());
    default:
        break;
    }
    if (entry.message >= 0)
        return threadMailData(row, row.messages[entry.message], role);
    return conversationData(row, role);
}

QVariant MailMessageListModel::conversationData(const MailConversation& row, int role) const
{
    const MailDirectory& directory = *m_source.directory;
    const MailMessage& latest = row.latest();
    switch (role) {
    case KindRole:
        return m_drafts ? QStringLiteral("draft") : QStringLiteral("conversation");
    case MailIdRole:
        return QString();
    case NamesRole:
    case NamesTooltipRole:
        return m_drafts ? row.subject : mailRowNames(row, directory, m_source.texts);
    case DraftTagRole:
        return !m_drafts && m_source.hasDraft(row);
    case SubjectRole:
        return row.subject;
    case PreviewRole: {
        // The content callback may start a fetch, so it is called under this role alone and not
        // ahead of the switch.
        const QString preview = mailPreviewText(m_source.content(latest.id));
        return m_drafts ? preview : mailRowPreview(row, preview, directory, m_source.texts);
    }
    case TimeRole:
        return m_source.time(latest.date);
    case UnreadRole:
        return !m_drafts && row.unread > 0;
    case AttachmentsRole:
        return m_source.hasAttachments(row);
    case SlotRole:
        // Drafts and anchor rows, which entriesFor never expands, get 0. The others get 2 from two
        // mails up, the same limit as in entriesFor, so the expand button stands where expanding
        // adds rows.
        if (m_drafts || row.anchor)
            return 0;
        return row.messages.size() > 1 ? 2 : 1;
    case HighlightedRole:
        return !m_drafts && highlighted(row, nullptr);
    case PersonRole:
        return personData(mailShownPerson(row, directory, m_source.texts));
    default:
        return {};
    }
}

QVariant MailMessageListModel::threadMailData(const MailConversation& row, const MailMessage& mail, int role) const
{
    const MailDirectory& directory = *m_source.directory;
    const bool own = directory.isMe(mail.from);
    switch (role) {
    case KindRole:
        return QStringLiteral("threadMail");
    case MailIdRole:
        return mail.id.toString(QUuid::WithoutBraces);
    case NamesRole:
        return own ? m_source.texts.you : directory.personFor(mail.from).name;
    case NamesTooltipRole:
        return mailSenderLabel(mail.from, directory, m_source.texts.you);
    case DraftTagRole:
        return false;
    case SubjectRole:
        return row.subject;
    case PreviewRole:
        return mailPreviewText(m_source.content(mail.id));
    case TimeRole:
        return m_source.time(mail.date);
    case UnreadRole:
        return mail.unread;
    case AttachmentsRole: {
        // While the content is absent the answer is false. It can turn true when the view asks
        // again after refreshMails.
        const std::optional<MailContent> content = m_source.content(mail.id);
        return content && !content->attachments.isEmpty();
    }
    case SlotRole:
        return 0;
    case HighlightedRole:
        return highlighted(row, &mail);
    case PersonRole:
        return personData(directory.personFor(mail.from));
    default:
        return {};
    }
}

QHash<int, QByteArray> MailMessageListModel::roleNames() const
{
    // Delegates in QML refer to these strings, so a renamed one fails there and not when this code
    // is compiled.
    return {{KindRole, "rowKind"},
            {KeyRole, "rowKey"},
            {MailIdRole, "mailId"},
            {NamesRole, "names"},
            {NamesTooltipRole, "namesTooltip"},
            {DraftTagRole, "draftTag"},
            {SubjectRole, "subject"},
            {PreviewRole, "preview"},
            {TimeRole, "time"},
            {UnreadRole, "unread"},
            {AttachmentsRole, "attachments"},
            {SlotRole, "slot"},
            {ExpandedRole, "expanded"},
            {SelectedRole, "selected"},
            {HighlightedRole, "highlighted"},
            {PersonRole, "person"}};
}

} // namespace mervanta

#include "moc_mail_message_list_model.cpp"

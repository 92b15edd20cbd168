#include "app/mail/engine/mail_rows.h"

#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_typography.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace mervanta {

namespace mail_rows_detail {

// The addresses of the uids met in one build of rows, each found in the
// directory once: a folder's mails mostly share their senders and
// recipients. A folder's builder notes every uid its rows name while the
// directory is at hand and then lets the directory go, so messages made
// later show the addresses as they were when the rows were built.
class AddressLookup {
public:
    explicit AddressLookup(const MailDirectory& directory)
        : m_directory(&directory)
    {
    }
    const QString& operator()(const Uid& uid)
    {
        auto it = m_addresses.find(uid);
        if (it == m_addresses.end()) {
            // Every uid a made message names was noted during the build.
            it = m_addresses.insert(uid, m_directory ? m_directory->addressFor(uid)
                                                     : uid.value().toString(QUuid::WithoutBraces));
        }
        return it.value();
    }
    // Notes the addresses of every uid that a message of `mail` names.
    void note(const EmailHead& mail)
    {
        (*this)(mail.sender);
        for (const EmailRecipientsView* list : {&mail.to, &mail.cc, &mail.bcc})
            list->visit([this](const EmailRecipient& recipient) { (*this)(recipient.uid); });
    }
    void letDirectoryGo() { m_directory = nullptr; }

    // The list of one recipient's address, shared by every mail of the
    // build that names only them.
    const QStringList& single(const Uid& uid)
    {
        auto it = m_singles.find(uid);
        if (it == m_singles.end())
            it = m_singles.insert(uid, QStringList{(*this)(uid)});
        return it.value();
    }
    // The delivery states of a mail with one recipient, shared likewise.
    const QList<std::pair<QString, EmailSentStatus>>& singleStatus(const EmailRecipient& recipient)
    {
        const std::pair<Uid, int> key{recipient.uid, int(recipient.status)};
        auto it = m_singleStatus.find(key);
        if (it == m_singleStatus.end())
            it = m_singleStatus.insert(key, {{(*this)(recipient.uid), recipient.status}});
        return it.value();
    }

private:
    const MailDirectory* m_directory;
    QHash<Uid, QString> m_addresses;
    QHash<Uid, QStringList> m_singles;
    QHash<std::pair<Uid, int>, QList<std::pair<QString, EmailSentStatus>>> m_singleStatus;
};

QStringList addressesOf(const QList<EmailRecipient>& recipients, AddressLookup& lookup)
{
    if (recipients.size() == 1)
        return lookup.single(recipients.first().uid);
    QStringList addresses;
    addresses.reserve(recipients.size());
    for (const EmailRecipient& recipient : recipients)
        addresses.append(lookup(recipient.uid));
    return addresses;
}

// One entry per recipient of to, cc and bcc (a later duplicate wins). A
// few recipients are searched in the list; many (a mail may name
// thousands) by their places in a hash.
void statesOf(const Email& mail, qsizetype recipients, AddressLookup& lookup,
              QList<std::pair<QString, EmailSentStatus>>& status)
{
    QHash<QString, qsizetype> places;
    const auto placeOf = [&](const QString& address) -> qsizetype {
        if (recipients <= 8) {
            for (qsizetype i = 0; i < status.size(); ++i) {
                if (status[i].first == address)
                    return i;
            }
            return -1;
        }
        return places.value(address, -1);
    };
    for (const QList<EmailRecipient>* list : {&mail.to, &mail.cc, &mail.bcc}) {
        for (const EmailRecipient& recipient : *list) {
            const QString& address = lookup(recipient.uid);
            const qsizetype place = placeOf(address);
            if (place >= 0) {
                status[place].second = recipient.status;
            } else {
                if (recipients > 8)
                    places.insert(address, status.size());
                status.append({address, recipient.status});
            }
        }
    }
}

MailMessage messageOf(const Email& mail, AddressLookup& lookup)
{
    MailMessage message;
    message.id = mail.id;
    message.from = lookup(mail.sender);
    message.to = addressesOf(mail.to, lookup);
    message.cc = addressesOf(mail.cc, lookup);
    message.bcc = addressesOf(mail.bcc, lookup);
    const qsizetype recipients = mail.to.size() + mail.cc.size() + mail.bcc.size();
    if (recipients == 1) {
        const EmailRecipient& only = !mail.to.isEmpty() ? mail.to.first()
                                   : !mail.cc.isEmpty() ? mail.cc.first()
                                                        : mail.bcc.first();
        message.status = lookup.singleStatus(only);
    } else {
        statesOf(mail, recipients, lookup, message.status);
    }
    message.date = mail.date;
    message.unread = mail.unread && !mail.draft;
    message.folder = mail.folder;
    return message;
}

// Orders ids as their text forms ("xxxxxxxx-xxxx-…", lower-case hex in
// byte order) compare, without writing the texts.
int compareKeyIds(const QUuid& a, const QUuid& b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i) {
        if (a.data4[i] != b.data4[i])
            return a.data4[i] < b.data4[i] ? -1 : 1;
    }
    return 0;
}

int compareText(const QString& a, const QString& b)
{
    // UTF-16 code units, as written.
    return a.compare(b, Qt::CaseSensitive) < 0 ? -1 : (a == b ? 0 : 1);
}

QString searchText(const MailConversation& row, const MailListContext& context)
{
    const QString me = context.directory->me().address;
    const QStringList participants = row.participants(me);
    QStringList names;
    for (const QString& address : participants)
        names.append(context.directory->personFor(address).name);
    QStringList parts{row.subject, names.join(QStringLiteral(", ")), participants.join(QLatin1Char(' '))};
    if (context.cachedBodies)
        parts.append(context.cachedBodies(row));
    return parts.join(QLatin1Char(' ')).toLower();
}

} // namespace mail_rows_detail

MailMessage mailMessageOf(const Email& mail, const MailDirectory& directory)
{
    mail_rows_detail::AddressLookup lookup(directory);
    return mail_rows_detail::messageOf(mail, lookup);
}

namespace mail_rows_detail {

// The rows of a folder not grouped: place = the mail's place in the list.
// A mail's record is read whole only when its row's message is made.
class SingleSource final : public MailMessageSource {
public:
    SingleSource(EmailRecords mails, const MailDirectory& directory)
        : m_mails(std::move(mails)), m_lookup(directory)
    {
    }
    const EmailRecords& mails() const { return m_mails; }
    AddressLookup& lookup() const { return m_lookup; }
    void visitIds(qsizetype place, const std::function<void(const QUuid&)>& visit) const override
    {
        visit(m_mails.head(place).id);
    }

protected:
    QList<MailMessage> make(qsizetype place) const override { return {messageOf(m_mails.email(place), m_lookup)}; }

private:
    const EmailRecords m_mails;
    mutable AddressLookup m_lookup;
};

// The rows of a folder grouped by thread: place = the thread's place in
// the list; a row's messages are its shown mails (not hidden, not drafts),
// oldest first.
class ThreadSource final : public MailMessageSource {
public:
    ThreadSource(EmailThreadRecords threads, const MailDirectory& directory)
        : m_threads(std::move(threads)), m_lookup(directory)
    {
    }
    const EmailThreadRecords& threads() const { return m_threads; }
    AddressLookup& lookup() const { return m_lookup; }
    static bool shown(const EmailHead& mail) { return !mail.hidden && !mail.draft; }

    void visitIds(qsizetype place, const std::function<void(const QUuid&)>& visit) const override
    {
        const EmailThreadRecords::Thread& thread = m_threads.thread(place);
        for (qsizetype i = thread.first + thread.count - 1; i >= thread.first; --i) {
            const EmailHead mail = m_threads.mails().head(i);
            if (shown(mail))
                visit(mail.id);
        }
    }

protected:
    QList<MailMessage> make(qsizetype place) const override
    {
        QList<MailMessage> messages;
        const EmailThreadRecords::Thread& thread = m_threads.thread(place);
        for (qsizetype i = thread.first + thread.count - 1; i >= thread.first; --i) {
            if (shown(m_threads.mails().head(i)))
                messages.append(messageOf(m_threads.mails().email(i), m_lookup));
        }
        return messages;
    }

private:
    const EmailThreadRecords m_threads;
    mutable AddressLookup m_lookup;
};

} // namespace mail_rows_detail

QList<MailConversation> mailSingleRows(const EmailFolder& folder, EmailRecords mails, const MailDirectory& directory)
{
    using mail_rows_detail::SingleSource;
    const auto source = std::make_shared<SingleSource>(std::move(mails), directory);
    QList<MailConversation> rows;
    rows.reserve(source->mails().size());
    for (qsizetype place = 0; place < source->mails().size(); ++place) {
        const EmailHead mail = source->mails().head(place);
        if (mail.hidden)
            continue;
        source->lookup().note(mail);
        MailConversation row;
        row.id = mail.threadId;
        row.folder = folder;
        row.subject = mail.subject();
        row.messages = MailMessages(source, place, 1);
        row.unread = mail.countsAsUnread() ? 1 : 0;
        row.anchor = mail.id;
        row.latestDate = mail.date;
        rows.append(std::move(row));
    }
    source->lookup().letDirectoryGo();
    return rows;
}

QList<MailConversation> mailThreadRows(const EmailFolder& folder, EmailThreadRecords threads,
                                       const MailDirectory& directory)
{
    using mail_rows_detail::ThreadSource;
    const auto source = std::make_shared<ThreadSource>(std::move(threads), directory);
    const EmailRecords& mails = source->threads().mails();
    QList<MailConversation> rows;
    rows.reserve(source->threads().size());
    for (qsizetype place = 0; place < source->threads().size(); ++place) {
        const EmailThreadRecords::Thread& thread = source->threads().thread(place);
        // The mails come newest first: the first shown one is the row's
        // latest message, the last its oldest.
        std::optional<EmailHead> newest;
        std::optional<EmailHead> oldest;
        std::optional<QUuid> draft;
        qsizetype shown = 0;
        int unread = 0;
        for (qsizetype i = thread.first; i < thread.first + thread.count; ++i) {
            EmailHead mail = mails.head(i);
            if (mail.hidden)
                continue;
            if (mail.draft) {
                if (!draft)
                    draft = mail.id;
                continue;
            }
            source->lookup().note(mail);
            ++shown;
            if (mail.unread)
                ++unread;
            if (!newest)
                newest = mail;
            oldest = std::move(mail);
        }
        if (shown == 0)
            continue;
        MailConversation row;
        row.id = thread.id;
        row.folder = folder;
        row.subject = oldest->subject();
        row.messages = MailMessages(source, place, shown);
        row.unread = unread;
        row.draft = draft;
        row.latestDate = newest->date;
        rows.append(std::move(row));
    }
    source->lookup().letDirectoryGo();
    return rows;
}

QList<MailConversation> mailList(const QList<MailConversation>& rows, const MailListFilter& filter,
                                 const MailListContext& context)
{
    using namespace mail_rows_detail;
    const QString query = filter.query.trimmed().toLower();
    const std::optional<QDateTime> since
        = filter.range ? std::optional(MailDateRangeExtension::since(*filter.range, context.now)) : std::nullopt;
    // The rows kept, by their places in `rows`: rows are copied once, into
    // the answer, and not at all when every row is kept in its order.
    std::vector<qsizetype> kept;
    kept.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MailConversation& row = rows[i];
        if (context.hidden && context.hidden(row))
            continue;
        if (filter.attachmentsOnly && !(context.hasAttachments && context.hasAttachments(row)))
            continue;
        if (since && row.newest() < *since)
            continue;
        if (!query.isEmpty() && !searchText(row, context).contains(query))
            continue;
        kept.push_back(i);
    }
    const auto copyKept = [&rows](const std::vector<qsizetype>& places) {
        if (qsizetype(places.size()) == rows.size()
            && std::is_sorted(places.begin(), places.end()))
            return rows;
        QList<MailConversation> copied;
        copied.reserve(qsizetype(places.size()));
        for (const qsizetype place : places)
            copied.append(rows[place]);
        return copied;
    };
    if (!filter.sorted)
        return copyKept(kept);
    // Each row's key figures once, not at every comparison.
    struct Keyed {
        qsizetype place = 0;
        QString text;
        int flag = 0;
        // The newest message's date, compared as a number.
        qint64 date = 0;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(kept.size());
    for (const qsizetype place : kept) {
        const MailConversation& row = rows[place];
        Keyed item{place, {}, 0, row.newest().toMSecsSinceEpoch()};
        switch (context.sort) {
        case MailSort::from: item.text = context.directory->personFor(row.latest().from).name.toLower(); break;
        case MailSort::subject: item.text = row.subject.toLower(); break;
        case MailSort::attachments:
            item.flag = context.hasAttachments && context.hasAttachments(row) ? 1 : 0;
            break;
        case MailSort::date: break;
        }
        keyed.push_back(std::move(item));
    }
    const bool ascending = context.ascending;
    const MailSort sort = context.sort;
    const auto before = [&](const Keyed& a, const Keyed& b) {
        int primary = 0;
        switch (sort) {
        case MailSort::date: primary = a.date < b.date ? -1 : (a.date == b.date ? 0 : 1); break;
        case MailSort::from:
        case MailSort::subject: primary = compareText(a.text, b.text); break;
        case MailSort::attachments: primary = a.flag - b.flag; break;
        }
        if (primary != 0)
            return ascending ? primary < 0 : primary > 0;
        if (a.date != b.date)
            return a.date > b.date;
        const MailConversation& first = rows[a.place];
        const MailConversation& second = rows[b.place];
        return compareKeyIds(first.anchor ? *first.anchor : first.id, second.anchor ? *second.anchor : second.id) < 0;
    };
    // The core lists a folder newest first: a list already in order stays
    // as it is (a stable sort would not move it).
    if (!std::is_sorted(keyed.begin(), keyed.end(), before))
        std::stable_sort(keyed.begin(), keyed.end(), before);
    std::vector<qsizetype> order;
    order.reserve(keyed.size());
    for (const Keyed& item : keyed)
        order.push_back(item.place);
    return copyKept(order);
}

std::optional<MailConversation> mailFindRow(const QList<MailConversation>& rows, const QString& key,
                                            const std::function<bool(const MailConversation&)>& hidden)
{
    if (key.isEmpty())
        return std::nullopt;
    const QUuid wanted = QUuid::fromString(key);
    std::optional<MailConversation> newest;
    for (const MailConversation& row : rows) {
        if (hidden && hidden(row))
            continue;
        if ((row.anchor ? *row.anchor : row.id) == wanted && !wanted.isNull())
            return row;
    }
    for (const MailConversation& row : rows) {
        if (hidden && hidden(row))
            continue;
        if (row.id == wanted && !wanted.isNull() && (!newest || row.newest() > newest->newest()))
            newest = row;
    }
    return newest;
}

std::optional<MailSendError> mailSendCheck(const MailDraft& draft, const MailDirectory& directory)
{
    QSet<QString> addresses;
    for (const QStringList* list : {&draft.recipients, &draft.cc, &draft.bcc}) {
        for (const QString& address : *list)
            addresses.insert(MailDirectory::normalised(address));
    }
    if (addresses.isEmpty())
        return MailSendError::noRecipients;
    for (const QString& address : addresses) {
        if (!directory.uidFor(address))
            return MailSendError::invalidAddress;
    }
    const bool embed = std::any_of(draft.body.begin(), draft.body.end(), [](const QJsonValue& op) {
        return op.toObject().value(QLatin1String("insert")).isObject();
    });
    if (draft.topic.trimmed().isEmpty() && mailBodyText(draft.body).isEmpty() && draft.attachments.isEmpty() && !embed)
        return MailSendError::empty;
    return std::nullopt;
}

QString mailStoredSubject(const QString& topic, const QString& blankSubject)
{
    return topic.trimmed().isEmpty() ? blankSubject : topic;
}

} // namespace mervanta

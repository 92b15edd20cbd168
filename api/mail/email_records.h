#pragma once

// A folder's mails as the core library answered them, read when asked. The
// answer's bytes are kept and every record is checked on arrival as the
// codec checks it (counts, ids, texts, delivery states, folders), so a
// malformed answer fails whole, as before; what a record holds is made only
// when it is read: its head (ids, date, flags, folder) costs no allocation,
// its subject text and its full value are made per call. A folder of
// thousands of mails then costs an index at arrival instead of every mail's
// lists and texts.

#include "api/codec/byte_reader.h"
#include "api/codec/codec.h"
#include "api/mail/email.h"
#include "api/mail/email_thread.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace mervanta {

// One recipient list of a mail record, read in place.
class EmailRecipientsView {
public:
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Calls visit(const EmailRecipient&) for the first `limit` recipients.
    template <typename Visit>
    void visit(Visit&& visit, qsizetype limit = std::numeric_limits<qsizetype>::max()) const
    {
        ByteReader reader(m_bytes);
        for (qsizetype i = 0; i < m_count && i < limit; ++i)
            visit(Codec<EmailRecipient>::read(reader));
    }

private:
    friend struct EmailHead;
    std::span<const uint8_t> m_bytes;
    qsizetype m_count = 0;
};

// A mail record without its lists and subject made: what listing a folder
// reads of every mail.
struct EmailHead {
    QUuid id;
    QDateTime date;
    QUuid threadId;
    Uid sender;
    EmailRecipientsView to;
    EmailRecipientsView cc;
    EmailRecipientsView bcc;
    bool draft = false;
    bool hidden = false;
    bool unread = false;
    EmailFolder folder;

    // The subject, made at each call.
    QString subject() const;
    bool countsAsUnread() const { return unread && !draft; }

    // Reads one record as the codec reads an Email, with the same checks
    // and errors.
    static EmailHead read(ByteReader& reader);

private:
    static void readRecipients(ByteReader& reader, EmailRecipientsView& view);
    std::span<const uint8_t> m_subject;
};

// The records of a list of mails (one folder not grouped). Copies share the
// bytes and the index.
class EmailRecords {
public:
    EmailRecords() = default;
    // The mails written as the core library writes them (fakes and tests).
    EmailRecords(const QList<Email>& mails);
    EmailRecords(std::initializer_list<Email> mails) : EmailRecords(QList<Email>(mails)) {}

    qsizetype size() const { return m_data ? qsizetype(m_data->offsets.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    EmailHead head(qsizetype index) const;
    Email email(qsizetype index) const;
    QList<Email> emails() const;

    // A list count then its records, each checked; fails with a DecodeError
    // like the codec's list of Email. The reply's bytes are shared when the
    // reader has them, else the list's bytes are copied.
    static EmailRecords read(ByteReader& reader);

private:
    friend class EmailThreadRecords;
    struct Data {
        QByteArray bytes;
        // Where each record starts in `bytes`.
        std::vector<qsizetype> offsets;
    };
    ByteReader readerAt(qsizetype index) const;
    // Reads and checks `count` mail records at the reader, noting where
    // each starts.
    static void readInto(ByteReader& reader, qsizetype count, std::vector<const uint8_t*>& places);
    static std::shared_ptr<const Data> kept(ByteReader& reader, const uint8_t* start,
                                            const std::vector<const uint8_t*>& places);

    std::shared_ptr<const Data> m_data;
};

// The records of a list of threads (one folder grouped by thread): each
// thread's id and date, and its mails as places in one list of records.
class EmailThreadRecords {
public:
    struct Thread {
        QUuid id;
        QDateTime date;
        // Its mails, newest first: records first … first + count - 1.
        qsizetype first = 0;
        qsizetype count = 0;
    };

    EmailThreadRecords() = default;
    EmailThreadRecords(const QList<EmailThread>& threads);
    EmailThreadRecords(std::initializer_list<EmailThread> threads)
        : EmailThreadRecords(QList<EmailThread>(threads))
    {
    }

    qsizetype size() const { return m_threads ? qsizetype(m_threads->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Thread& thread(qsizetype index) const { return (*m_threads)[size_t(index)]; }
    // The mails of every thread, in order.
    const EmailRecords& mails() const { return m_mails; }
    EmailThread value(qsizetype index) const;
    QList<EmailThread> threads() const;

    // As EmailRecords::read, for the codec's list of EmailThread.
    static EmailThreadRecords read(ByteReader& reader);

private:
    EmailRecords m_mails;
    std::shared_ptr<const std::vector<Thread>> m_threads;
};

template <>
struct Codec<EmailRecords> {
    static constexpr qsizetype minSize = 4;
    static EmailRecords read(ByteReader& r) { return EmailRecords::read(r); }
};

template <>
struct Codec<EmailThreadRecords> {
    static constexpr qsizetype minSize = 4;
    static EmailThreadRecords read(ByteReader& r) { return EmailThreadRecords::read(r); }
};

} // namespace mervanta

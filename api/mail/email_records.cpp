/*
 * Checks a whole list of mails or threads once, then keeps its bytes with the offset of each mail
 * record, so that single mails can be decoded later by index. Both read() functions walk the input
 * with EmailHead::read, collect a pointer to the start of each mail, and let kept() turn the
 * pointers into offsets. Later, readerAt() opens a new reader at such an offset for head() and
 * email(). Thread records add only a table of ranges over one shared list of mails.
 */
#include "api/mail/email_records.h"

#include "api/codec/argument_buffer.h"
#include "api/errors/decode_error.h"

#include <cstdlib>

namespace mervanta {

namespace email_records_detail {

// Writes values with the codec into plain memory (records made from values).
template <typename T>
QByteArray encoded(const T& value)
{
    // The buffer's memory comes from malloc and realloc because it is released with std::free
    // below, after QByteArray has made its own copy.
    const ByteVectorAllocator allocator{
        [](int32_t capacity) { return static_cast<uint8_t*>(std::malloc(size_t(capacity))); },
        [](uint8_t* data, int32_t, int32_t capacity) {
            return static_cast<uint8_t*>(std::realloc(data, size_t(capacity)));
        }};
    ArgumentBuffer buffer(allocator);
    Codec<T>::write(buffer, value);
    const ArgumentBuffer::Handover handed = buffer.handOver();
    QByteArray bytes(reinterpret_cast<const char*>(handed.data), handed.length);
    std::free(handed.data);
    return bytes;
}

// Where the reader stands, as a pointer into its bytes.
const uint8_t* here(ByteReader& reader)
{
    // Taking zero bytes yields the current address without moving the reader.
    return reader.take(0).data();
}

// The bytes from `start` to where the reader stands: shared with the reply
// when the reader reads the reply's own bytes, else copied. `base` is where
// offsets into the result count from.
QByteArray keptBytes(ByteReader& reader, const uint8_t* start, const uint8_t** base)
{
    // Sharing needs the reader to start at the reply's first byte, since offsets then count from
    // there. A record at byte 10 of the reply gets offset 10; if the list's records start at byte
    // 4 and are copied, the same record gets offset 6.
    const QByteArray* reply = reader.reply();
    if (reply && reinterpret_cast<const uint8_t*>(reply->constData()) == reader.data()) {
        *base = reader.data();
        return *reply;
    }
    *base = start;
    return QByteArray(reinterpret_cast<const char*>(start), qsizetype(here(reader) - start));
}

} // namespace email_records_detail

QString EmailHead::subject() const
{
    return QString::fromUtf8(reinterpret_cast<const char*>(m_subject.data()), qsizetype(m_subject.size()));
}

// Decodes the recipients and drops them: this checks each one and brings the reader to the list's
// end. The view spans only the entries, without the count in front, and points into the reader's
// bytes, so those must outlive it.
void EmailHead::readRecipients(ByteReader& reader, EmailRecipientsView& view)
{
    const qsizetype count = reader.readListCount(Codec<EmailRecipient>::minSize);
    const uint8_t* start = email_records_detail::here(reader);
    for (qsizetype i = 0; i < count; ++i)
        Codec<EmailRecipient>::read(reader);
    view.m_bytes = {start, size_t(email_records_detail::here(reader) - start)};
    view.m_count = count;
}

EmailHead EmailHead::read(ByteReader& reader)
{
    // The fields in the order of Email::fields().
    EmailHead head;
    head.id = Codec<QUuid>::read(reader);
    head.date = Codec<QDateTime>::read(reader);
    head.threadId = Codec<QUuid>::read(reader);
    head.sender = Codec<Uid>::read(reader);
    readRecipients(reader, head.to);
    readRecipients(reader, head.cc);
    readRecipients(reader, head.bcc);
    head.m_subject = reader.readBytesView();
    // Checked here because the subject is kept as raw bytes, and subject() would later replace
    // malformed text silently instead of failing. The reader already stands behind the subject, so
    // its size is subtracted: position 120 after a 20-byte subject reports offset 100.
    if (!ByteReader::isValidUtf8(head.m_subject.data(), qsizetype(head.m_subject.size()))) {
        throw DecodeError(QStringLiteral("Malformed UTF-8 in text at offset %1")
                              .arg(reader.position() - qsizetype(head.m_subject.size())));
    }
    head.draft = reader.readBool();
    head.hidden = reader.readBool();
    head.unread = reader.readBool();
    head.folder = Codec<EmailFolder>::read(reader);
    return head;
}

// The encoded bytes are local, and the reader knows them only by pointer and length, so the
// records end up with a copy of their own.
EmailRecords::EmailRecords(const QList<Email>& mails)
{
    const QByteArray bytes = email_records_detail::encoded(mails);
    ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    *this = read(reader);
}

// The index must be from 0 to size() - 1; default-made records have no data and thus no valid
// index. Heads read through this reader point into the shared bytes, so keep the records, or a
// copy of them, while using a head.
ByteReader EmailRecords::readerAt(qsizetype index) const
{
    ByteReader reader(reinterpret_cast<const uint8_t*>(m_data->bytes.constData()), m_data->bytes.size());
    reader.take(m_data->offsets[size_t(index)]);
    return reader;
}

EmailHead EmailRecords::head(qsizetype index) const
{
    ByteReader reader = readerAt(index);
    return EmailHead::read(reader);
}

Email EmailRecords::email(qsizetype index) const
{
    ByteReader reader = readerAt(index);
    return Codec<Email>::read(reader);
}

QList<Email> EmailRecords::emails() const
{
    QList<Email> mails;
    mails.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        mails.append(email(i));
    return mails;
}

// Appends to `places` without clearing it, which lets the thread reader gather the mails of all
// threads in one list.
void EmailRecords::readInto(ByteReader& reader, qsizetype count, std::vector<const uint8_t*>& places)
{
    for (qsizetype i = 0; i < count; ++i) {
        places.push_back(email_records_detail::here(reader));
        EmailHead::read(reader);
    }
}

// Call this only after the last record is read, because a copy ends where the reader then stands.
// The offsets replace pointers into the input, which may be gone later.
std::shared_ptr<const EmailRecords::Data> EmailRecords::kept(ByteReader& reader, const uint8_t* start,
                                                             const std::vector<const uint8_t*>& places)
{
    auto data = std::make_shared<Data>();
    const uint8_t* base = nullptr;
    data->bytes = email_records_detail::keptBytes(reader, start, &base);
    data->offsets.reserve(places.size());
    for (const uint8_t* place : places)
        data->offsets.push_back(qsizetype(place - base));
    return data;
}

EmailRecords EmailRecords::read(ByteReader& reader)
{
    const qsizetype count = reader.readListCount(Codec<Email>::minSize);
    const uint8_t* start = email_records_detail::here(reader);
    std::vector<const uint8_t*> places;
    places.reserve(size_t(count));
    readInto(reader, count, places);
    EmailRecords records;
    records.m_data = kept(reader, start, places);
    return records;
}

EmailThreadRecords::EmailThreadRecords(const QList<EmailThread>& threads)
{
    const QByteArray bytes = email_records_detail::encoded(threads);
    ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    *this = read(reader);
}

// A thread with first 3 and count 2 takes records 3 and 4 of the shared list.
EmailThread EmailThreadRecords::value(qsizetype index) const
{
    const Thread& entry = thread(index);
    EmailThread value{entry.id, entry.date, {}};
    value.emails.reserve(entry.count);
    for (qsizetype i = 0; i < entry.count; ++i)
        value.emails.append(m_mails.email(entry.first + i));
    return value;
}

QList<EmailThread> EmailThreadRecords::threads() const
{
    QList<EmailThread> threads;
    threads.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        threads.append(value(i));
    return threads;
}

EmailThreadRecords EmailThreadRecords::read(ByteReader& reader)
{
    // The fields in the order of EmailThread::fields().
    const qsizetype count = reader.readListCount(Codec<EmailThread>::minSize);
    const uint8_t* start = email_records_detail::here(reader);
    auto threads = std::make_shared<std::vector<Thread>>();
    threads->reserve(size_t(count));
    std::vector<const uint8_t*> places;
    places.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        Thread entry;
        entry.id = Codec<QUuid>::read(reader);
        entry.date = Codec<QDateTime>::read(reader);
        // Taken before the thread's mails are added. With threads of 2 and 3 mails, the first gets
        // first 0, count 2 and the second first 2, count 3.
        entry.first = qsizetype(places.size());
        entry.count = reader.readListCount(Codec<Email>::minSize);
        EmailRecords::readInto(reader, entry.count, places);
        threads->push_back(entry);
    }
    EmailThreadRecords records;
    records.m_mails.m_data = EmailRecords::kept(reader, start, places);
    records.m_threads = std::move(threads);
    return records;
}

} // namespace mervanta

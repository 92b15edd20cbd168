/*
 * Holds mail contents under an estimated byte total and drops those longest unused. Each entry
 * carries its size and a use stamp from a rising counter, and the stamp is also its key in the
 * order map, so the entries, the order map and the total must change together. Storing a mail, or
 * releasing one from the kept set, is what can set off a trim.
 */
#include "app/mail/engine/mail_content_cache.h"

#include <QJsonArray>
#include <QJsonObject>

namespace mervanta {

namespace mail_content_cache_detail {

qsizetype jsonBytes(const QJsonValue& value)
{
    // A string counts two bytes per UTF-16 unit and no share of its own. Other values start at 16:
    // {"a":"bc"} gives 16 + 2 + 4 = 22.
    if (value.isString())
        return value.toString().size() * qsizetype(sizeof(QChar));
    qsizetype bytes = 16;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            bytes += it.key().size() * qsizetype(sizeof(QChar)) + jsonBytes(it.value());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            bytes += jsonBytes(element);
    }
    return bytes;
}

} // namespace mail_content_cache_detail

MailContentCache::MailContentCache(qsizetype limit, int recentKept)
    : m_limit(limit), m_recentKept(recentKept)
{
}

qsizetype MailContentCache::sizeOf(const MailContent& content)
{
    using mail_content_cache_detail::jsonBytes;
    qsizetype bytes = qsizetype(sizeof(MailContent));
    for (const MailDeltaOp& op : content.body.ops()) {
        bytes += qsizetype(sizeof(MailDeltaOp)) + op.text.size() * qsizetype(sizeof(QChar));
        if (!op.embed.isEmpty())
            bytes += jsonBytes(op.embed);
        if (!op.attributes.isEmpty())
            bytes += jsonBytes(op.attributes);
    }
    for (const MailAttachment& attachment : content.attachments)
        bytes += qsizetype(sizeof(MailAttachment)) + attachment.name.size() * qsizetype(sizeof(QChar));
    return bytes;
}

void MailContentCache::touch(Entry& entry, const QUuid& id)
{
    // The old stamp is the only key to the old slot, so the slot must go before the stamp changes.
    m_order.erase(entry.used);
    entry.used = ++m_clock;
    m_order.emplace(entry.used, id);
}

const MailContent* MailContentCache::use(const QUuid& id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return nullptr;
    touch(*it, id);
    return &it->content;
}

const MailContent* MailContentCache::peek(const QUuid& id) const
{
    const auto it = m_entries.constFind(id);
    return it == m_entries.constEnd() ? nullptr : &it->content;
}

void MailContentCache::insert(const QUuid& id, MailContent content)
{
    // Takes a replaced entry's bytes and order slot out first, and forgets an earlier drop of this
    // mail.
    remove(id);
    Entry entry;
    // Measured before the move below, which takes the contents away.
    entry.bytes = sizeOf(content);
    entry.content = std::move(content);
    entry.used = ++m_clock;
    m_order.emplace(entry.used, id);
    m_bytes += entry.bytes;
    m_entries.insert(id, std::move(entry));
    trim();
}

void MailContentCache::remove(const QUuid& id)
{
    m_dropped.remove(id);
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    m_order.erase(it->used);
    m_bytes -= it->bytes;
    m_entries.erase(it);
}

void MailContentCache::clear()
{
    m_entries.clear();
    m_order.clear();
    m_dropped.clear();
    m_kept.clear();
    m_bytes = 0;
}

void MailContentCache::keep(const QSet<QUuid>& ids)
{
    // Only a mail leaving the kept set can make more contents droppable, so nothing else calls for
    // a trim.
    const bool released = !(m_kept - ids).isEmpty();
    m_kept = ids;
    if (released)
        trim();
}

std::optional<bool> MailContentCache::droppedWithAttachments(const QUuid& id) const
{
    const auto it = m_dropped.constFind(id);
    if (it == m_dropped.constEnd())
        return std::nullopt;
    return *it;
}

void MailContentCache::trim()
{
    if (m_bytes <= m_limit)
        return;
    // Oldest first, stopping before the most recently used.
    qsizetype candidates = qsizetype(m_order.size()) - m_recentKept;
    // A kept mail uses up a candidate as well. With 40 entries and 32 recent ones, at most the 8
    // oldest are looked at, so the total may stay above the limit.
    for (auto it = m_order.begin(); m_bytes > m_limit && candidates > 0 && it != m_order.end(); --candidates) {
        const QUuid id = it->second;
        if (m_kept.contains(id)) {
            ++it;
            continue;
        }
        const auto entry = m_entries.find(id);
        m_bytes -= entry->bytes;
        // Read before the entry is erased, as its attachments go with it.
        m_dropped.insert(id, !entry->content.attachments.isEmpty());
        m_entries.erase(entry);
        it = m_order.erase(it);
    }
}

} // namespace mervanta

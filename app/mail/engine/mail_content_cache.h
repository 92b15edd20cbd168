#pragma once

// The mail store's cache of mail contents, bounded by size. Past its byte
// limit the contents used least recently are dropped, except the kept ones
// (the mails the reading pane shows) and the last few used (a screen of rows
// asks for its previews again when it is redrawn, and must not push its own
// contents out). Whether a dropped mail had attachments is remembered, so
// that sorting or filtering rows by attachments does not read every mail
// again.

#include "app/mail/engine/mail_models.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <map>
#include <optional>

namespace mervanta {

class MailContentCache {
public:
    static constexpr qsizetype defaultLimit = qsizetype(64) << 20;
    static constexpr int defaultRecentKept = 32;

    explicit MailContentCache(qsizetype limit = defaultLimit, int recentKept = defaultRecentKept);

    // The contents of `id`, counted as used; null when absent.
    const MailContent* use(const QUuid& id);
    // The same without counting it as used.
    const MailContent* peek(const QUuid& id) const;
    // Stores (or replaces) the contents of `id` as the latest used, then
    // drops what is past the limit.
    void insert(const QUuid& id, MailContent content);
    void remove(const QUuid& id);
    void clear();
    // The mails whose contents stay however long ago they were used; those
    // no longer kept count by their use again.
    void keep(const QSet<QUuid>& ids);
    // For a mail whose contents were dropped for size: whether it had
    // attachments.
    std::optional<bool> droppedWithAttachments(const QUuid& id) const;

    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return m_entries.size(); }

    // The memory a mail's contents take, roughly: texts, embeds and
    // attachments' names with a share for each part.
    static qsizetype sizeOf(const MailContent& content);

private:
    struct Entry {
        MailContent content;
        qsizetype bytes = 0;
        quint64 used = 0;
    };

    void touch(Entry& entry, const QUuid& id);
    void trim();

    qsizetype m_limit;
    int m_recentKept;
    qsizetype m_bytes = 0;
    quint64 m_clock = 0;
    QHash<QUuid, Entry> m_entries;
    // Use order: the oldest first.
    std::map<quint64, QUuid> m_order;
    QSet<QUuid> m_kept;
    QHash<QUuid, bool> m_dropped;
};

} // namespace mervanta

/*
 * Keeps a list of streams under one mutex and schedules their emitters when a topic they listen to
 * is published. Both publishing methods go through emitWhere(), which drops finished streams
 * before it schedules the matching ones, so a finished stream still counts in size() until then.
 */
#include "live_feed.h"

#include <algorithm>

namespace localcore {

void LiveFeed::subscribe(std::vector<std::string> topics, const StreamSink::Ptr& sink, Emit emit, bool emitNow)
{
    if (emitNow)
        sink->schedule(emit);
    std::lock_guard lock(m_mutex);
    m_entries.push_back({std::move(topics), sink, std::move(emit)});
}

template <typename Match>
void LiveFeed::emitWhere(Match match)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [](const Entry& entry) { return entry.sink->isFinished(); });
    for (const Entry& entry : m_entries) {
        if (match(entry))
            entry.sink->schedule(entry.emit);
    }
}

void LiveFeed::publish(const std::string& topic)
{
    emitWhere([&topic](const Entry& entry) {
        return std::find(entry.topics.begin(), entry.topics.end(), topic) != entry.topics.end();
    });
}

void LiveFeed::publishAll()
{
    emitWhere([](const Entry&) { return true; });
}

void LiveFeed::closeAll()
{
    // Swapping the list out empties the feed at once and lets the closing be scheduled without
    // holding the mutex.
    std::vector<Entry> entries;
    {
        std::lock_guard lock(m_mutex);
        entries.swap(m_entries);
    }
    for (const Entry& entry : entries)
        entry.sink->schedule([](StreamSink& sink) { sink.postClose(); });
}

size_t LiveFeed::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace localcore

#pragma once

#include "stream_sink.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace localcore {

// The live streams that follow some state: each stream listens to topics
// and has an emitter that posts the current state to it. Subscribing emits
// at once; publishing a topic emits again on every stream that listens to
// it. Emitters run on the stream's own queue, one at a time and in order,
// and read the state when they run, so each item is the latest snapshot.
// A stream whose port the application closed is dropped at the next publish.
class LiveFeed {
public:
    using Emit = std::function<void(StreamSink&)>;

    // emitNow false: the stream already emitted through another feed.
    void subscribe(std::vector<std::string> topics, const StreamSink::Ptr& sink, Emit emit, bool emitNow = true);
    void publish(const std::string& topic);
    // Every stream emits again (the state changed in ways not tracked by topic).
    void publishAll();
    // Ends every stream with the close message.
    void closeAll();
    size_t size() const;

private:
    struct Entry {
        std::vector<std::string> topics;
        StreamSink::Ptr sink;
        Emit emit;
    };

    template <typename Match>
    void emitWhere(Match match);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace localcore

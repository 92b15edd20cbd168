#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace mervanta {

// The start-up phases of this process with the wall-clock time each was
// reached. Phases are marked as they happen, some before the core library
// (and so the event log) exists; flush() writes them to the event log, one
// "startup_phase" line each in the order reached, once the first frame is
// shown. Read back by the start-up benchmark, so that a regression shows
// in the phase that caused it.
class StartupTimeline {
public:
    // The phases in the order a normal start reaches them.
    static constexpr const char* mainEntered = "main";
    static constexpr const char* startPictureShown = "start_picture"; // the start picture's own window drawn
    static constexpr const char* coreReady = "core_ready";          // loaded, handshake done
    static constexpr const char* rootViewCreated = "root_view";
    static constexpr const char* windowShown = "window_shown";
    static constexpr const char* firstFrame = "first_frame";

    struct Mark {
        QString phase;
        qint64 epochUs = 0;
    };

    static StartupTimeline& instance();

    // Records `phase` now, unless it was recorded before: the first time
    // counts.
    void mark(const char* phase);
    QList<Mark> marks() const { return m_marks; }

    // Writes every mark not written yet through `write` (the event log by
    // default) and keeps them. A failing write is left to the writer.
    using Writer = std::function<void(const Mark&)>;
    void flush(const Writer& write = {});

    // Clears the marks (for tests).
    void reset();

private:
    StartupTimeline() = default;

    QList<Mark> m_marks;
    qsizetype m_flushed = 0;
};

} // namespace mervanta

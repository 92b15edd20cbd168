/*
 * Collects named marks with the wall-clock time of their first occurrence and later passes them in
 * order to a writer or to the event log. Marks stay in the list after a flush, and m_flushed is
 * the index of the first unwritten one, so a second flush writes just what was added since.
 */
#include "app/core/startup_timeline.h"

#include "app/core/log_service.h"

#include <QDebug>

#include <chrono>

namespace mervanta {

StartupTimeline& StartupTimeline::instance()
{
    static StartupTimeline timeline;
    return timeline;
}

void StartupTimeline::mark(const char* phase)
{
    const QString name = QString::fromLatin1(phase);
    for (const Mark& mark : std::as_const(m_marks)) {
        if (mark.phase == name)
            return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    m_marks.append({name, qint64(std::chrono::duration_cast<std::chrono::microseconds>(now).count())});
}

void StartupTimeline::flush(const Writer& write)
{
    // The index moves on after the mark is handled, so a writer that throws leaves its mark for
    // the next flush.
    for (; m_flushed < m_marks.size(); ++m_flushed) {
        const Mark& mark = m_marks.at(m_flushed);
        if (write) {
            write(mark);
            continue;
        }
        try {
            LogService::instance().logEvent(QStringLiteral("startup_phase"), LogCategory::lifecycle, std::nullopt,
                                            {{QStringLiteral("phase"), mark.phase},
                                             {QStringLiteral("epoch_us"), mark.epochUs}});
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("Start-up phase not logged (%1): %2").arg(mark.phase, error.what());
        }
    }
}

void StartupTimeline::reset()
{
    m_marks.clear();
    m_flushed = 0;
}

} // namespace mervanta

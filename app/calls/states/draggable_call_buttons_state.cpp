/*
 * Tracks the sideways offsets of the decline and answer buttons and turns a far enough drag, or a
 * click, into a request signal. Releasing a button starts the springy return whether or not the
 * threshold was passed. While m_returnStart is set, the shown offsets are computed from the clock
 * and the offsets held at release; otherwise they are the dragged values. A chain of single-shot
 * timers announces each step and finally zeroes both offsets.
 */
#include "app/calls/states/draggable_call_buttons_state.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mervanta {

DraggableCallButtonsState::DraggableCallButtonsState(QObject* parent) : QObject(parent) {}

DraggableCallButtonsState::~DraggableCallButtonsState()
{
    if (m_tick)
        Clock::instance().cancel(*m_tick);
}

double DraggableCallButtonsState::elasticOut(double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    constexpr double period = 0.4;
    constexpr double s = period / 4;
    // The curve overshoots: at t = 0.2 it gives 0.25 * 1 + 1 = 1.25, so a button released at 40 is
    // shown at -10, past its resting place.
    return std::pow(2.0, -10 * t) * std::sin((t - s) * (std::numbers::pi * 2) / period) + 1;
}

double DraggableCallButtonsState::progress() const
{
    if (!m_returnStart)
        return 1;
    const double elapsed = double(Clock::instance().sinceBootMs() - *m_returnStart);
    return std::clamp(elapsed / double(returnTime.count()), 0.0, 1.0);
}

double DraggableCallButtonsState::declineShown() const
{
    if (!m_returnStart)
        return m_decline;
    return m_fromDecline * (1 - elasticOut(progress()));
}

double DraggableCallButtonsState::answerShown() const
{
    if (!m_returnStart)
        return m_answer;
    return m_fromAnswer * (1 - elasticOut(progress()));
}

void DraggableCallButtonsState::dragDecline(double dx)
{
    m_decline = std::clamp(m_decline + dx, 0.0, maxOffset);
    emit offsetsChanged();
}

void DraggableCallButtonsState::dragAnswer(double dx)
{
    m_answer = std::clamp(m_answer + dx, -maxOffset, 0.0);
    emit offsetsChanged();
}

void DraggableCallButtonsState::releaseDecline()
{
    if (m_decline > threshold)
        emit rejectRequested();
    returnToPosition();
}

void DraggableCallButtonsState::releaseAnswer()
{
    if (m_answer < -threshold)
        emit answerRequested(false);
    returnToPosition();
}

void DraggableCallButtonsState::clickDecline()
{
    emit rejectRequested();
}

void DraggableCallButtonsState::clickAnswer()
{
    emit answerRequested(true);
}

void DraggableCallButtonsState::returnToPosition()
{
    // A release during a running return replaces the starting offsets but keeps the start time, so
    // no second chain of ticks begins.
    m_fromDecline = m_decline;
    m_fromAnswer = m_answer;
    if (!m_returnStart) {
        m_returnStart = Clock::instance().sinceBootMs();
        tick();
    }
    emit offsetsChanged();
}

void DraggableCallButtonsState::tick()
{
    m_tick.reset();
    if (progress() >= 1) {
        m_returnStart.reset();
        m_decline = 0;
        m_answer = 0;
        emit offsetsChanged();
        return;
    }
    emit offsetsChanged();
    // The last frame falls on the end of the run.
    const std::int64_t left = *m_returnStart + returnTime.count() - Clock::instance().sinceBootMs();
    // The wait is the shorter of a frame and the time left, but at least 1 ms, as the clock may
    // pass the end after progress was checked.
    const auto next = std::chrono::milliseconds(std::clamp<std::int64_t>(left, 1, frame.count()));
    QPointer<DraggableCallButtonsState> self(this);
    m_tick = Clock::instance().singleShot(next, this, [self] {
        if (self)
            self->tick();
    });
}

} // namespace mervanta

#include "moc_draggable_call_buttons_state.cpp"

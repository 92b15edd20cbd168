#pragma once

#include "app/core/clock.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace mervanta {

// The decline and answer controls of a ringing incoming call: each can be
// clicked, or dragged toward the middle (decline 0..75 px to the right,
// answer 0..75 px to the left) and released past 50 px. A released control
// springs back with an elastic overshoot over 500 ms; a release during the
// spring-back re-aims the running animation from the new offsets without
// restarting it. The view draws `declineShown` and `answerShown`.
class DraggableCallButtonsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double declineOffset READ declineOffset NOTIFY offsetsChanged)
    Q_PROPERTY(double answerOffset READ answerOffset NOTIFY offsetsChanged)
    Q_PROPERTY(double declineShown READ declineShown NOTIFY offsetsChanged)
    Q_PROPERTY(double answerShown READ answerShown NOTIFY offsetsChanged)
    Q_PROPERTY(bool returning READ returning NOTIFY offsetsChanged)

public:
    static constexpr double maxOffset = 75;
    static constexpr double threshold = 50;
    static constexpr std::chrono::milliseconds returnTime{500};
    static constexpr std::chrono::milliseconds frame{16};

    explicit DraggableCallButtonsState(QObject* parent = nullptr);
    ~DraggableCallButtonsState() override;

    double declineOffset() const { return m_decline; }
    double answerOffset() const { return m_answer; }
    double declineShown() const;
    double answerShown() const;
    bool returning() const { return m_returnStart.has_value(); }

    Q_INVOKABLE void dragDecline(double dx);
    Q_INVOKABLE void releaseDecline();
    Q_INVOKABLE void clickDecline();
    Q_INVOKABLE void dragAnswer(double dx);
    Q_INVOKABLE void releaseAnswer();
    Q_INVOKABLE void clickAnswer();

    // Flutter's elastic-out curve (period 0.4) at t in [0, 1].
    static double elasticOut(double t);

signals:
    void offsetsChanged();
    void rejectRequested();
    // byClick: a click (logged as answered), not a drag.
    void answerRequested(bool byClick);

private:
    void returnToPosition();
    void tick();
    double progress() const;

    double m_decline = 0;
    double m_answer = 0;
    double m_fromDecline = 0;
    double m_fromAnswer = 0;
    std::optional<std::int64_t> m_returnStart;
    std::optional<Clock::TimerId> m_tick;
};

} // namespace mervanta

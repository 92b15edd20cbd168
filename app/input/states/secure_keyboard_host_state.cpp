/*
 * Keeps the keyboard panel's slide in step with the controller and derives the window geometry
 * from it. A controller change is reduced to a tuple; follow compares it with the last one and
 * starts or reverses the slide. The slide's current time is the single source of the position,
 * from which progress and the layout are computed on demand. When a slide in finishes, the caret
 * is revealed through the event loop.
 */
#include "app/input/states/secure_keyboard_host_state.h"

#include "app/input/states/secure_keyboard_binding.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_metrics.h"

#include <QTimer>

#include <algorithm>

namespace mervanta {

namespace {
constexpr int kSlideMs = 150;
} // namespace

// For a panel height of 300, a safe area of 34, no window inset and progress 0.5, the content
// inset is 150, the remaining safe area 0 and the panel bottom -150.
SecureKeyboardHostLayout SecureKeyboardHostLayout::compute(double shortestSide, double bottomInset,
                                                           double bottomSafeArea, double progress)
{
    SecureKeyboardHostLayout l;
    l.panelHeight = SecureKeyboardMetrics::heightFor(shortestSide, bottomSafeArea);
    // Takes the larger value rather than the sum, because both are measured from the same window
    // edge and overlap.
    const double inset = std::max(bottomInset, l.panelHeight * progress);
    l.contentBottomInset = inset;
    // The system area the panel covers is no longer a safe-area inset.
    l.contentSafeAreaBottom = std::max(0.0, bottomSafeArea - inset);
    l.panelBottom = (progress - 1.0) * l.panelHeight;
    return l;
}

SecureKeyboardHostState::SecureKeyboardHostState(QObject* parent)
    : QObject(parent)
{
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    m_slide.setDuration(kSlideMs);
    // Adopts the controller's state and puts the slide at its end before the signals are
    // connected, so a keyboard already visible appears without sliding or counting as a rebuild.
    m_shown = controllerTuple();
    m_slide.setCurrentTime(m_shown.visible ? kSlideMs : 0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, &SecureKeyboardHostState::geometryChanged);
    connect(&m_slide, &QAbstractAnimation::stateChanged, this, &SecureKeyboardHostState::shownChanged);
    connect(&m_slide, &QAbstractAnimation::finished, this, &SecureKeyboardHostState::slideFinished);
    connect(&SecureKeyboardController::instance(), &SecureKeyboardController::changed, this,
            [this] { follow(controllerTuple()); });
}

void SecureKeyboardHostState::setShortestSide(double value)
{
    if (value == m_shortestSide)
        return;
    m_shortestSide = value;
    emit geometryChanged();
}

void SecureKeyboardHostState::setWindowBottomInset(double value)
{
    if (value == m_bottomInset)
        return;
    m_bottomInset = value;
    emit geometryChanged();
}

void SecureKeyboardHostState::setWindowSafeAreaBottom(double value)
{
    if (value == m_safeAreaBottom)
        return;
    m_safeAreaBottom = value;
    emit geometryChanged();
}

double SecureKeyboardHostState::progress() const
{
    // The time runs back toward 0 on the way out, so one formula serves both directions. Sliding
    // in, 75 of 150 ms gives 0.5, which eases to 0.875.
    const double raw = std::clamp(double(m_slide.currentTime()) / kSlideMs, 0.0, 1.0);
    // Eases out while sliding in and in while sliding out.
    const QEasingCurve curve(m_slide.direction() == QAbstractAnimation::Forward ? QEasingCurve::OutCubic
                                                                                 : QEasingCurve::InCubic);
    return curve.valueForProgress(raw);
}

bool SecureKeyboardHostState::panelBuilt() const
{
    // The running test is needed at the very start of a slide in, when the time is still 0.
    return m_slide.state() == QAbstractAnimation::Running || m_slide.currentTime() > 0;
}

SecureKeyboardHostLayout SecureKeyboardHostState::layout() const
{
    return SecureKeyboardHostLayout::compute(m_shortestSide, m_bottomInset, m_safeAreaBottom, progress());
}

SecureKeyboardHostTuple SecureKeyboardHostState::controllerTuple() const
{
    const auto& controller = SecureKeyboardController::instance();
    SecureKeyboardHostTuple tuple;
    tuple.visible = controller.visible();
    tuple.attachCount = controller.attachCount();
    tuple.configuration = controller.configuration();
    tuple.selectedLanguage = controller.selectedLanguage();
    return tuple;
}

void SecureKeyboardHostState::follow(const SecureKeyboardHostTuple& tuple)
{
    if (tuple == m_shown)
        return;
    m_shown = tuple;
    ++m_rebuilds;
    const auto direction = tuple.visible ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    if (m_slide.state() == QAbstractAnimation::Running) {
        // Turns around from where the slide stands.
        m_slide.setDirection(direction);
    } else {
        // Already at the target when only the attachment, configuration or language changed; the
        // signals below still go out, but nothing slides.
        const int target = tuple.visible ? kSlideMs : 0;
        if (m_slide.currentTime() != target) {
            m_slide.setDirection(direction);
            m_slide.start();
        }
    }
    emit shownChanged();
    emit geometryChanged();
}

void SecureKeyboardHostState::slideFinished()
{
    emit shownChanged();
    emit geometryChanged();
    // Both tests are needed: the time tells a finished slide in from a slide out, and the flag
    // confirms the keyboard is still wanted.
    if (m_slide.currentTime() == kSlideMs && m_shown.visible) {
        emit slidIn();
        // Once the next frame is drawn the field's caret comes into view.
        QPointer<SecureKeyboardHostState> self(this);
        // Visibility is read again because the keyboard may be hidden before the event loop runs
        // this.
        QTimer::singleShot(0, this, [self] {
            auto& controller = SecureKeyboardController::instance();
            if (self && controller.visible())
                controller.revealCaret();
        });
    }
}

// Without a router the request is reported as not handled.
bool SecureKeyboardHostState::popRoute(AppRouter* router)
{
    return router && SecureKeyboardBinding::handlePopRoute(*router);
}

} // namespace mervanta

#include "moc_secure_keyboard_host_state.cpp"

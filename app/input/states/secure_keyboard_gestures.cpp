/*
 * Turns raw pointer events into key taps, holds, swipes and shift changes, with the panel doing
 * the hit tests and text edits. A press may give its pointer a repeat, cursor, accent or swipe
 * role, and timers or movement then turn that role into an active mode. Moves and lifts are tested
 * against the accent popup first, then cursor mode, then swiping, and reach plain key handling
 * only if none of these claims them. Code that ends a role also cancels its timer, so a late
 * callback cannot act for a finger that has gone.
 */
#include "app/input/states/secure_keyboard_gestures.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mervanta {

namespace {

using namespace std::chrono_literals;

// A plain number because it is compared with a millisecond count; the durations below are passed
// to the clock's timers.
constexpr auto kDoubleShiftMs = 300;
constexpr auto kAccentHold = 300ms;
constexpr auto kCursorHold = 500ms;
constexpr auto kRepeatFirst = 500ms;
constexpr auto kRepeatEvery = 90ms;

// Key identifiers longer than one character, such as "space" or "backspace", fail the size test,
// so a swipe cannot start on them.
bool isSwipeLetter(const QString& id)
{
    return id.size() == 1 && id.at(0) >= QLatin1Char('a') && id.at(0) <= QLatin1Char('z');
}

// Zero gives 1, which does no harm here: the loops that call this do not run for a zero count.
int sign(long long value)
{
    return value < 0 ? -1 : 1;
}

} // namespace

// With left 20, cellWidth 30 and four characters, x = 95 gives floor(2.5) = 2, while x = 5 gives
// -1 and is clamped to 0.
int SecureKeyboardAccentPopup::indexAt(double x) const
{
    const int count = int(characters.size());
    if (count == 0 || cellWidth <= 0)
        return 0;
    const double index = std::floor((x - left) / cellWidth);
    // Clamps while still a double, so a position far outside cannot overflow the conversion to
    // int.
    return int(std::clamp(index, 0.0, double(count - 1)));
}

SecureKeyboardGestures::SecureKeyboardGestures(Panel& panel, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
{
}

SecureKeyboardGestures::~SecureKeyboardGestures()
{
    dispose();
}

void SecureKeyboardGestures::dispose()
{
    cancelTimer(m_repeatTimer);
    cancelTimer(m_cursorTimer);
    cancelTimer(m_accentTimer);
}

// Resetting the identifier makes a repeated cancel harmless. The timer callbacks also reset their
// own identifier first, so a timer that has fired is not cancelled later.
void SecureKeyboardGestures::cancelTimer(std::optional<Clock::TimerId>& timer)
{
    if (timer)
        Clock::instance().cancel(*timer);
    timer.reset();
}

// ---- Shift and caps lock

void SecureKeyboardGestures::shiftTapped()
{
    const std::int64_t now = Clock::instance().sinceBootMs();
    // A tap during caps lock clears both flags and the stored time, so the next tap counts as a
    // first one. Otherwise taps at 1000 and 1250 ms are 250 ms apart and lock, while taps at 1000
    // and 1400 ms just toggle shift twice.
    if (m_capsLock) {
        m_capsLock = false;
        m_shift = false;
        m_lastShiftTap.reset();
    } else if (m_lastShiftTap && now - *m_lastShiftTap <= kDoubleShiftMs) {
        m_capsLock = true;
        m_shift = true;
        m_lastShiftTap.reset();
    } else {
        m_shift = !m_shift;
        m_lastShiftTap = now;
    }
    emit shiftChanged();
}

void SecureKeyboardGestures::followAutoShift(bool autoShift)
{
    if (!m_capsLock)
        setShift(autoShift);
}

void SecureKeyboardGestures::setShift(bool on)
{
    if (m_shift == on)
        return;
    m_shift = on;
    emit shiftChanged();
}

// ---- Pressed keys

bool SecureKeyboardGestures::isPressed(const QString& id) const
{
    // Searches by key rather than by pointer, since two fingers can rest on the same key.
    return std::any_of(m_pressed.begin(), m_pressed.end(), [&](const auto& entry) { return entry.second == id; });
}

std::optional<QString> SecureKeyboardGestures::pressedKey(int pointer) const
{
    const auto it = m_pressed.find(pointer);
    return it == m_pressed.end() ? std::nullopt : std::optional<QString>(it->second);
}

void SecureKeyboardGestures::press(int pointer, const std::optional<QString>& id)
{
    // Redraws only when the key under the pointer actually changes.
    if (pressedKey(pointer) == id)
        return;
    if (id)
        m_pressed[pointer] = *id;
    else
        m_pressed.erase(pointer);
    emit pressedChanged();
}

// ---- Pointer events

void SecureKeyboardGestures::pointerDown(int pointer, QPointF position)
{
    // While a mode is active a new finger gets no pressed key and no role.
    if (m_cursorMode || m_swiping || m_popup)
        return;
    const auto hit = m_panel.keyAt(position);
    const bool candidate = !m_swipePointer && hit && isSwipeLetter(hit->id) && m_panel.swipeAllowed();
    // A second finger drops the swipe of a first one that is still down.
    m_swipePointer = candidate ? std::optional<int>(pointer) : std::nullopt;
    if (candidate && m_panel.laidOut()) {
        // The first point stays the origin for the distance test in pointerMove.
        m_trail = {position};
        emit trailChanged();
    }
    press(pointer, hit ? std::optional<QString>(hit->id) : std::nullopt);
    if (!hit)
        return;
    m_panel.haptic(Haptic::mediumImpact);
    // One press starts at most one kind of hold. A letter with accents can be a swipe candidate as
    // well, and whichever is recognised first ends the other.
    if (hit->id == QLatin1String("backspace"))
        startRepeat(pointer);
    else if (hit->id == QLatin1String("space"))
        startCursorHold(pointer, position);
    else if (accentCharacters(hit->id))
        startAccentHold(pointer, hit->id, position);
}

void SecureKeyboardGestures::pointerMove(int pointer, QPointF position)
{
    // The popup belongs to the finger that opened it; moves of other fingers are dropped.
    if (m_popup) {
        if (pointer != m_popup->pointer)
            return;
        const int index = m_popup->indexAt(position.x());
        if (index != m_popup->selected) {
            m_popup->selected = index;
            m_panel.haptic(Haptic::selectionClick);
            emit accentPopupChanged();
        }
        return;
    }
    // Kept current during the hold because openAccents tests and places the popup by the latest
    // position, not the first.
    if (m_accentPointer == pointer)
        m_accentPosition = position;
    // Recorded before cursor mode begins too, since the hold timer takes this position as its
    // anchor.
    if (m_cursorPointer == pointer) {
        m_cursorPosition = position;
        if (m_cursorMode) {
            moveCursor();
            return;
        }
    }
    if (m_cursorMode)
        return;
    if (m_swipePointer == pointer && m_panel.laidOut()) {
        m_trail.append(position);
        emit trailChanged();
        if (m_swiping)
            return;
        // Six tenths of a tenth of the keys' width: at a width of 400 a swipe starts beyond 24.
        // The distance is the straight line from first to last point, so jitter around the start
        // does not add up.
        const double threshold = 0.6 * (m_panel.keysWidth() / 10.0);
        if (QLineF(m_trail.first(), m_trail.last()).length() > threshold) {
            if (m_accentPointer == pointer)
                cancelAccentHold();
            setSwiping(true);
            press(pointer, std::nullopt);
            return;
        }
    } else if (m_swiping) {
        return;
    }
    // Without a mode the pressed key follows the finger, and leaving the key on which a hold began
    // ends that hold. Sliding back does not restart it.
    const auto hit = m_panel.keyAt(position);
    const std::optional<QString> id = hit ? std::optional<QString>(hit->id) : std::nullopt;
    press(pointer, id);
    if (m_repeatPointer == pointer && id != QStringLiteral("backspace"))
        stopRepeat();
    if (m_accentPointer == pointer && id != m_accentKey)
        cancelAccentHold();
    if (m_cursorPointer == pointer && id != QStringLiteral("space"))
        endCursor();
}

void SecureKeyboardGestures::pointerUp(int pointer, QPointF position)
{
    if (m_popup) {
        press(pointer, std::nullopt);
        if (pointer == m_popup->pointer) {
            // Copied before closeAccents destroys the popup. An index outside the list yields an
            // empty string, which is not inserted.
            const QString chosen = m_popup->characters.value(m_popup->selected);
            closeAccents();
            if (!chosen.isEmpty())
                m_panel.insert(chosen);
        }
        return;
    }
    if (m_accentPointer == pointer)
        cancelAccentHold();
    if (m_cursorPointer == pointer) {
        // Must be read before endCursor clears the mode. A space released before the hold fires
        // goes on to the ordinary tap below.
        const bool wasCursorMode = m_cursorMode;
        endCursor();
        if (wasCursorMode) {
            press(pointer, std::nullopt);
            return;
        }
    } else if (m_cursorMode) {
        press(pointer, std::nullopt);
        return;
    }
    // A candidate that never passed the threshold goes on to the tap; a real swipe is decoded
    // instead.
    if (m_swipePointer == pointer) {
        m_swipePointer.reset();
        if (m_swiping) {
            press(pointer, std::nullopt);
            finishSwipe();
            return;
        }
    } else if (m_swiping) {
        press(pointer, std::nullopt);
        return;
    }
    const auto hit = m_panel.keyAt(position);
    // Must be read before stopRepeat clears the flag.
    const bool repeatFired = m_repeatPointer == pointer && m_repeated;
    if (m_repeatPointer == pointer)
        stopRepeat();
    press(pointer, std::nullopt);
    if (!hit)
        return;
    // The repeats have already deleted text, so a tap on release would delete once more.
    if (hit->id == QLatin1String("backspace") && repeatFired)
        return;
    m_panel.tapKey(hit->id);
}

// Ends the pointer's roles without tapping a key, inserting an accent or decoding the trail.
void SecureKeyboardGestures::pointerCancel(int pointer)
{
    if (m_repeatPointer == pointer)
        stopRepeat();
    if (m_cursorPointer == pointer)
        endCursor();
    if (m_swipePointer == pointer) {
        m_swipePointer.reset();
        setSwiping(false);
    }
    if (m_accentPointer == pointer || (m_popup && m_popup->pointer == pointer))
        closeAccents();
    press(pointer, std::nullopt);
}

// ---- Backspace repeat

void SecureKeyboardGestures::startRepeat(int pointer)
{
    stopRepeat();
    m_repeatPointer = pointer;
    scheduleRepeat(kRepeatFirst);
}

// Chains single shots instead of using a periodic timer, so the first delay can differ: deletions
// come about 500, 590 and 680 ms after the press. The pointer is checked after the deletion,
// because stopRepeat may have run meanwhile.
void SecureKeyboardGestures::scheduleRepeat(std::chrono::milliseconds delay)
{
    m_repeatTimer = Clock::instance().singleShot(delay, this, [this] {
        m_repeatTimer.reset();
        m_repeated = true;
        repeatBackspace();
        if (m_repeatPointer)
            scheduleRepeat(kRepeatEvery);
    });
}

// Comparing the value before and after keeps the haptic silent when nothing was deleted, for
// example at the start of the text.
void SecureKeyboardGestures::repeatBackspace()
{
    const QVariant before = m_panel.editingValue();
    m_panel.backspace();
    if (m_panel.editingValue() != before)
        m_panel.haptic(Haptic::mediumImpact);
}

void SecureKeyboardGestures::stopRepeat()
{
    cancelTimer(m_repeatTimer);
    m_repeatPointer.reset();
    m_repeated = false;
}

// ---- Cursor mode

void SecureKeyboardGestures::startCursorHold(int pointer, QPointF position)
{
    endCursor();
    m_cursorPointer = pointer;
    m_cursorPosition = position;
    m_cursorTimer = Clock::instance().singleShot(kCursorHold, this, [this] {
        m_cursorTimer.reset();
        // Anchors where the finger is now, so drift during the hold does not move the caret.
        m_cursorAnchor = m_cursorPosition;
        m_panel.haptic(Haptic::selectionClick);
        m_cursorMode = true;
        emit cursorModeChanged();
    });
}

void SecureKeyboardGestures::endCursor()
{
    cancelTimer(m_cursorTimer);
    m_cursorPointer.reset();
    if (m_cursorMode) {
        m_cursorMode = false;
        emit cursorModeChanged();
    }
}

// Converts finger travel into whole caret steps, one per 10 units across and one per half row
// down. The anchor advances only by the steps taken, so the remainder carries over: 27 across
// gives 2 steps, moves the anchor by 20 and leaves 7. Truncation toward zero treats both
// directions alike.
void SecureKeyboardGestures::moveCursor()
{
    const QPointF d = m_cursorPosition - m_cursorAnchor;
    const double lineStep = 0.5 * m_panel.rowHeight();
    const auto across = static_cast<long long>(std::trunc(d.x() / 10.0));
    // A row height of zero would otherwise divide by zero.
    const auto down = lineStep > 0 ? static_cast<long long>(std::trunc(d.y() / lineStep)) : 0LL;
    m_cursorAnchor += QPointF(10.0 * double(across), lineStep * double(down));
    const auto step = [this](auto move) {
        const QVariant before = m_panel.editingValue();
        move();
        if (m_panel.editingValue() != before)
            m_panel.haptic(Haptic::selectionClick);
    };
    for (long long i = 0; i < std::llabs(across); ++i)
        step([&] { m_panel.moveCaretVisually(sign(across)); });
    for (long long i = 0; i < std::llabs(down); ++i)
        step([&] { m_panel.moveCaretLine(sign(down)); });
}

// ---- Accents

std::optional<QStringList> SecureKeyboardGestures::accentCharacters(const QString& id) const
{
    // Punctuation is returned as it stands, without the shift handling below.
    if (id == QLatin1String("period"))
        return m_panel.punctuation();
    auto accents = m_panel.accentsFor(id);
    if (!accents || accents->isEmpty())
        return std::nullopt;
    if (m_shift || m_capsLock) {
        for (QString& accent : *accents)
            accent = m_panel.upper(accent);
    }
    return accents;
}

void SecureKeyboardGestures::startAccentHold(int pointer, const QString& id, QPointF position)
{
    cancelAccentHold();
    m_accentPointer = pointer;
    m_accentKey = id;
    m_accentPosition = position;
    m_accentTimer = Clock::instance().singleShot(kAccentHold, this, [this] {
        m_accentTimer.reset();
        openAccents();
    });
}

void SecureKeyboardGestures::cancelAccentHold()
{
    cancelTimer(m_accentTimer);
    m_accentPointer.reset();
    m_accentKey.clear();
}

void SecureKeyboardGestures::openAccents()
{
    // Hit-tests again when the timer fires, so the popup opens only if the original key still lies
    // under the finger. A swipe or cursor mode begun by another finger also prevents it.
    const auto hit = m_panel.keyAt(m_accentPosition);
    const auto characters = hit && hit->id == m_accentKey ? accentCharacters(m_accentKey) : std::nullopt;
    if (!characters || !m_panel.laidOut() || m_swiping || m_cursorMode) {
        cancelAccentHold();
        return;
    }
    const int pointer = *m_accentPointer;
    const QRectF r = hit->rect;
    const double width = m_panel.keysWidth();
    const auto n = double(characters->size());
    SecureKeyboardAccentPopup popup;
    popup.pointer = pointer;
    popup.characters = *characters;
    // Cells shrink when a full row would not fit, and the popup is kept inside the keys. With
    // width 400, a 40 wide key centred at 380 and five characters, the cell is 40, the wanted left
    // edge 360 is clamped to 200, and the finger selects index 4.
    popup.cellWidth = std::min(r.width(), width / n);
    popup.left = std::clamp(r.center().x() - popup.cellWidth / 2, 0.0, std::max(0.0, width - n * popup.cellWidth));
    popup.top = r.top() - r.height();
    popup.height = r.height();
    popup.selected = popup.indexAt(m_accentPosition.x());
    // The popup's release returns before the swipe role is cleared, so a role left here would make
    // the next letter press fail as a swipe candidate.
    if (m_swipePointer == pointer)
        m_swipePointer.reset();
    m_panel.haptic(Haptic::selectionClick);
    press(pointer, std::nullopt);
    m_popup = popup;
    emit accentPopupChanged();
}

void SecureKeyboardGestures::closeAccents()
{
    cancelAccentHold();
    if (m_popup) {
        m_popup.reset();
        emit accentPopupChanged();
    }
}

// ---- Swipes

void SecureKeyboardGestures::setSwiping(bool on)
{
    if (m_swiping == on)
        return;
    m_swiping = on;
    emit swipingChanged();
}

// Leaves swiping mode before decoding, so the panel is called back with the mode already off. The
// trail itself is kept until the next candidate press replaces it.
void SecureKeyboardGestures::finishSwipe()
{
    setSwiping(false);
    if (!m_panel.laidOut())
        return;
    QStringList candidates = m_panel.decodeSwipe(m_trail, m_panel.keysWidth() / 10.0, m_panel.rowHeight(),
                                                 m_panel.firstRowHeight());
    if (candidates.isEmpty())
        return;
    // Caps lock is tested first because a double tap sets shift as well: "hello" becomes "HELLO"
    // under caps lock and "Hello" under shift alone.
    for (QString& word : candidates) {
        if (m_capsLock)
            word = word.toUpper();
        else if (m_shift && !word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1);
    }
    // Removes the word from the list, so the alternatives passed on start with the second
    // candidate.
    const QString first = candidates.takeFirst();
    m_panel.swipeTyped(first, candidates);
}

} // namespace mervanta

#include "moc_secure_keyboard_gestures.cpp"

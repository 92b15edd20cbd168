#pragma once

#include "app/core/clock.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

namespace mervanta {

// A key found under a position of the keys area: its identifier and its
// cell (the touch target) in keys-area coordinates.
struct SecureKeyboardKeyHit {
    QString id;
    QRectF rect;
};

// The accent pop-up opened by a long press: the characters offered, where
// the pop-up lies in keys-area coordinates and the selected character.
struct SecureKeyboardAccentPopup {
    int pointer = -1;
    QStringList characters;
    double left = 0;
    double top = 0;
    double cellWidth = 0;
    double height = 0;
    int selected = 0;

    // The cell under the horizontal position `x`; positions beyond the ends
    // take the first or the last cell.
    int indexAt(double x) const;
};

// The touch handling of the secure keyboard's keys area: raw pointer
// events, told apart by pointer identifier, become key taps, shift and
// caps lock, the accent pop-up, cursor mode on the space bar, backspace
// repeat and swipe typing. A key fires when its finger is lifted, and it is
// the key under the finger at that moment that fires. Everything the
// gestures change in the text goes through the panel (`Panel`), which
// passes it on to the keyboard controller. Timers run on the application
// clock.
class SecureKeyboardGestures : public QObject {
    Q_OBJECT

public:
    enum class Haptic { selectionClick, mediumImpact };

    // What the gestures need of the panel that holds them.
    class Panel {
    public:
        virtual ~Panel() = default;
        // The keys area has a size and keys to hit.
        virtual bool laidOut() const = 0;
        virtual double keysWidth() const = 0;
        virtual double rowHeight() const = 0;
        virtual double firstRowHeight() const = 0;
        virtual std::optional<SecureKeyboardKeyHit> keyAt(QPointF position) const = 0;
        // Runs the tap action of a key.
        virtual void tapKey(const QString& id) = 0;
        virtual bool swipeAllowed() const = 0;
        // The current layout's long-press alternatives of a key, its
        // punctuation list and its upper-case form of a character.
        virtual std::optional<QStringList> accentsFor(const QString& id) const = 0;
        virtual QStringList punctuation() const = 0;
        virtual QString upper(const QString& text) const = 0;
        // The controller's editing operations and its value (compared to
        // tell whether an operation changed anything).
        virtual void insert(const QString& text) = 0;
        virtual void backspace() = 0;
        virtual void moveCaretVisually(int steps) = 0;
        virtual void moveCaretLine(int lines) = 0;
        virtual QVariant editingValue() const = 0;
        // The decoded candidates of a swipe trail.
        virtual QStringList decodeSwipe(const QList<QPointF>& points, double keyWidth, double rowHeight,
                                        double firstRowHeight) = 0;
        // Types the first candidate and offers the others.
        virtual void swipeTyped(const QString& word, const QStringList& alternatives) = 0;
        virtual void haptic(Haptic kind) = 0;
    };

    explicit SecureKeyboardGestures(Panel& panel, QObject* parent = nullptr);
    ~SecureKeyboardGestures() override;

    // The keys area's pointer events, positions in keys-area coordinates.
    void pointerDown(int pointer, QPointF position);
    void pointerMove(int pointer, QPointF position);
    void pointerUp(int pointer, QPointF position);
    void pointerCancel(int pointer);
    // The shift key's tap action.
    void shiftTapped();

    bool shiftOn() const { return m_shift; }
    bool capsLock() const { return m_capsLock; }
    // Shift follows the text: unless caps lock is on it takes `autoShift`.
    void followAutoShift(bool autoShift);
    // A language sync or the alphabet key: shift takes `autoShift`, caps
    // lock stays as it is.
    void setShift(bool on);

    // The key pressed by any pointer.
    bool isPressed(const QString& id) const;
    std::optional<QString> pressedKey(int pointer) const;
    bool swiping() const { return m_swiping; }
    const QList<QPointF>& trail() const { return m_trail; }
    bool cursorMode() const { return m_cursorMode; }
    const std::optional<SecureKeyboardAccentPopup>& accentPopup() const { return m_popup; }
    // The characters a long press on the key offers in the current shift
    // state; none when the key has no pop-up.
    std::optional<QStringList> accentCharacters(const QString& id) const;

    // Cancels every timer and role; the panel calls it when it goes away.
    void dispose();

signals:
    // The pressed keys changed (the panel redraws its keys).
    void pressedChanged();
    void shiftChanged();
    // The trail grew or was reset (only the trail repaints).
    void trailChanged();
    void swipingChanged();
    void cursorModeChanged();
    void accentPopupChanged();

private:
    void press(int pointer, const std::optional<QString>& id);
    void startRepeat(int pointer);
    void stopRepeat();
    void repeatBackspace();
    void scheduleRepeat(std::chrono::milliseconds delay);
    void startCursorHold(int pointer, QPointF position);
    void endCursor();
    void moveCursor();
    void startAccentHold(int pointer, const QString& id, QPointF position);
    void cancelAccentHold();
    void openAccents();
    void closeAccents();
    void finishSwipe();
    void setSwiping(bool on);
    void cancelTimer(std::optional<Clock::TimerId>& timer);

    Panel& m_panel;
    bool m_shift = false;
    bool m_capsLock = false;
    std::optional<std::int64_t> m_lastShiftTap;
    std::map<int, QString> m_pressed;

    std::optional<Clock::TimerId> m_repeatTimer;
    std::optional<int> m_repeatPointer;
    bool m_repeated = false;

    std::optional<Clock::TimerId> m_cursorTimer;
    std::optional<int> m_cursorPointer;
    bool m_cursorMode = false;
    QPointF m_cursorPosition;
    QPointF m_cursorAnchor;

    std::optional<int> m_swipePointer;
    bool m_swiping = false;
    QList<QPointF> m_trail;

    std::optional<Clock::TimerId> m_accentTimer;
    std::optional<int> m_accentPointer;
    QString m_accentKey;
    QPointF m_accentPosition;
    std::optional<SecureKeyboardAccentPopup> m_popup;
};

} // namespace mervanta

/*
 * Drives SecureKeyboardGestures with hand-made pointer events and a clock that moves only when a
 * test advances it, so holds and repeats are checked to the millisecond without waiting. Each test
 * sends down, move, up or cancel with a finger number and then reads the state of the gestures
 * object and what TestPanel recorded. The panel plays the keyboard: it answers questions about
 * geometry, accents and swipe candidates, and logs the edits it is asked to make. The clock has to
 * be installed before the gestures object is built and must outlive it.
 */
#include "app/core/manual_clock.h"
#include "app/input/states/secure_keyboard_gestures.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace std::chrono_literals;
using Haptic = SecureKeyboardGestures::Haptic;

namespace {

// A keys area 1000 wide with cells of 100 × 100: the letters a … j on the
// first row, then shift, backspace, space (three cells), period and the
// letters e2 … (none); the editing operations are recorded.
class TestPanel : public SecureKeyboardGestures::Panel {
public:
    // The first row spans y 0 to 100. In the second row shift takes x 0 to 100, backspace 100 to
    // 200, space 200 to 500 and period 500 to 600; the area right of 600 there holds no key, which
    // tests use for lifting outside every key.
    TestPanel()
    {
        for (int i = 0; i < 10; ++i)
            keys.append({QString(QChar(u'a' + i)), QRectF(100 * i, 0, 100, 100)});
        keys.append({"shift", QRectF(0, 100, 100, 100)});
        keys.append({"backspace", QRectF(100, 100, 100, 100)});
        keys.append({"space", QRectF(200, 100, 300, 100)});
        keys.append({"period", QRectF(500, 100, 100, 100)});
    }

    bool laidOut() const override { return laid; }
    double keysWidth() const override { return 1000; }
    double rowHeight() const override { return 100; }
    // Differs from rowHeight() so that a mix-up of the two heights shows in the values recorded by
    // decodeSwipe().
    double firstRowHeight() const override { return 90; }
    std::optional<SecureKeyboardKeyHit> keyAt(QPointF p) const override
    {
        if (!laid)
            return std::nullopt;
        // QRectF::contains() counts the edges as inside, so a point on a shared edge belongs to
        // the key listed first: (100, 50) is "a", not "b".
        for (const auto& key : keys) {
            if (key.rect.contains(p))
                return key;
        }
        return std::nullopt;
    }
    void tapKey(const QString& id) override { ops << "tap " + id; }
    bool swipeAllowed() const override { return swipe; }
    // No value means the key has no accents. The lists are chosen by length: four fit beside "e",
    // twelve are too many for full-width cells at "j", and "s" has a single one without a
    // one-letter capital.
    std::optional<QStringList> accentsFor(const QString& id) const override
    {
        if (id == "e")
            return QStringList{"è", "é", "ê", "ë"};
        if (id == "j")
            return QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "x", "y"};
        if (id == "s")
            return QStringList{"ß"};
        return std::nullopt;
    }
    QStringList punctuation() const override { return {",", "?", "!"}; }
    // Keeps the text when its capital has another length: "ß" would become "SS", so "ß" is
    // returned.
    QString upper(const QString& text) const override
    {
        const QString up = text.toUpper();
        return up.size() == text.size() ? up : text;
    }
    void insert(const QString& text) override { ops << "insert " + text; }
    // The call is logged even when the text is already empty, so ops counts requests while text
    // shows what was really deleted.
    void backspace() override
    {
        ops << "backspace";
        if (!text.isEmpty())
            text.chop(1);
    }
    void moveCaretVisually(int steps) override
    {
        ops << QString("visual %1").arg(steps);
        caret += steps;
    }
    void moveCaretLine(int lines) override { ops << QString("line %1").arg(lines); }
    // Combines text and caret so that values taken before and after an edit can be compared to see
    // whether it changed anything. moveCaretLine() only logs and leaves this value as it was.
    QVariant editingValue() const override { return QVariantList{text, caret}; }
    // Decodes nothing: it notes the number of points and the three sizes it was given, then
    // returns the candidates the test prepared. Each call overwrites the previous note.
    QStringList decodeSwipe(const QList<QPointF>& points, double keyWidth, double row, double first) override
    {
        decoded = {double(points.size()), keyWidth, row, first};
        return candidates;
    }
    void swipeTyped(const QString& word, const QStringList& alternatives) override
    {
        ops << "swipe " + word + " | " + alternatives.join(',');
    }
    void haptic(Haptic kind) override { haptics << kind; }

    QList<SecureKeyboardKeyHit> keys;
    // laid and swipe are switches a test sets before sending events: the first makes keyAt() find
    // no key, the second is the answer of swipeAllowed().
    bool laid = true;
    bool swipe = true;
    // One log for taps, inserts, deletions, caret moves and swipes, in the order they arrive, so
    // tests can check order as well as content. Haptics are kept apart.
    QStringList ops;
    QList<Haptic> haptics;
    QString text = QStringLiteral("hello");
    int caret = 0;
    QStringList candidates;
    QList<double> decoded;
};

// An unknown id gives (-1, -1), a point outside every key, so a touch there hits nothing.
QPointF centre(const TestPanel& panel, const QString& id)
{
    for (const auto& key : panel.keys) {
        if (key.id == id)
            return key.rect.center();
    }
    return {-1, -1};
}

} // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so shift state, timers
// and logs never carry over from one to the next.
class TestSecureKeyboardGestures : public QObject {
    Q_OBJECT

private slots:
    // The panel is created before the gestures object, which receives it by reference.
    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        Clock::install(m_clock.get());
        m_panel = std::make_unique<TestPanel>();
        m_gestures = std::make_unique<SecureKeyboardGestures>(*m_panel);
    }
    // The gestures object goes first because it cancels its timers when destroyed and the clock
    // must still be there for that. The panel stays until the next init() replaces it, when
    // nothing refers to it any longer.
    void cleanup()
    {
        m_gestures.reset();
        Clock::install(nullptr);
        m_clock.reset();
    }

    // The limit is inclusive: a second tap after 300 ms still makes a pair. At 301 ms it is an
    // ordinary tap that turns off the shift set by the first.
    void shiftDoubleTapTurnsCapsLockOn_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<bool>("shift");
        QTest::newRow("300 ms") << 300 << true << true;
        QTest::newRow("301 ms") << 301 << false << false;
    }
    void shiftDoubleTapTurnsCapsLockOn()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, capsLock);
        QFETCH(bool, shift);
        m_gestures->shiftTapped();
        QVERIFY(m_gestures->shiftOn());
        m_clock->advance(std::chrono::milliseconds(gapMs));
        m_gestures->shiftTapped();
        QCOMPARE(m_gestures->capsLock(), capsLock);
        QCOMPARE(m_gestures->shiftOn(), shift);
        if (capsLock) {
            // A further tap turns both off at once.
            m_clock->advance(1000ms);
            m_gestures->shiftTapped();
            QVERIFY(!m_gestures->capsLock());
            QVERIFY(!m_gestures->shiftOn());
        }
    }

    // A shift from a single tap gives way to what the text asks for, while caps lock keeps shift
    // on against the same call.
    void shiftFollowsTheTextUnlessCapsLock()
    {
        m_gestures->shiftTapped();
        m_gestures->followAutoShift(false);
        QVERIFY(!m_gestures->shiftOn());
        // Moves well past the 300 ms window so that the tap at the start cannot pair with the next
        // one; the two taps that follow come at the same instant and do form a pair.
        m_clock->advance(1000ms);
        m_gestures->shiftTapped();
        m_gestures->shiftTapped();
        QVERIFY(m_gestures->capsLock());
        m_gestures->followAutoShift(false);
        QVERIFY(m_gestures->shiftOn());
    }

    void keyUnderTheLiftedFingerFires()
    {
        // With swiping allowed, the move of 100 from "a" to "b" would pass the swipe threshold
        // instead of just moving the highlight.
        m_panel->swipe = false;
        m_gestures->pointerDown(1, centre(*m_panel, "a"));
        QVERIFY(m_gestures->isPressed("a"));
        QVERIFY(m_panel->ops.isEmpty());
        m_gestures->pointerMove(1, centre(*m_panel, "b"));
        QVERIFY(!m_gestures->isPressed("a"));
        QVERIFY(m_gestures->isPressed("b"));
        m_gestures->pointerUp(1, centre(*m_panel, "b"));
        QCOMPARE(m_panel->ops, QStringList{"tap b"});
        QVERIFY(!m_gestures->isPressed("b"));
        // The whole touch gives a single haptic; sliding on to another key and lifting add none.
        QCOMPARE(m_panel->haptics, QList<Haptic>{Haptic::mediumImpact});

        // Lifted outside every key: nothing; a cancelled pointer never types.
        m_panel->ops.clear();
        m_gestures->pointerDown(2, centre(*m_panel, "c"));
        // In the second row but right of the period key, so no key lies under the lifted finger.
        m_gestures->pointerUp(2, QPointF(950, 150));
        m_gestures->pointerDown(3, centre(*m_panel, "c"));
        m_gestures->pointerCancel(3);
        QVERIFY(m_panel->ops.isEmpty());
        QVERIFY(!m_gestures->isPressed("c"));
    }

    void pressedKeyRedrawsOnlyWhenItChanges()
    {
        QSignalSpy pressed(m_gestures.get(), &SecureKeyboardGestures::pressedChanged);
        m_panel->swipe = false;
        m_gestures->pointerDown(1, QPointF(10, 10));
        m_gestures->pointerMove(1, QPointF(20, 20));
        m_gestures->pointerMove(1, QPointF(30, 30));
        // The press counts once, and the two moves stay inside "a" (x 0 to 100) and add nothing.
        QCOMPARE(pressed.count(), 1);
        m_gestures->pointerMove(1, QPointF(130, 30));
        // Going from "a" to "b" is one signal, not one for the release and another for the press.
        QCOMPARE(pressed.count(), 2);
    }

    // The threshold is six tenths of a key width of 100 and has to be exceeded: 60 is still a
    // press, 61 is a swipe.
    void swipeStartsBeyondSixTenthsOfAKey_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("swiping");
        QTest::newRow("allowed, 61") << true << 61.0 << true;
        QTest::newRow("allowed, 60") << true << 60.0 << false;
        QTest::newRow("not allowed") << false << 300.0 << false;
    }
    void swipeStartsBeyondSixTenthsOfAKey()
    {
        QFETCH(bool, allowed);
        QFETCH(double, distance);
        QFETCH(bool, swiping);
        m_panel->swipe = allowed;
        // Starting at x 20 keeps both short moves inside "a" (they end at 80 and 81), so distance
        // alone starts the swipe, not a change of key.
        const QPointF start(20, 50);
        m_gestures->pointerDown(1, start);
        m_gestures->pointerMove(1, start + QPointF(distance, 0));
        QCOMPARE(m_gestures->swiping(), swiping);
        if (swiping) {
            QVERIFY(!m_gestures->isPressed("a"));
            // The trail holds the point of the press as well as the one that set off the swipe.
            QCOMPARE(m_gestures->trail().size(), 2);
        } else {
            // Only the highlight moves; the key under the finger types.
            QVERIFY(m_gestures->isPressed(distance >= 80 ? "d" : "a"));
        }
    }

    // Single shift capitalises the first letter and caps lock the whole word, and the alternatives
    // get the same treatment as the typed candidate.
    void finishedSwipeTypesTheFirstCandidateInTheShiftState_data()
    {
        QTest::addColumn<int>("shiftTaps");
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << 0 << "swipe hello | help,held";
        QTest::newRow("shift") << 1 << "swipe Hello | Help,Held";
        QTest::newRow("caps lock") << 2 << "swipe HELLO | HELP,HELD";
    }
    void finishedSwipeTypesTheFirstCandidateInTheShiftState()
    {
        QFETCH(int, shiftTaps);
        QFETCH(QString, typed);
        // The clock stands still between the taps, so two of them count as a double tap and turn
        // on caps lock.
        for (int i = 0; i < shiftTaps; ++i)
            m_gestures->shiftTapped();
        m_panel->candidates = {"hello", "help", "held"};
        m_gestures->pointerDown(1, QPointF(750, 50));
        m_gestures->pointerMove(1, QPointF(450, 50));
        m_gestures->pointerMove(1, QPointF(150, 50));
        QVERIFY(m_gestures->swiping());
        // Another finger is ignored while the swipe runs.
        m_gestures->pointerDown(2, centre(*m_panel, "b"));
        m_gestures->pointerUp(2, centre(*m_panel, "b"));
        m_gestures->pointerUp(1, QPointF(150, 50));
        QVERIFY(!m_gestures->swiping());
        QCOMPARE(m_panel->ops, QStringList{typed});
        // Three points are the press and the two moves; lifting at the last position adds no
        // fourth. The rest are key width, row height and first row height.
        QCOMPARE(m_panel->decoded, (QList<double>{3, 100, 100, 90}));
    }

    void swipeWithoutCandidatesOrCancelledTypesNothing()
    {
        m_gestures->pointerDown(1, QPointF(750, 50));
        m_gestures->pointerMove(1, QPointF(150, 50));
        m_gestures->pointerUp(1, QPointF(150, 50));
        m_gestures->pointerDown(2, QPointF(750, 50));
        m_gestures->pointerMove(2, QPointF(150, 50));
        // Set before the cancel, so that if cancelling decoded the path after all, a word would
        // appear in ops. The first swipe ran with an empty list and typed nothing for that reason.
        m_panel->candidates = {"hello"};
        m_gestures->pointerCancel(2);
        QVERIFY(!m_gestures->swiping());
        QVERIFY(m_panel->ops.isEmpty());
        QCOMPARE(m_panel->decoded.size(), 4); // only the first swipe was decoded
    }

    void secondFingerDropsTheFirstFingersSwipe()
    {
        m_gestures->pointerDown(1, centre(*m_panel, "a"));
        // The first finger has not moved yet, so this second touch arrives while its swipe is
        // still only possible.
        m_gestures->pointerDown(2, centre(*m_panel, "j"));
        // The first finger moves far but no longer swipes: it types the key
        // under it when lifted.
        m_gestures->pointerMove(1, centre(*m_panel, "e"));
        QVERIFY(!m_gestures->swiping());
        m_gestures->pointerUp(1, centre(*m_panel, "e"));
        // Only the lifted finger types; the second one is still down on "j" and has produced
        // nothing.
        QCOMPARE(m_panel->ops, QStringList{"tap e"});
    }

    void backspaceRepeatsWhileHeld()
    {
        m_panel->text = QStringLiteral("abcdefgh");
        const QPointF key = centre(*m_panel, "backspace");
        m_gestures->pointerDown(1, key);
        QList<qint64> times;
        const qint64 start = m_clock->sinceBootMs();
        // Advancing a millisecond at a time lets each deletion be stamped with the moment it
        // happened; one big step would only give the total.
        for (int ms = 0; ms < 1000; ++ms) {
            const int before = int(m_panel->ops.size());
            m_clock->advance(1ms);
            if (m_panel->ops.size() > before)
                times << m_clock->sinceBootMs() - start;
        }
        // The first deletion comes after 500 ms, the others every 90 ms; the next would fall at
        // 1040, after the loop has ended.
        QCOMPARE(times, (QList<qint64>{500, 590, 680, 770, 860, 950}));
        m_gestures->pointerUp(1, key);
        // Lifting after repeats must not delete once more: six deletions from eight letters leave
        // "ab".
        QCOMPARE(m_panel->ops.size(), 6);
        QCOMPARE(m_panel->text, QStringLiteral("ab"));
        // Each repeated deletion that changed the text gave a haptic.
        QCOMPARE(m_panel->haptics.count(Haptic::mediumImpact), 1 + 6);
        QCOMPARE(m_clock->pendingTimers(), 0);

        // A short tap deletes once, when lifted.
        m_panel->ops.clear();
        m_gestures->pointerDown(2, key);
        m_clock->advance(200ms);
        QVERIFY(m_panel->ops.isEmpty());
        m_gestures->pointerUp(2, key);
        QCOMPARE(m_panel->ops, QStringList{"tap backspace"});
    }

    void leavingBackspaceStopsTheRepeat()
    {
        m_gestures->pointerDown(1, centre(*m_panel, "backspace"));
        m_clock->advance(600ms);
        // The deletions at 500 and 590 ms.
        QCOMPARE(m_panel->ops.size(), 2);
        // This move of 100 is longer than the swipe threshold, yet the lift is expected to tap
        // shift, so this touch must not turn into a swipe.
        m_gestures->pointerMove(1, centre(*m_panel, "shift"));
        m_clock->advance(1000ms);
        QCOMPARE(m_panel->ops.size(), 2);
        m_gestures->pointerUp(1, centre(*m_panel, "shift"));
        QCOMPARE(m_panel->ops.last(), QStringLiteral("tap shift"));
    }

    // Lifting before the hold completes types a space. Once cursor mode is on, the touch belongs
    // to the caret and lifting types nothing.
    void spaceHoldTurnsOnCursorMode_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QStringList>("ops");
        QTest::newRow("400 ms") << 400 << QStringList{"tap space"};
        QTest::newRow("500 ms") << 500 << QStringList{};
    }
    void spaceHoldTurnsOnCursorMode()
    {
        QFETCH(int, holdMs);
        QFETCH(QStringList, ops);
        const QPointF key = centre(*m_panel, "space");
        m_gestures->pointerDown(1, key);
        m_clock->advance(std::chrono::milliseconds(holdMs));
        QCOMPARE(m_gestures->cursorMode(), holdMs >= 500);
        m_gestures->pointerUp(1, key);
        QCOMPARE(m_panel->ops, ops);
        QVERIFY(!m_gestures->cursorMode());
    }

    void cursorModeMovesTheCaretByTenPixels()
    {
        const QPointF key = centre(*m_panel, "space");
        m_gestures->pointerDown(1, key);
        m_clock->advance(500ms);
        QVERIFY(m_gestures->cursorMode());
        // One short of the ten needed for a step, so the caret stays put.
        m_gestures->pointerMove(1, key + QPointF(9, 0));
        QVERIFY(m_panel->ops.isEmpty());
        // 25 gives two steps, each its own call, and leaves 5 over.
        m_gestures->pointerMove(1, key + QPointF(25, 0));
        QCOMPARE(m_panel->ops, (QStringList{"visual 1", "visual 1"}));
        // The 5 pixels kept count toward the next step.
        m_gestures->pointerMove(1, key + QPointF(30, 0));
        QCOMPARE(m_panel->ops.size(), 3);
        m_panel->ops.clear();
        // Half a row height per line, either way; left moves back.
        m_gestures->pointerMove(1, key + QPointF(10, 101));
        QCOMPARE(m_panel->ops, (QStringList{"visual -1", "visual -1", "line 1", "line 1"}));
        // Other fingers are ignored meanwhile, and lifting types nothing.
        m_panel->ops.clear();
        m_gestures->pointerDown(2, centre(*m_panel, "a"));
        m_gestures->pointerUp(1, key);
        QVERIFY(m_panel->ops.isEmpty());
        QVERIFY(!m_gestures->isPressed("space"));
    }

    // The hold completes at exactly 300 ms, sooner than the 500 ms of space and backspace.
    void accentHoldOpensThePopup()
    {
        const QPointF key = centre(*m_panel, "e"); // cell 400 … 500
        m_gestures->pointerDown(1, key);
        m_clock->advance(299ms);
        QVERIFY(!m_gestures->accentPopup());
        m_clock->advance(1ms);
        const auto& popup = m_gestures->accentPopup();
        QVERIFY(popup);
        QCOMPARE(popup->characters, (QStringList{"è", "é", "ê", "ë"}));
        QCOMPARE(popup->cellWidth, 100.0);
        QCOMPARE(popup->left, 400.0);
        // One row height above the key's top edge at 0, which places the pop-up above the keys
        // area; its left edge lines up with the key.
        QCOMPARE(popup->top, -100.0);
        QCOMPARE(popup->selected, 0);
        // Opening the pop-up ends the key's highlight, since lifting now picks an accent instead
        // of typing "e".
        QVERIFY(!m_gestures->isPressed("e"));
        // Sliding along selects; beyond the ends the end cells stay selected.
        m_gestures->pointerMove(1, QPointF(650, 50));
        QCOMPARE(m_gestures->accentPopup()->selected, 2);
        m_gestures->pointerMove(1, QPointF(990, 50));
        QCOMPARE(m_gestures->accentPopup()->selected, 3);
        m_gestures->pointerMove(1, QPointF(5, 50));
        QCOMPARE(m_gestures->accentPopup()->selected, 0);
        // No new touch while it is open.
        m_gestures->pointerDown(2, centre(*m_panel, "a"));
        QVERIFY(!m_gestures->isPressed("a"));
        // 160 past the left edge is cell 1, "é". It reaches the panel through insert() and not as
        // a tap on a key.
        m_gestures->pointerMove(1, QPointF(560, 50));
        m_gestures->pointerUp(1, QPointF(560, 50));
        QCOMPARE(m_panel->ops, QStringList{"insert é"});
        QVERIFY(!m_gestures->accentPopup());
    }

    void accentHoldLiftedEarlyTypesTheKey()
    {
        m_gestures->pointerDown(1, centre(*m_panel, "e"));
        m_clock->advance(250ms);
        m_gestures->pointerUp(1, centre(*m_panel, "e"));
        // Carries the time to 350 ms, past the moment the hold would have completed, to show that
        // lifting stopped it.
        m_clock->advance(100ms);
        QCOMPARE(m_panel->ops, QStringList{"tap e"});
        QVERIFY(!m_gestures->accentPopup());
    }

    // Cells are 100 wide if all of them fit. Twelve would need 1200 of the 1000 available, so they
    // shrink to about 83.3 and start at 0. Four from "e" span 400 to 800 and three from the period
    // 500 to 800, so both start at their own key.
    void accentPopupFitsTheKeysArea_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("shiftTaps");
        QTest::addColumn<QStringList>("characters");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("cellWidth");
        // Twelve accents on the right-edge key: cells shrink to the width
        // divided by their number and the pop-up ends at the right edge.
        QTest::newRow("right edge, many")
            << "j" << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "x", "y"} << 0.0
            << 1000.0 / 12;
        QTest::newRow("shifted") << "e" << 1 << QStringList{"È", "É", "Ê", "Ë"} << 400.0 << 100.0;
        // ß has no upper case of the same length: it stays.
        QTest::newRow("no capital") << "s" << 1 << QStringList{} << 0.0 << 0.0;
        // The full stop offers the punctuation, never upper-cased.
        QTest::newRow("period, shifted") << "period" << 1 << QStringList{",", "?", "!"} << 500.0 << 100.0;
    }
    void accentPopupFitsTheKeysArea()
    {
        QFETCH(QString, key);
        QFETCH(int, shiftTaps);
        QFETCH(QStringList, characters);
        QFETCH(double, left);
        QFETCH(double, cellWidth);
        for (int i = 0; i < shiftTaps; ++i)
            m_gestures->shiftTapped();
        if (key == "s") {
            // The test panel has no "s" key; check the characters only.
            QCOMPARE(m_gestures->accentCharacters("s").value_or(QStringList()), QStringList{"ß"});
            return;
        }
        m_gestures->pointerDown(1, centre(*m_panel, key));
        m_clock->advance(300ms);
        const auto& popup = m_gestures->accentPopup();
        QVERIFY(popup);
        QCOMPARE(popup->characters, characters);
        // QCOMPARE allows doubles a relative tolerance, which suits 1000 / 12 below but leaves no
        // slack around zero: where 0.0 is expected, left has to be exactly 0.
        QCOMPARE(popup->left, left);
        QCOMPARE(popup->cellWidth, cellWidth);
    }

    void accentHoldDroppedWhenTheFingerLeavesOrSwipes()
    {
        m_gestures->pointerDown(1, centre(*m_panel, "e"));
        // Moves from 450 to 505, just inside "f" but under the swipe threshold of 60, so the hold
        // is dropped because the key changed and not because a swipe began.
        m_gestures->pointerMove(1, centre(*m_panel, "e") + QPointF(55, 0));
        QVERIFY(m_gestures->isPressed("f"));
        m_clock->advance(300ms);
        QVERIFY(!m_gestures->accentPopup());
        m_gestures->pointerUp(1, centre(*m_panel, "f"));
        QCOMPARE(m_panel->ops, QStringList{"tap f"});
        // "f" has no accents, so arriving there starts no hold of its own.
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    // The point would lie on "a" in a laid-out panel, and 1000 ms outlasts both the accent hold
    // and the repeat delay, so neither a tap nor a late timer may show up.
    void nothingHappensBeforeTheKeysAreaIsLaidOut()
    {
        m_panel->laid = false;
        m_gestures->pointerDown(1, QPointF(50, 50));
        m_clock->advance(1000ms);
        m_gestures->pointerUp(1, QPointF(50, 50));
        QVERIFY(m_panel->ops.isEmpty());
        QVERIFY(m_gestures->trail().isEmpty());
    }

    // Each finger starts a different timer: the backspace repeat, the space hold and the accent
    // hold. A new finger on another key leaves the timers of the earlier ones running.
    void disposingCancelsEveryTimer()
    {
        m_gestures->pointerDown(1, centre(*m_panel, "backspace"));
        m_gestures->pointerDown(2, centre(*m_panel, "space"));
        m_gestures->pointerDown(3, centre(*m_panel, "e"));
        QCOMPARE(m_clock->pendingTimers(), 3);
        m_gestures.reset();
        QCOMPARE(m_clock->pendingTimers(), 0);
        // Long enough for all three to have fired; a timer left behind would call into the
        // destroyed object.
        m_clock->advance(2000ms);
        QVERIFY(m_panel->ops.isEmpty());
    }

private:
    // Members are destroyed in reverse order of declaration, so even without cleanup() the
    // gestures object would go before the panel and the clock it depends on.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TestPanel> m_panel;
    std::unique_ptr<SecureKeyboardGestures> m_gestures;
};

// The moc include has to follow the class, because the code generated for Q_OBJECT needs its
// complete definition.
MERVANTA_TEST_GUILESS_MAIN(TestSecureKeyboardGestures)
#include "tst_secure_keyboard_gestures.moc"

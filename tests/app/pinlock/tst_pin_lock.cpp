/*
 * Drives the lock page, the set-up, the settings and the time-out dialog as plain state objects,
 * with no user interface. Each case builds a MemoryPinLockBackend, whose fields play the stored
 * settings: the case fills them first, feeds input to a state object, then reads both the state
 * and the fields. The states finish much of their work later through the event loop, so results
 * are awaited with QTRY_ macros or qWaitFor before plain comparisons follow. Two state objects
 * made one after the other over the same backend stand for a restart, since the backend is all
 * they share.
 */
#include "app/pinlock/states/lockout_dialog_state.h"
#include "app/pinlock/states/pin_lock_screen_state.h"
#include "app/pinlock/states/pin_lock_settings_state.h"
#include "app/pinlock/states/pin_lock_setup_state.h"
#include "tests/support/memory_pin_lock_backend.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using namespace mervanta;
using test::MemoryPinLockBackend;

namespace {

// A lock page over `backend` whose process exit is recorded, started and
// ready for input.
struct LockPage {
    // The spies and the exit function are in place before start(), so nothing the page emits or
    // does while starting can be missed. The lambda keeps a pointer to this object, which
    // therefore has to stay where it was built.
    explicit LockPage(MemoryPinLockBackend& backend)
        : state(backend)
        , unlocked(&state, &PinLockScreenState::unlocked)
        , signedOut(&state, &PinLockScreenState::signedOut)
    {
        state.setExitFunction([this](int code) { exitCode = code; });
        state.start();
    }

    // Turns the event loop until the page reports itself started, and gives false when that takes
    // longer than qWaitFor's default of five seconds. Callers wrap it in QVERIFY, so a page that
    // never starts ends the case there.
    bool waitStarted() { return QTest::qWaitFor([this] { return state.started(); }); }
    // Does not turn the event loop between digits or afterwards. A check begun by the last digit
    // can thus still be running on return, which okDuringTheCheckByItselfCounts depends on; other
    // cases call settle() first.
    void type(const QString& digits)
    {
        for (const QChar digit : digits)
            state.appendDigit(QString(digit));
    }
    // Lets the checks that the last input started finish.
    bool settle() { return QTest::qWaitFor([this] { return !state.busy(); }); }

    // Declared before the spies because members are initialised in order of declaration and both
    // spies connect to this object.
    PinLockScreenState state;
    QSignalSpy unlocked;
    QSignalSpy signedOut;
    // Empty as long as the page has not asked for the process to end. Recording the code instead
    // of exiting lets a case go on and check what happened before the end.
    std::optional<int> exitCode;
};

} // namespace

// Qt Test runs every private slot as a case, except that a slot ending in _data only supplies the
// rows for the slot of the same name. No case relies on another, as none keeps anything in the
// class.
class PinLockTest : public QObject {
    Q_OBJECT

private slots:
    // ---- The lock page ------------------------------------------------------

    void rightPinUnlocksByItself_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("four digits on the pad") << "1234" << int(PinLockType::fourDigits) << false;
        // The stored type says four digits but the PIN has six. Unlocking must follow the length
        // of the stored PIN, or the page would check at "1234" and never at "123456".
        QTest::newRow("six digits, whatever the type says") << "123456" << int(PinLockType::fourDigits) << false;
        QTest::newRow("typed on the keyboard") << "1234" << int(PinLockType::fourDigits) << true;
        QTest::newRow("password on the keyboard") << "secret word" << int(PinLockType::password) << true;
    }
    // submit() is never called here, so the unlocking can only come from the check that the page
    // starts when the entry is complete.
    void rightPinUnlocksByItself()
    {
        QFETCH(QString, pin);
        QFETCH(int, type);
        QFETCH(bool, keyboard);
        MemoryPinLockBackend backend;
        backend.pin = pin;
        backend.type = PinLockType(type);
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        // setEntry() replaces the whole entry at once, as a text field does, while type() goes
        // through the pad digit by digit.
        if (keyboard)
            page.state.setEntry(pin);
        else
            page.type(pin);
        QTRY_COMPARE(page.unlocked.count(), 1);
        QCOMPARE(page.state.attemptsLeft(), 3);
        QVERIFY(!page.exitCode);
    }

    // "5678" is as long as the PIN, so the page checks it unasked. Such a check may unlock but
    // must not cost an attempt; only submit() turns the same kind of entry into a counted failure.
    void wrongDigitsWaitForOk()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        page.type(QStringLiteral("5678"));
        QVERIFY(page.settle());
        // A check by itself that fails changes nothing.
        QCOMPARE(page.state.entry(), QStringLiteral("5678"));
        QCOMPARE(page.state.attemptsLeft(), 3);
        QVERIFY(page.state.messageKey().isEmpty());
        QCOMPARE(backend.failed, 0);
        // The pad stops at six digits whatever the type.
        page.type(QStringLiteral("9999"));
        // Of the four nines only two fit: "5678" has four digits and the limit is six, which gives
        // "567899".
        QCOMPARE(page.state.entry(), QStringLiteral("567899"));
        page.state.submit();
        // One failure out of three leaves 2, and the message detail carries the same number as
        // text. The entry is emptied, so the next attempt starts afresh.
        QTRY_COMPARE(page.state.attemptsLeft(), 2);
        QCOMPARE(page.state.messageKey(), QStringLiteral("incorrectPIN"));
        QCOMPARE(page.state.messageDetail(), QStringLiteral("2"));
        QVERIFY(page.state.entry().isEmpty());
        QCOMPARE(backend.failed, 1);
        QCOMPARE(page.unlocked.count(), 0);
    }

    void okDuringTheCheckByItselfCounts()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        page.type(QStringLiteral("5678"));
        // Makes sure the unasked check is still under way, since otherwise the submit() below
        // would test the ordinary case. The press must be neither lost nor counted twice: two
        // checks of "5678" overlap, yet exactly one failure is stored.
        QVERIFY(page.state.busy());
        page.state.submit();
        QTRY_COMPARE(page.state.attemptsLeft(), 2);
        QCOMPARE(backend.failed, 1);
        QCOMPARE(page.unlocked.count(), 0);
    }

    // The backend lives outside the inner blocks and each page inside one, so a page is destroyed
    // before its successor reads the stored count. The count runs from 1 on the first page to 2
    // and 3 on the second, and a third page finds only the lock-out.
    void threeWrongEntriesLockOutForGood()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        {
            LockPage page(backend);
            QVERIFY(page.waitStarted());
            page.state.setEntry(QStringLiteral("1"));
            page.state.submit();
            QTRY_COMPARE(page.state.messageDetail(), QStringLiteral("2"));
            // Clearing removes the message, not the count.
            page.state.clear();
            QVERIFY(page.state.messageKey().isEmpty());
            QCOMPARE(page.state.attemptsLeft(), 2);
        }
        {
            // A new page (or a restart) gives no fresh attempts.
            LockPage page(backend);
            QVERIFY(page.waitStarted());
            QCOMPARE(page.state.attemptsLeft(), 2);
            page.state.setEntry(QStringLiteral("2"));
            page.state.submit();
            QTRY_COMPARE(page.state.messageDetail(), QStringLiteral("1"));
            page.state.setEntry(QStringLiteral("3"));
            page.state.submit();
            QTRY_VERIFY(page.state.lockedOut());
            QCOMPARE(page.state.messageKey(), QStringLiteral("maxBadAttempts"));
            QVERIFY(backend.locked);
            // The count is stored before the flag, each before the result shows.
            QCOMPARE(backend.calls.filter(QStringLiteral("storeFailed")).last(), QStringLiteral("storeFailed:3"));
            // indexOf() gives -1 for a call that was not recorded. As "storeFailed:3" was just
            // found, its index is 0 or more, so a missing "lockedOut" fails here too.
            QVERIFY(backend.calls.indexOf(QStringLiteral("lockedOut"))
                    > backend.calls.indexOf(QStringLiteral("storeFailed:3")));
            // Locked out: even the right PIN does nothing.
            page.state.setEntry(QStringLiteral("1234"));
            page.state.submit();
            // That nothing happens cannot be awaited as a condition, so the event loop gets 20 ms
            // in which a wrong unlock or sign-out could still show up.
            QTest::qWait(20);
            QCOMPARE(page.unlocked.count(), 0);
            QCOMPARE(backend.signOuts, 0);
        }
        LockPage restarted(backend);
        QVERIFY(restarted.waitStarted());
        QVERIFY(restarted.state.lockedOut());
        QCOMPARE(restarted.state.messageKey(), QStringLiteral("maxBadAttempts"));
    }

    // Failures stored by an earlier page, or made on this one, are cleared
    // by the right PIN, a single one as well as two.
    void rightPinResetsTheCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("wrongHere");
        QTest::newRow("two stored failures") << 2 << 0;
        QTest::newRow("one stored failure") << 1 << 0;
        // Here the failure is made on the page itself rather than read at its start, so the page
        // has to notice its own new count when it decides whether there is something to reset.
        QTest::newRow("exactly one wrong PIN on this page") << 0 << 1;
    }
    void rightPinResetsTheCount()
    {
        QFETCH(int, stored);
        QFETCH(int, wrongHere);
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        backend.failed = stored;
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        for (int i = 0; i < wrongHere; ++i) {
            page.state.setEntry(QStringLiteral("9999"));
            page.state.submit();
            // Waits for the failure to be counted before the next input; the comparisons below
            // read the count without waiting.
            QVERIFY(page.settle());
        }
        // With two stored failures this is 3 - 2 - 0 = 1, with one made here 3 - 0 - 1 = 2.
        QCOMPARE(page.state.attemptsLeft(), 3 - stored - wrongHere);
        QCOMPARE(backend.failed, stored + wrongHere);
        page.type(QStringLiteral("1234"));
        QTRY_COMPARE(page.unlocked.count(), 1);
        QCOMPARE(backend.failed, 0);
        // A second page reads the count from the backend, which shows that the reset was stored
        // and not just displayed.
        LockPage next(backend);
        QVERIFY(next.waitStarted());
        QCOMPARE(next.state.attemptsLeft(), 3);
    }

    // The kill code "1234" is the beginning of the PIN "123456". Settling after every digit gives
    // a check started at "1234" the time to finish and wipe, which quick typing could hide. The
    // kill code must not even be looked at on the way.
    void typingThePinNeverPassesThroughTheKillCode()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("123456");
        backend.type = PinLockType::sixDigits;
        backend.killCode = QStringLiteral("1234");
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        for (const QChar digit : QStringLiteral("123456")) {
            page.state.appendDigit(QString(digit));
            QVERIFY(page.settle());
        }
        QTRY_COMPARE(page.unlocked.count(), 1);
        QCOMPARE(backend.signOuts, 0);
        QVERIFY(!page.exitCode);
        QVERIFY(!backend.calls.contains(QStringLiteral("verifyKillCode")));
    }

    void killCodeWipesAndEndsTheProcess_data()
    {
        QTest::addColumn<QString>("killCode");
        QTest::addColumn<bool>("needsOk");
        // The page checks unasked at the PIN's length, here four. "9876" reaches it and is
        // recognised at once, while "98" stays below it and has to wait for submit().
        QTest::newRow("same length as the PIN: by itself") << "9876" << false;
        QTest::newRow("shorter than the PIN: at OK") << "98" << true;
    }
    void killCodeWipesAndEndsTheProcess()
    {
        QFETCH(QString, killCode);
        QFETCH(bool, needsOk);
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        backend.killCode = killCode;
        LockPage page(backend);
        QSignalSpy overlay(&page.state, &PinLockScreenState::overlayShownChanged);
        QVERIFY(page.waitStarted());
        page.type(killCode);
        // Before OK the short code must have had no effect, so the page is left to settle and the
        // sign-outs are checked to be zero.
        if (needsOk) {
            QVERIFY(page.settle());
            QCOMPARE(backend.signOuts, 0);
            page.state.submit();
        }
        QTRY_VERIFY(page.exitCode.has_value());
        QCOMPARE(*page.exitCode, 0);
        QCOMPARE(backend.signOuts, 1);
        QCOMPARE(overlay.count(), 2); // shown, then hidden before the end
        QCOMPARE(page.unlocked.count(), 0);
        // A kill code is not treated as a wrong entry: no message appears and the three attempts
        // stay whole.
        QVERIFY(page.state.messageKey().isEmpty());
        QCOMPARE(page.state.attemptsLeft(), 3);
    }

    void withoutKillCodeOtherEntriesCountAsWrong()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        LockPage page(backend);
        QVERIFY(page.waitStarted());
        // "12" is shorter than the PIN, so no check starts by itself; submit() still takes it and
        // counts it. With no kill code set, the backend is not asked to verify one.
        page.state.setEntry(QStringLiteral("12"));
        page.state.submit();
        QTRY_COMPARE(page.state.attemptsLeft(), 2);
        QVERIFY(!backend.calls.contains(QStringLiteral("verifyKillCode")));
        QCOMPARE(backend.signOuts, 0);
    }

    // Covers two ways to a sign-out: the user asks for it on a locked page, or the lock-out itself
    // triggers it when clearOnLockout is set. Unlike the kill code, the first leaves the process
    // running, so the exit code stays empty.
    void signOutAndLockOutWithClearing()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        backend.locked = true;
        {
            LockPage page(backend);
            QVERIFY(page.waitStarted());
            QVERIFY(page.state.lockedOut());
            page.state.signOut();
            QTRY_COMPARE(page.signedOut.count(), 1);
            QCOMPARE(backend.signOuts, 1);
            QVERIFY(!page.exitCode);
        }
        MemoryPinLockBackend clearing;
        clearing.pin = QStringLiteral("1234");
        // With two failures stored, the single wrong entry below is the third and brings the
        // lock-out.
        clearing.failed = 2;
        clearing.clearOnLockout = true;
        LockPage page(clearing);
        QVERIFY(page.waitStarted());
        page.state.setEntry(QStringLiteral("0"));
        page.state.submit();
        QTRY_COMPARE(page.signedOut.count(), 1);
        QCOMPARE(clearing.signOuts, 1);
    }

    // ---- Set-up ---------------------------------------------------------------

    void pinSetUpStepByStep()
    {
        MemoryPinLockBackend backend;
        PinLockSetupState setup(backend);
        QSignalSpy closed(&setup, &PinLockSetupState::closed);
        setup.setForKillCode(false);
        QCOMPARE(setup.step(), PinLockSetupState::Step::typeChoice);
        setup.chooseFourDigits();
        QCOMPARE(setup.expectedLength(), 4);
        // The pad stops at the chosen length, so the fifth digit is dropped and "1234" remains.
        for (const QChar digit : QStringLiteral("12345"))
            setup.appendDigit(QString(digit));
        QCOMPARE(setup.entry(), QStringLiteral("1234"));
        QVERIFY(setup.ready());
        setup.backspace();
        QVERIFY(!setup.ready());
        setup.submit(); // not ready: nothing
        QCOMPARE(setup.step(), PinLockSetupState::Step::entry);
        setup.appendDigit(QStringLiteral("4"));
        setup.submit();
        QTRY_COMPARE(setup.step(), PinLockSetupState::Step::confirmation);
        QVERIFY(setup.entry().isEmpty());
        setup.setEntry(QStringLiteral("1235"));
        setup.submit();
        QTRY_COMPARE(setup.messageKey(), QStringLiteral("pinMismatch"));
        QCOMPARE(setup.step(), PinLockSetupState::Step::confirmation);
        // A mismatch keeps both the step and the typed text, so the user can correct it without
        // choosing the PIN again. Nothing has reached the backend at this point.
        QCOMPARE(setup.entry(), QStringLiteral("1235"));
        QVERIFY(backend.pin.isEmpty());
        setup.setEntry(QStringLiteral("1234"));
        setup.submit();
        QTRY_COMPARE(closed.count(), 1);
        // The signal's argument tells whether something was stored: true here, false after back()
        // in backStoresNothing.
        QCOMPARE(closed.first().first().toBool(), true);
        QCOMPARE(backend.pin, QStringLiteral("1234"));
        QCOMPARE(backend.type, PinLockType::fourDigits);
    }

    void passwordAndAnyCharacters()
    {
        MemoryPinLockBackend backend;
        PinLockSetupState setup(backend);
        QSignalSpy closed(&setup, &PinLockSetupState::closed);
        setup.setForKillCode(false);
        setup.choosePassword();
        // A password has no fixed length, so ready() holds even for an empty entry, and it is
        // submit() that refuses it with a message.
        QVERIFY(setup.ready());
        setup.submit(); // empty
        QTRY_COMPARE(setup.messageKey(), QStringLiteral("invalidPIN"));
        QCOMPARE(setup.step(), PinLockSetupState::Step::entry);
        // The first pass makes the entry, the second confirms it with the same text. Waiting for
        // busy() to end in between keeps the second submit() from arriving before the step has
        // changed.
        for (int step = 0; step < 2; ++step) {
            setup.setEntry(QStringLiteral("x"));
            setup.submit();
            QVERIFY(QTest::qWaitFor([&] { return !setup.busy(); }));
        }
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(backend.pin, QStringLiteral("x"));
        QCOMPARE(backend.type, PinLockType::password);

        // Four characters of any kind make a four-digit entry, stored as typed.
        MemoryPinLockBackend digits;
        PinLockSetupState four(digits);
        four.setForKillCode(false);
        four.chooseFourDigits();
        four.setEntry(QStringLiteral("a b!"));
        QVERIFY(four.ready());
    }

    void secretsMayNotCollide_data()
    {
        QTest::addColumn<bool>("forKillCode");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("killCode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("PIN equal to the kill code") << false << "1111" << "2222" << "2222" << "pinCodeSameAsKillCode";
        QTest::newRow("kill code equal to the PIN") << true << "1111" << "" << "1111" << "killCodeSameAsPinCode";
        // The lock page would unlock at the PIN's length while the kill code
        // is being typed.
        QTest::newRow("kill code starting with the PIN")
            << true << "ab" << "" << "abcd" << "killCodeSameAsPinCode";
    }
    // The refusal comes at the first step, before any confirmation. In the last row "abcd" differs
    // from the PIN "ab" but begins with it, and gets the same message as an equal code.
    void secretsMayNotCollide()
    {
        QFETCH(bool, forKillCode);
        QFETCH(QString, pin);
        QFETCH(QString, killCode);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        MemoryPinLockBackend backend;
        backend.pin = pin;
        backend.killCode = killCode;
        backend.type = PinLockType::password;
        PinLockSetupState setup(backend);
        setup.setForKillCode(forKillCode);
        // The kill code has no type choice; it takes over the type stored with the PIN.
        if (!forKillCode)
            setup.choosePassword();
        setup.setEntry(entry);
        setup.submit();
        QTRY_COMPARE(setup.messageKey(), message);
        QCOMPARE(setup.step(), PinLockSetupState::Step::entry);
    }

    void killCodeTakesThePinsType()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("123456");
        backend.type = PinLockType::sixDigits;
        PinLockSetupState setup(backend);
        setup.setForKillCode(true);
        QCOMPARE(setup.step(), PinLockSetupState::Step::entry);
        QCOMPARE(setup.expectedLength(), 6);
        QVERIFY(!setup.passwordType());
    }

    void failedWriteKeepsTheOldPin()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1111");
        PinLockSetupState setup(backend);
        QSignalSpy closed(&setup, &PinLockSetupState::closed);
        setup.setForKillCode(false);
        setup.chooseSixDigits();
        setup.setEntry(QStringLiteral("222222"));
        setup.submit();
        QTRY_COMPARE(setup.step(), PinLockSetupState::Step::confirmation);
        // Switched on only after the confirmation step is reached, so that the failure hits the
        // final write and not an earlier step.
        backend.failWrites = true;
        setup.setEntry(QStringLiteral("222222"));
        setup.submit();
        QTRY_COMPARE(setup.messageKey(), QStringLiteral("errorMessage"));
        QVERIFY(!setup.messageDetail().isEmpty());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(backend.pin, QStringLiteral("1111"));
        QCOMPARE(backend.type, PinLockType::fourDigits);
        // Confirming again once the store works stores it.
        backend.failWrites = false;
        // No text is entered again: the state must have kept both the chosen PIN and its
        // confirmation through the failed write.
        setup.submit();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(backend.pin, QStringLiteral("222222"));
    }

    void backStoresNothing()
    {
        MemoryPinLockBackend backend;
        PinLockSetupState setup(backend);
        QSignalSpy closed(&setup, &PinLockSetupState::closed);
        setup.setForKillCode(false);
        setup.chooseFourDigits();
        setup.setEntry(QStringLiteral("1234"));
        setup.submit();
        QTRY_COMPARE(setup.step(), PinLockSetupState::Step::confirmation);
        setup.back();
        // Compared without waiting, so back() has to close the set-up directly. It closes from the
        // confirmation step instead of returning to the entry step.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toBool(), false);
        QVERIFY(backend.pin.isEmpty());
        QVERIFY(!backend.calls.contains(QStringLiteral("savePin")));
    }

    // ---- Settings and the time-out ---------------------------------------------

    void settingsSwitchesAndEvents()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        backend.killCode = QStringLiteral("9999");
        backend.type = PinLockType::sixDigits;
        backend.locked = true;
        backend.forCalls = true;
        backend.timeout = TimeoutOptions::oneHour;
        PinLockSettingsState settings(backend);
        QList<QPair<QString, QString>> events;
        settings.setLogger([&](const QString& event, const OrderedJsonMap& details) {
            // Events without details are recorded with an empty text; for the others the "enabled"
            // value becomes "true" or "false".
            events.append({event, details.isEmpty() ? QString() : details.value(QStringLiteral("enabled")).toString()});
        });
        QVERIFY(settings.pinSet() && settings.killCodeSet());

        settings.setKillCodeEnabled(false);
        QTRY_VERIFY(!settings.killCodeSet());
        QVERIFY(settings.pinSet());

        // The kill code was just removed by its own switch, so it is put back directly in the
        // backend to show that turning the PIN off removes it as well.
        backend.killCode = QStringLiteral("9999");
        settings.setPinEnabled(false);
        QTRY_VERIFY(!settings.pinSet());
        // Off removes the kill code too and keeps everything else.
        QVERIFY(!settings.killCodeSet());
        QCOMPARE(backend.type, PinLockType::sixDigits);
        QCOMPARE(backend.timeout, TimeoutOptions::oneHour);
        QVERIFY(backend.locked);
        QVERIFY(backend.forCalls);

        settings.setRequiredForCallsEnabled(false);
        QTRY_VERIFY(!settings.requiredForCalls());
        settings.setClearDBLockoutEnabled(true);
        QTRY_VERIFY(settings.clearDBLockout());
        settings.changePin();
        settings.changeKillCode();
        settings.openLockTimeout();

        const QList<QPair<QString, QString>> expected{
            {"kill_code_toggled", "false"},          {"pin_lock_toggled", "false"},
            {"required_for_calls_toggled", "false"}, {"clear_db_on_fail_toggled", "true"},
            {"redefine_pin_tapped", ""},             {"redefine_kill_code_tapped", ""},
            {"lock_timeout_tapped", ""},
        };
        QCOMPARE(events, expected);
    }

    void failedSettingsWriteIsReported()
    {
        MemoryPinLockBackend backend;
        backend.pin = QStringLiteral("1234");
        backend.failWrites = true;
        PinLockSettingsState settings(backend);
        settings.setLogger([](const QString&, const OrderedJsonMap&) {});
        QSignalSpy failed(&settings, &PinLockSettingsState::failed);
        settings.setPinEnabled(false);
        QTRY_COMPARE(failed.count(), 1);
        // The write failed, so the switch must go on showing the PIN as set, matching what the
        // backend still holds.
        QVERIFY(settings.pinSet());
    }

    void lockTimeoutChoices()
    {
        MemoryPinLockBackend backend;
        // 45000 ms is not offered as a choice, and the dialog is expected to show it as
        // thirtySeconds, the shorter neighbour.
        backend.timeout = TimeoutOptionsExtension::fromInt(45000);
        LockoutDialogState dialog(backend);
        QSignalSpy closed(&dialog, &LockoutDialogState::closed);
        QCOMPARE(dialog.optionKeys().size(), 7);
        QCOMPARE(dialog.optionKeys().at(dialog.selectedIndex()), QStringLiteral("thirtySeconds"));
        // Counted from zero, index 3 is five minutes: 5 * 60 * 1000 = 300000 ms, the value checked
        // below. The selection is read again afterwards to see that it follows the stored choice.
        dialog.choose(3);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(backend.timeout, TimeoutOptions::fiveMinutes);
        QCOMPARE(TimeoutOptionsExtension::duration(backend.timeout).count(), 300000);
        QCOMPARE(dialog.optionKeys().at(dialog.selectedIndex()), QStringLiteral("fiveMinutes"));
    }
};

MERVANTA_TEST_MAIN(PinLockTest)
#include "tst_pin_lock.moc"

/*
 * Drives the keyboard panel's state through key taps, pointer moves and source changes, with a
 * fake source in place of the real text field. The state reads the field type, language, text and
 * suggestions from the source and sends its edits back to it. The source logs them as short
 * strings in ops, so tests can check both the resulting text and the order of the calls. Values
 * set before panel() shape the state from the start, while later direct changes to the source are
 * announced with changed(). A manual clock is installed around each test, so delayed work runs
 * when the test advances time.
 */
#include "app/core/manual_clock.h"
#include "app/l10n/localization_scope.h"
#include "app/input/states/secure_keyboard_state.h"
#include "tests/support/fake_panel_source.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace std::chrono_literals;
using mervanta::test::FakePanelSource;
using Type = SecureKeyboardFieldFacts::Type;

namespace {

// Leaves out cells that are not keys, so the expected lists name keys alone.
QStringList keyIds(const SecureKeyboardRow& row)
{
    QStringList ids;
    for (const auto& cell : row) {
        if (cell.isKey())
            ids << cell.id;
    }
    return ids;
}

// Returns nullptr when no cell has the id. The pointer leads into the state's rows, so tests look
// the key up again after each change instead of keeping it.
const SecureKeyboardCell* key(const SecureKeyboardState& state, const QString& id)
{
    for (const auto& row : state.rows()) {
        for (const auto& cell : row) {
            if (cell.id == id)
                return &cell;
        }
    }
    return nullptr;
}

} // namespace

class TestSecureKeyboardPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Recreated for each test. The states hold it as a raw pointer, so it has to outlive them;
    // they are locals of the test functions and are gone before cleanup() runs.
    std::unique_ptr<FakePanelSource> m_source;
    LocalizationScope m_english{AppLocale(QStringLiteral("en"))};

    // Builds a state on the current source. The fixed side and width give the keys a known
    // geometry, which the pointer tests need for key centres and distances.
    std::unique_ptr<SecureKeyboardState> panel()
    {
        auto state = std::make_unique<SecureKeyboardState>(m_source.get());
        state->setL10n(&m_english);
        state->setShortestSide(1080);
        state->setKeysWidth(1000);
        return state;
    }

private slots:
    void init()
    {
        // The clock is installed before a state exists, so that no state starts on another clock.
        m_clock = std::make_unique<ManualClock>();
        Clock::install(m_clock.get());
        m_source = std::make_unique<FakePanelSource>();
    }
    void cleanup()
    {
        // The clock is uninstalled before it is destroyed, so the global never points to a deleted
        // object.
        m_source.reset();
        Clock::install(nullptr);
        m_clock.reset();
    }

    void lettersFollowShiftAndTheText()
    {
        const auto state = panel();
        QCOMPARE(state->keyboardLanguage(), "en");
        QCOMPARE(state->rows().size(), 5);
        QCOMPARE(m_source->fullStop, ".");
        // An empty field starts shifted; the typed letter is upper case and
        // shift then follows the text again.
        QVERIFY(state->shiftOn());
        QCOMPARE(key(*state, "q")->text, "Q");
        state->tapKey("q");
        QCOMPARE(m_source->ops, QStringList{"letter Q"});
        QVERIFY(!state->shiftOn());
        QCOMPARE(key(*state, "q")->text, "q");
        // Caps lock stays on while typing.
        state->tapKey("shift");
        // The first tap turns shift on and the second turns it into caps lock. Neither adds an
        // entry to ops.
        state->tapKey("shift");
        QVERIFY(state->capsLock());
        state->tapKey("w");
        QVERIFY(state->shiftOn());
        QCOMPARE(m_source->content, "QW");
        state->tapKey("comma");
        state->tapKey("period");
        state->tapKey("space");
        state->tapKey("return");
        state->tapKey("#");
        // Skips the two letters, "letter Q" and "letter W". Space and return have operations of
        // their own, while punctuation is inserted as plain text.
        QCOMPARE(m_source->ops.mid(2), (QStringList{"insert ,", "insert .", "space", "action", "insert #"}));
    }

    void emailFieldShowsEnglishLettersAndTheAtKey()
    {
        m_source->fieldFacts.type = Type::email;
        m_source->selected = QStringLiteral("ru");
        m_source->typed = SecureKeyboardSuggestionSet{{0, 1}, "", true, {"hello"}};
        const auto state = panel();
        // The selected language stays "ru"; the email type changes just the letters on the keys
        // and swaps the comma for the at key.
        QCOMPARE(state->keyboardLanguage(), "ru");
        QCOMPARE(keyIds(state->rows()[1]).first(), "q");
        QCOMPARE(keyIds(state->rows().last()), (QStringList{"layout", "at", "space", "period", "return"}));
        // The source does offer "hello", so it is the field type that holds it back.
        QVERIFY(!state->showSuggestions());
        // No swipe either: a finger moved far only moves the highlight.
        m_source->selected.reset();
        // Without a selected language the panel falls back to English, so a Russian layout cannot
        // be the reason that no swipe starts below.
        emit m_source->changed();
        QCOMPARE(state->keyboardLanguage(), "en");
        const QPointF a = key(*state, "a")->rect.center();
        state->pointerDown(1, a.x(), a.y());
        state->pointerMove(1, a.x() + 300, a.y());
        QVERIFY(!state->swiping());
    }

    void numberFieldOpensTheSymbols()
    {
        m_source->fieldFacts.type = Type::number;
        const auto state = panel();
        // Page 0 holds the letters, pages 1 and 2 the symbols. The layout key leads from either
        // symbol page straight back to 0.
        QCOMPARE(state->page(), 1);
        QCOMPARE(key(*state, "layout")->text, "ABC");
        QCOMPARE(key(*state, "more-symbols")->text, "1/2");
        state->tapKey("more-symbols");
        QCOMPARE(state->page(), 2);
        state->tapKey("layout");
        QCOMPARE(state->page(), 0);
        QCOMPARE(key(*state, "layout")->text, "123");
    }

    void suggestionsHideUntilTheirPrefixChanges()
    {
        m_source->typed = SecureKeyboardSuggestionSet{{0, 2}, "", true, {"hello"}};
        const auto state = panel();
        QVERIFY(state->showSuggestions());
        QCOMPARE(state->suggestionWords(), QStringList{"hello"});
        state->hideSuggestions();
        QVERIFY(!state->showSuggestions());
        m_source->insert("x");
        // The text changed but the set still has the empty prefix it was hidden with, so it stays
        // hidden. The next set has the prefix "he " and shows again.
        QVERIFY(!state->showSuggestions());
        m_source->typed = SecureKeyboardSuggestionSet{{3, 4}, "he ", true, {"world"}};
        m_source->insert("y");
        QVERIFY(state->showSuggestions());
        // A correction picked from the typed suggestions is remembered.
        m_source->content = "he wrld";
        m_source->caret = 7;
        // The range 3 to 7 covers "wrld" in "he wrld", with the end not included. The replaced
        // word is read from there for the correction record.
        m_source->typed = SecureKeyboardSuggestionSet{{3, 7}, "he ", true, {"world"}};
        m_source->corrections = {"wrld->world"};
        emit m_source->changed();
        m_source->ops.clear();
        state->pickSuggestion(0);
        // The correction is recorded before the text is replaced, and the result ends with a
        // space, ready for the next word.
        QCOMPARE(m_source->ops, (QStringList{"record wrld world", "replace world"}));
        QCOMPARE(m_source->content, "he world ");
    }

    void languagePickerAndAlphabetKey()
    {
        const auto state = panel();
        QVERIFY(!state->showLanguageTool());
        m_source->allowed = {"ru", "xx"};
        emit m_source->changed();
        QVERIFY(state->showLanguageTool());
        // "xx" is dropped and English is added to the allowed "ru", which makes two.
        QCOMPARE(state->languages().size(), 2);
        QCOMPARE(state->languages().first().toMap().value("name").toString(), "English");
        state->openLanguagePicker();
        state->pickLanguage("ru");
        QVERIFY(!state->languagePickerOpen());
        QCOMPARE(m_source->ops.last(), "select ru en");
        QCOMPARE(state->keyboardLanguage(), "ru");
        QCOMPARE(keyIds(state->rows()[1]).first(), "й");
        // The alphabet key switches to the English letters and back.
        QCOMPARE(keyIds(state->rows().last()), (QStringList{"layout", "alphabet", "comma", "space", "period", "return"}));
        QCOMPARE(key(*state, "alphabet")->text, "ABC");
        // Goes to the symbols first, to show that the alphabet key also returns to the letter
        // page.
        state->tapKey("layout");
        state->tapKey("alphabet");
        QVERIFY(state->englishShown());
        QCOMPARE(state->page(), 0);
        QCOMPARE(keyIds(state->rows()[1]).first(), "q");
        QCOMPARE(key(*state, "alphabet")->text, "АБВ");
        // A language sync goes back to the language's own letters.
        m_source->selected = QStringLiteral("ar");
        emit m_source->changed();
        QVERIFY(!state->englishShown());
        QVERIFY(state->rightToLeft());
        // The Arabic layout has no shift key, so the lookup is expected to give nullptr here.
        QVERIFY(!key(*state, "shift"));
        QCOMPARE(key(*state, "comma")->text, "،");
    }

    void swipeOffersTheOtherCandidates()
    {
        m_source->content = "Hi";
        m_source->caret = 2;
        m_source->candidates = {"hello", "help", "held"};
        const auto state = panel();
        // The decoder is warmed up 400 ms after the language sync.
        m_clock->advance(400ms);
        QCOMPARE(m_source->warmUps, 1);
        const QPointF h = key(*state, "h")->rect.center();
        state->pointerDown(1, h.x(), h.y());
        state->pointerMove(1, h.x() - 300, h.y());
        QVERIFY(state->swiping());
        state->pointerUp(1, h.x() - 300, h.y());
        // The first candidate goes in at once, with a space before it because the text ended in
        // "Hi", and one after it. The other two become the suggestions.
        QCOMPARE(m_source->content, "Hi hello ");
        QCOMPARE(state->suggestionWords(), (QStringList{"help", "held"}));
        // Picking one replaces the swiped word and offers it back.
        m_source->ops.clear();
        state->pickSuggestion(0);
        QCOMPARE(m_source->content, "Hi help ");
        // "help" now fills 3 to 7 in "Hi help ". The new range is reported to the source so that a
        // further pick would replace this word.
        QCOMPARE(m_source->ops, (QStringList{"replace help", "swiped 3..7"}));
        // The offer keeps the decoder's order and leaves out the word now in the text.
        QCOMPARE(state->suggestionWords(), (QStringList{"hello", "held"}));
        // Typing on ends the offer.
        state->tapKey("x");
        QVERIFY(!state->showSuggestions());
    }

    void hideToolHidesTheKeyboard()
    {
        const auto state = panel();
        state->hideKeyboard();
        // The state only passes the wish on; hiding is up to the source.
        QCOMPARE(m_source->ops, QStringList{"hide"});
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestSecureKeyboardPanel)
#include "tst_secure_keyboard_panel.moc"

/*
 * Gives the keyboard panel its view of the editing engine: edits and caret moves are forwarded to
 * the one shared controller, while layouts, suggestions, swipe decoding and language names come
 * from static helpers. No editing state is kept here, so each query reads the controller's present
 * value or configuration. Engine types are turned into plain facts, integer pairs and variants on
 * the way out, and pairs and integers are turned back into engine types on the way in. A forwarded
 * edit returns to the panel as the `changed` signal, upon which it can query again.
 */
#include "app/input/states/secure_keyboard_controller_source.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/secure_keyboard_layout.h"
#include "app/input/engine/text_replacement.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_languages.h"
#include "app/input/states/secure_keyboard_suggestions.h"
#include "app/input/states/secure_keyboard_swipe.h"
#include "app/input/states/text_replacement_session.h"

namespace mervanta {

namespace {

SecureKeyboardController& controller()
{
    return SecureKeyboardController::instance();
}

// The pair holds two offsets, not an offset and a length: (3, 7) becomes start 3 and end 7.
// Nothing is checked or reordered, so the (-1, -1) that stands for no range passes through as it
// is.
SecureKeyboardTextRange rangeOf(std::pair<int, int> range)
{
    SecureKeyboardTextRange r;
    r.start = range.first;
    r.end = range.second;
    return r;
}

} // namespace

SecureKeyboardControllerSource& SecureKeyboardControllerSource::instance()
{
    // Lives as long as the process, like the controller it follows.
    static auto* source = new SecureKeyboardControllerSource;
    return *source;
}

SecureKeyboardControllerSource::SecureKeyboardControllerSource()
{
    // Signal is chained to signal, so the panel hears a change exactly when the controller emits
    // it, including the notifications the controller puts off while views are being built. The
    // constructor runs once, so there is a single connection and no doubled signals.
    connect(&controller(), &SecureKeyboardController::changed, this, &SecureKeyboardPanelSource::changed);
}

SecureKeyboardLayoutFacts SecureKeyboardControllerSource::layout(const QString& code) const
{
    const SecureKeyboardLayout& l = SecureKeyboardLayout::of(code);
    SecureKeyboardLayoutFacts facts;
    facts.letterRows = l.rows();
    facts.digits = l.digits();
    facts.label = l.label();
    facts.latin = l.latin();
    facts.numberRow = l.numberRow();
    facts.shift = l.shift();
    facts.autoShift = l.autoShift();
    facts.comma = l.comma();
    facts.fullStop = l.fullStop();
    facts.punctuation = l.punctuation();
    facts.rightToLeft = l.rightToLeft();
    facts.composition = int(l.composition());
    // Compares addresses, not contents: this is true only for the very object that english()
    // returns, whichever code led to it.
    facts.english = &l == &SecureKeyboardLayout::english();
    // Both closures refer to the layout object itself, not to a copy, so that object must outlive
    // every copy of the facts.
    facts.upper = [&l](const QString& key) { return l.upper(key); };
    facts.accentsFor = [&l](const QString& key) -> std::optional<QStringList> {
        // A key without accents gives nullopt, which callers can tell apart from a list.
        if (!l.hasAccents(key))
            return std::nullopt;
        return l.accentsFor(key);
    };
    return facts;
}

QString SecureKeyboardControllerSource::languageFor(const QString& appLanguage) const
{
    return SecureKeyboardController::languageFor(appLanguage);
}

QStringList SecureKeyboardControllerSource::languagesFor(const QString& appLanguage) const
{
    return SecureKeyboardController::languagesFor(appLanguage);
}

QStringList SecureKeyboardControllerSource::sortedLanguages(const QStringList& codes,
                                                            const AppLocalizations& l10n) const
{
    return SecureKeyboardLanguages::sorted(codes, l10n);
}

QString SecureKeyboardControllerSource::languageName(const QString& code, const AppLocalizations& l10n) const
{
    return SecureKeyboardLanguages::name(code, l10n);
}

void SecureKeyboardControllerSource::selectLanguage(const QString& code, const QString& appLanguage)
{
    // The task is started and not awaited, and the controller is not touched here. It takes up the
    // languages when the preferences announce them, so languageFor may still return the previous
    // code right after this call.
    DetachedTask::start(CoreService::instance().preferences().setSecureKeyboardSelectedLanguage(code, appLanguage));
}

SecureKeyboardFieldFacts SecureKeyboardControllerSource::field() const
{
    using Type = SecureKeyboardInputConfiguration::InputType;
    using Action = SecureKeyboardInputConfiguration::InputAction;
    const SecureKeyboardInputConfiguration configuration = controller().configuration();
    SecureKeyboardFieldFacts facts;
    switch (configuration.inputType) {
    case Type::text:
        facts.type = SecureKeyboardFieldFacts::Type::text;
        break;
    case Type::multiline:
        facts.type = SecureKeyboardFieldFacts::Type::multiline;
        break;
    case Type::number:
        facts.type = SecureKeyboardFieldFacts::Type::number;
        break;
    case Type::phone:
        facts.type = SecureKeyboardFieldFacts::Type::phone;
        break;
    case Type::emailAddress:
        facts.type = SecureKeyboardFieldFacts::Type::email;
        break;
    // Input types without a counterpart end up here. Because of this default, a newly added type
    // is also reported as other, without a compiler warning about a missing case.
    default:
        facts.type = SecureKeyboardFieldFacts::Type::other;
        break;
    }
    facts.action = configuration.inputAction == Action::newline ? SecureKeyboardFieldFacts::Action::newLine
                   : configuration.inputAction == Action::next  ? SecureKeyboardFieldFacts::Action::next
                   : configuration.inputAction == Action::done  ? SecureKeyboardFieldFacts::Action::done
                                                                : SecureKeyboardFieldFacts::Action::other;
    return facts;
}

QVariant SecureKeyboardControllerSource::value() const
{
    const SecureKeyboardEditingValue v = controller().value();
    // The order is fixed, since a list has only positions to tell its parts apart. Comparing two
    // such variants covers text, selection and composing range together: moving the caret in "ab"
    // from 2 to 1 alters the second and third elements though the text is the same.
    return QVariantList{v.text, v.selectionBase, v.selectionExtent, v.composingStart, v.composingEnd};
}

QString SecureKeyboardControllerSource::text() const
{
    return controller().value().text;
}

bool SecureKeyboardControllerSource::textAssistAllowed() const
{
    return controller().textAssistAllowed();
}

bool SecureKeyboardControllerSource::autoShift() const
{
    return controller().autoShift();
}

void SecureKeyboardControllerSource::useLayout(const QString& fullStop, int composition)
{
    // Both setters only store their value and emit nothing, so the view can call this while it
    // builds without setting off another round of `changed`.
    controller().setFullStop(fullStop);
    // Reverses the int conversion made in layout(). The cast is unchecked, so pass only a number
    // that came from a layout's facts.
    controller().setComposition(SecureKeyboardComposition(composition));
}

void SecureKeyboardControllerSource::insert(const QString& text)
{
    controller().insert(text);
}

void SecureKeyboardControllerSource::insertLetter(const QString& letter)
{
    controller().insertLetter(letter);
}

void SecureKeyboardControllerSource::space()
{
    controller().space();
}

void SecureKeyboardControllerSource::backspace()
{
    controller().backspace();
}

void SecureKeyboardControllerSource::action()
{
    controller().action();
}

void SecureKeyboardControllerSource::hide()
{
    controller().hide();
}

void SecureKeyboardControllerSource::replaceWord(std::pair<int, int> range, const QString& word, bool spaceAfter)
{
    controller().replaceWord(rangeOf(range), word, spaceAfter);
}

std::pair<int, int> SecureKeyboardControllerSource::insertSwipedWord(const QString& word)
{
    const SecureKeyboardTextRange range = controller().insertSwipedWord(word);
    // With no field attached this is (-1, -1), so test for it before using the offsets.
    return {range.start, range.end};
}

void SecureKeyboardControllerSource::setSwipedWord(std::pair<int, int> range)
{
    controller().setSwipedWord(rangeOf(range));
}

void SecureKeyboardControllerSource::moveCaretVisually(int steps)
{
    controller().moveCaretVisually(steps);
}

void SecureKeyboardControllerSource::moveCaretLine(int lines)
{
    controller().moveCaretLine(lines);
}

bool SecureKeyboardControllerSource::suggestionsEnabled() const
{
    return SecureKeyboardSuggestions::enabled();
}

std::optional<SecureKeyboardSuggestionSet> SecureKeyboardControllerSource::findSuggestions() const
{
    const SecureKeyboardEditingValue v = controller().value();
    const TextEditingValue value{v.text, v.selectionBase, v.selectionExtent, v.composingStart, v.composingEnd};
    const auto found = SecureKeyboardSuggestions::find(value);
    if (!found)
        return std::nullopt;
    SecureKeyboardSuggestionSet set;
    // These offsets belong to the text read at the top of this call. After a further edit they may
    // cover other characters, so find the suggestions again before passing a range to replaceWord.
    set.range = {found->range.start, found->range.end};
    set.prefix = found->prefix;
    set.inProgress = found->inProgress;
    set.words = found->words;
    return set;
}

bool SecureKeyboardControllerSource::isCorrection(const QString& typed, const QString& chosen) const
{
    return SecureKeyboardSuggestions::isCorrection(typed, chosen);
}

void SecureKeyboardControllerSource::recordReplacement(const QString& typed, const QString& chosen)
{
    // Hands over only the two words; the field's text is changed separately, through replaceWord.
    TextReplacementSession::record(typed, chosen);
}

QStringList SecureKeyboardControllerSource::decodeSwipe(const QList<QPointF>& points, double keyWidth,
                                                        double rowHeight, double firstRowHeight)
{
    // Decoding leaves the field alone. A chosen word enters the text through insertSwipedWord.
    return SecureKeyboardSwipe::decode(points, keyWidth, rowHeight, firstRowHeight);
}

void SecureKeyboardControllerSource::warmUpSwipe()
{
    SecureKeyboardSwipe::warmUp();
}

} // namespace mervanta

#include "moc_secure_keyboard_controller_source.cpp"

/*
 * Turns the facts of a text field and its source into a key panel that a QML view can draw, and
 * turns touches and key taps back into calls on that source. Pointer events go to m_gestures,
 * which reaches the panel through overrides such as tapKey() and swipeTyped(); edits come back
 * through the source's changed signal into sourceChanged(). Changes of language, page, shift and
 * size meet in rebuild(), which refreshes m_rows and m_letters before the view is notified. The
 * source is not owned: a QPointer holds it, so it can become null between calls and is tested
 * before use.
 */
#include "app/input/states/secure_keyboard_state.h"

#include "app/l10n/localization_scope.h"
#include "app/input/states/secure_keyboard_metrics.h"

namespace mervanta {

namespace {

using namespace std::chrono_literals;
using Field = SecureKeyboardFieldFacts;

// Returns a reference to the pointer itself, so that setDefaultSource() can assign through it. The
// pointer is null until a source is installed and does not own it; an installed source must stay
// alive, because each new default state connects to it.
SecureKeyboardPanelSource*& installedSource()
{
    static SecureKeyboardPanelSource* source = nullptr;
    return source;
}

QString kindName(SecureKeyboardCell::Kind kind)
{
    // Without a default label, compilers that check enum switches can report a newly added kind.
    // The spacer case leaves the switch and shares the final return.
    switch (kind) {
    case SecureKeyboardCell::Kind::character:
        return QStringLiteral("character");
    case SecureKeyboardCell::Kind::special:
        return QStringLiteral("special");
    case SecureKeyboardCell::Kind::active:
        return QStringLiteral("active");
    case SecureKeyboardCell::Kind::spacer:
        break;
    }
    return QStringLiteral("spacer");
}

} // namespace

SecureKeyboardPanelSource* SecureKeyboardState::defaultSource()
{
    return installedSource();
}

// Affects states constructed afterwards; existing ones keep the source they were given.
void SecureKeyboardState::setDefaultSource(SecureKeyboardPanelSource* source)
{
    installedSource() = source;
}

SecureKeyboardState::SecureKeyboardState(QObject* parent)
    : SecureKeyboardState(defaultSource(), parent)
{
}

SecureKeyboardState::SecureKeyboardState(SecureKeyboardPanelSource* source, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_gestures(*this)
{
    if (m_source) {
        // Remembering the starting value lets sourceChanged() tell a real edit from a notice about
        // something else, such as a language change.
        m_lastValue = m_source->value();
        connect(m_source, &SecureKeyboardPanelSource::changed, this, &SecureKeyboardState::sourceChanged);
    }
    // A press alters no cell, and keys() reads the pressed flag live, so announcing the rows is
    // enough. A shift change needs a full rebuild() because the rows are built from the shift
    // state.
    connect(&m_gestures, &SecureKeyboardGestures::pressedChanged, this, &SecureKeyboardState::rowsChanged);
    connect(&m_gestures, &SecureKeyboardGestures::shiftChanged, this, &SecureKeyboardState::rebuild);
    connect(&m_gestures, &SecureKeyboardGestures::trailChanged, this, &SecureKeyboardState::trailChanged);
    for (auto signal : {&SecureKeyboardGestures::swipingChanged, &SecureKeyboardGestures::cursorModeChanged,
                        &SecureKeyboardGestures::accentPopupChanged})
        connect(&m_gestures, signal, this, &SecureKeyboardState::gestureChanged);
    // Comes after the connections, so signals raised while the first language is being set up
    // already reach this object. With a null source it returns at once and no rows are built yet.
    syncLanguage();
}

SecureKeyboardState::~SecureKeyboardState()
{
    // Done in the destructor body, while the members that the panel overrides read still exist.
    m_gestures.dispose();
    // The pending callback captures this, so it must not outlive the object.
    if (m_warmUp)
        Clock::instance().cancel(*m_warmUp);
}

// ---- Inputs and geometry

void SecureKeyboardState::setAppLanguage(const QString& code)
{
    if (code == m_appLanguage)
        return;
    m_appLanguage = code;
    // syncLanguage() emits languageChanged() only when the keyboard language really changes. The
    // emit below is still needed for the appLanguage property, even if that repeats the signal.
    syncLanguage();
    emit languageChanged();
}

LocalizationScope* SecureKeyboardState::l10n() const
{
    return m_l10n.get();
}

void SecureKeyboardState::setL10n(LocalizationScope* scope)
{
    // The language names and the visibility of the language tool depend on the scope, so the
    // callback makes the view read them again.
    m_l10n.follow(scope, this, [this] { emit languageChanged(); });
}

void SecureKeyboardState::setShortestSide(double value)
{
    if (value == m_shortestSide)
        return;
    m_shortestSide = value;
    // The row heights derive from the shortest side through unit(), so the key rectangles have to
    // be placed again before the view hears of the new geometry.
    rebuild();
    emit geometryChanged();
}

void SecureKeyboardState::setKeysWidth(double value)
{
    if (value == m_keysWidth)
        return;
    m_keysWidth = value;
    rebuild();
    emit geometryChanged();
}

double SecureKeyboardState::unit() const
{
    return SecureKeyboardMetrics::unit(m_shortestSide);
}

double SecureKeyboardState::firstRowHeight() const
{
    return SecureKeyboardMetrics::firstRowHeight(unit());
}

double SecureKeyboardState::rowHeight() const
{
    return SecureKeyboardMetrics::rowHeight(unit());
}

// ---- Language and layout

SecureKeyboardFieldFacts SecureKeyboardState::field() const
{
    return m_source ? m_source->field() : SecureKeyboardFieldFacts{};
}

SecureKeyboardLayoutFacts SecureKeyboardState::ownLayout() const
{
    return m_source ? m_source->layout(m_keyboardLanguage) : SecureKeyboardLayoutFacts{};
}

// The layout whose keys are on show, which can differ from ownLayout(). An email field uses
// English whatever the keyboard language is, and so does any field while m_englishShown is set.
SecureKeyboardLayoutFacts SecureKeyboardState::currentLayout() const
{
    if (m_source && (m_englishShown || field().type == Field::Type::email))
        return m_source->layout(QStringLiteral("en"));
    return ownLayout();
}

bool SecureKeyboardState::englishKeyboard() const
{
    // Asks the chosen language's own layout, not the one on show. Switching another language's
    // keyboard to English letters therefore does not turn on swiping or typed suggestions.
    return ownLayout().english;
}

bool SecureKeyboardState::autoShiftNow() const
{
    return currentLayout().autoShift && m_source && m_source->autoShift();
}

bool SecureKeyboardState::swipeAllowed() const
{
    return page() == 0 && englishKeyboard() && m_source && m_source->textAssistAllowed()
           && m_source->suggestionsEnabled();
}

bool SecureKeyboardState::alphabetKeyShown() const
{
    // The key switches between a non-Latin language's own letters and English ones. An email field
    // already shows English, so the key would have nothing to switch there.
    return !ownLayout().latin && field().type != Field::Type::email;
}

bool SecureKeyboardState::rightToLeft() const
{
    return ownLayout().rightToLeft;
}

int SecureKeyboardState::page() const
{
    // Decided at first use from the field's input type.
    if (!m_page) {
        const auto type = field().type;
        // Number and phone fields start on the first symbol page, 1, and other types on the
        // letters, 0. The result is cached, so a later change of field type does not move the user
        // to another page; tapKey() overwrites it when a page key is tapped.
        m_page = type == Field::Type::number || type == Field::Type::phone ? 1 : 0;
    }
    return *m_page;
}

void SecureKeyboardState::syncLanguage()
{
    if (!m_source)
        return;
    const QString code = m_source->languageFor(m_appLanguage);
    // Stopping here when the language is unchanged keeps the English toggle, the open picker and
    // the shift state as they are.
    if (code == m_keyboardLanguage)
        return;
    m_keyboardLanguage = code;
    m_englishShown = false;
    m_pickerOpen = false;
    // Needs m_keyboardLanguage to be set already, because englishKeyboard() looks up the layout by
    // it.
    findTyped();
    m_gestures.setShift(autoShiftNow());
    if (swipeAllowed()) {
        if (m_warmUp)
            Clock::instance().cancel(*m_warmUp);
        // Delays the warm-up by 400 ms, and a further language change within that time restarts
        // the wait. The id is cleared first when the timer fires, so that the destructor does not
        // cancel a spent timer, and the source is tested again because it may have gone in the
        // meantime.
        m_warmUp = Clock::instance().singleShot(400ms, this, [this] {
            m_warmUp.reset();
            if (m_source)
                m_source->warmUpSwipe();
        });
    }
    rebuild();
    emit languageChanged();
}

void SecureKeyboardState::sourceChanged()
{
    if (!m_source)
        return;
    if (m_source->languageFor(m_appLanguage) != m_keyboardLanguage)
        syncLanguage();
    // The allowed languages may have changed: the picker's list follows.
    emit languageChanged();
    const QVariant value = m_source->value();
    // The same value can still come with new field facts or a new layout, so the rows are rebuilt,
    // but suggestions and shift are left alone because the text gave no reason to change them.
    if (value == m_lastValue) {
        rebuild();
        return;
    }
    m_lastValue = value;
    findTyped();
    // Shift follows the text unless caps lock is on.
    m_gestures.followAutoShift(autoShiftNow());
    rebuild();
}

// ---- Rows

void SecureKeyboardState::rebuild()
{
    const SecureKeyboardLayoutFacts layout = currentLayout();
    const SecureKeyboardLayoutFacts own = ownLayout();
    SecureKeyboardRows::Input in;
    in.page = page();
    in.letterRows = layout.letterRows;
    in.shiftKey = layout.shift;
    in.numberRow = layout.numberRow;
    in.digits = layout.digits;
    in.label = layout.label;
    in.ownLabel = own.label;
    in.englishLabel = m_source ? m_source->layout(QStringLiteral("en")).label : QStringLiteral("ABC");
    in.alphabetKey = alphabetKeyShown();
    in.englishShown = m_englishShown;
    const Field f = field();
    in.emailField = f.type == Field::Type::email;
    in.comma = layout.comma;
    in.fullStop = layout.fullStop;
    // A new line needs both the newLine action and a multiline field. A single-line field with the
    // newLine action falls through to the done key.
    in.returnKey = f.action == Field::Action::newLine && f.type == Field::Type::multiline
                       ? SecureKeyboardRows::ReturnKey::newLine
                       : f.action == Field::Action::next ? SecureKeyboardRows::ReturnKey::next
                                                        : SecureKeyboardRows::ReturnKey::done;
    in.shiftOn = m_gestures.shiftOn();
    in.capsLock = m_gestures.capsLock();
    in.upper = layout.upper;
    m_rows = SecureKeyboardRows::build(in);
    // Fills in the rectangles that keys() and keyAt() read, so it must follow build().
    SecureKeyboardRows::place(m_rows, m_keysWidth, firstRowHeight(), rowHeight());
    // tapKey() uses this set to tell letters from other ids. It stays empty on the symbol pages,
    // where a character is inserted as it stands, without shift or insertLetter().
    m_letters.clear();
    if (in.page == 0) {
        for (const QStringList& row : layout.letterRows) {
            for (const QString& letter : row)
                m_letters.insert(letter);
        }
    }
    // The editor uses the layout's full stop and composition.
    if (m_source)
        m_source->useLayout(layout.fullStop, layout.composition);
    emit rowsChanged();
    emit suggestionsChanged();
}

QVariantList SecureKeyboardState::keys() const
{
    // Flattens the rows into one list. Cells that are not keys are left out, though they still
    // took part in the placing.
    QVariantList keys;
    for (const auto& row : m_rows) {
        for (const auto& cell : row) {
            if (!cell.isKey())
                continue;
            keys.append(QVariantMap{{QStringLiteral("id"), cell.id},
                                    {QStringLiteral("text"), cell.text},
                                    {QStringLiteral("icon"), cell.icon},
                                    {QStringLiteral("labelKey"), cell.labelKey},
                                    {QStringLiteral("kind"), kindName(cell.kind)},
                                    {QStringLiteral("x"), cell.rect.x()},
                                    {QStringLiteral("y"), cell.rect.y()},
                                    {QStringLiteral("width"), cell.rect.width()},
                                    {QStringLiteral("height"), cell.rect.height()},
                                    {QStringLiteral("gapLeft"), cell.gapLeft},
                                    {QStringLiteral("gapRight"), cell.gapRight},
                                    {QStringLiteral("pressed"), m_gestures.isPressed(cell.id)}});
        }
    }
    return keys;
}

void SecureKeyboardState::tapKey(const QString& id)
{
    if (!m_source)
        return;
    const SecureKeyboardLayoutFacts layout = currentLayout();
    // Letters are tested before the named keys. Ids are the unshifted letters, so upper case is
    // applied here: with shift on, "a" is sent as layout.upper("a"), or as "a" if the layout has
    // no such function.
    if (m_letters.contains(id)) {
        m_source->insertLetter(m_gestures.shiftOn() && layout.upper ? layout.upper(id) : id);
    } else if (id == QLatin1String("shift")) {
        // No rebuild() is needed here, since the shiftChanged connection runs it.
        m_gestures.shiftTapped();
    } else if (id == QLatin1String("backspace")) {
        m_source->backspace();
    } else if (id == QLatin1String("layout")) {
        // Leads from either symbol page back to the letters: 0 becomes 1, while 1 and 2 become 0.
        m_page = page() == 0 ? 1 : 0;
        rebuild();
    } else if (id == QLatin1String("more-symbols")) {
        // Switches between the two symbol pages: 1 becomes 2, and 2 becomes 1.
        m_page = page() == 1 ? 2 : 1;
        rebuild();
    } else if (id == QLatin1String("alphabet")) {
        m_englishShown = !m_englishShown;
        m_page = 0;
        // The other alphabet may differ in whether it uses automatic shift, so shift is worked out
        // again after the toggle has changed currentLayout().
        m_gestures.setShift(autoShiftNow());
        rebuild();
    } else if (id == QLatin1String("comma")) {
        m_source->insert(layout.comma);
    } else if (id == QLatin1String("at")) {
        m_source->insert(QStringLiteral("@"));
    } else if (id == QLatin1String("space")) {
        m_source->space();
    } else if (id == QLatin1String("period")) {
        m_source->insert(layout.fullStop);
    } else if (id == QLatin1String("return")) {
        m_source->action();
    } else {
        // An id with no special meaning is itself the text to insert, as with digits and symbols.
        m_source->insert(id);
    }
}

// ---- Suggestions

void SecureKeyboardState::findTyped()
{
    m_typed.reset();
    if (m_source && m_source->textAssistAllowed() && englishKeyboard())
        m_typed = m_source->findSuggestions();
    // A dismissal holds while new sets have the same prefix. After hiding a set with prefix "see
    // ", another with "see " stays hidden, but one with "see you " clears the dismissal. Finding
    // no set leaves it in place.
    if (m_typed && m_dismissed && m_typed->prefix != *m_dismissed)
        m_dismissed.reset();
    emit suggestionsChanged();
}

const std::optional<SecureKeyboardSuggestionSet>& SecureKeyboardState::visibleSet() const
{
    // Swipe alternatives win while the editing value equals the one recorded with them. They are
    // not erased on a mismatch, so they show again if that value returns. The reference returned
    // is to the member itself, which pickSuggestion() relies on to see which set is active.
    if (m_alternatives && m_source && m_source->value() == m_alternativesValue)
        return m_alternatives;
    return m_typed;
}

bool SecureKeyboardState::showSuggestions() const
{
    const auto& set = visibleSet();
    // With nothing dismissed, m_dismissed is empty and differs from any prefix, even an empty one.
    return set && !set->words.isEmpty() && set->prefix != m_dismissed;
}

QStringList SecureKeyboardState::suggestionWords() const
{
    return showSuggestions() ? visibleSet()->words : QStringList();
}

void SecureKeyboardState::hideSuggestions()
{
    if (const auto& set = visibleSet())
        m_dismissed = set->prefix;
    emit suggestionsChanged();
}

void SecureKeyboardState::pickSuggestion(int index)
{
    if (!m_source || !showSuggestions())
        return;
    // A copy, because replacing the word can make the source report a change, and findTyped()
    // would then overwrite m_typed during the work.
    const SecureKeyboardSuggestionSet set = *visibleSet();
    if (index < 0 || index >= set.words.size())
        return;
    const QString word = set.words.at(index);
    const auto [start, end] = set.range;
    // Must be read before replaceWord(), which removes this text.
    const QString replaced = m_source->text().mid(start, end - start);
    if (m_alternatives && &visibleSet() == &m_alternatives) {
        // Cycles through a swipe's candidates: the replaced word is offered
        // back in place of the chosen one.
        m_source->replaceWord(set.range, word, false);
        // The new word may have another length, so the end is computed again. If "hello" at 4 to 9
        // is replaced by "help", the range becomes 4 to 8.
        const std::pair<int, int> range{start, start + int(word.size())};
        m_source->setSwipedWord(range);
        SecureKeyboardSuggestionSet next;
        next.range = range;
        next.prefix = set.prefix;
        // With "hello" in the text and "help" and "hells" on offer, picking "help" leaves "hello"
        // and "hells", so the first choice can be picked again.
        next.words = QStringList{replaced};
        for (const QString& other : set.words) {
            if (other != word)
                next.words.append(other);
        }
        m_alternatives = next;
        // Taken after the edit; with the earlier value, visibleSet() would drop the alternatives
        // at once.
        m_alternativesValue = m_source->value();
    } else {
        // Only a replacement that the source counts as a correction is recorded; completing a
        // half-typed word need not be one.
        if (m_source->isCorrection(replaced, word))
            m_source->recordReplacement(replaced, word);
        m_source->replaceWord(set.range, word, set.inProgress);
    }
    emit suggestionsChanged();
}

void SecureKeyboardState::swipeTyped(const QString& word, const QStringList& alternatives)
{
    if (!m_source)
        return;
    const std::pair<int, int> range = m_source->insertSwipedWord(word);
    SecureKeyboardSuggestionSet set;
    set.range = range;
    // The text before the swiped word identifies this set for hideSuggestions().
    set.prefix = m_source->text().left(range.first);
    set.words = alternatives;
    m_alternatives = set;
    // Read after the insertion, so that visibleSet() prefers these words to typed suggestions
    // until the value changes.
    m_alternativesValue = m_source->value();
    emit suggestionsChanged();
}

// ---- Toolbar and language picker

void SecureKeyboardState::hideKeyboard()
{
    if (m_source)
        m_source->hide();
}

QVariantList SecureKeyboardState::languages() const
{
    QVariantList rows;
    if (!m_source || !m_l10n)
        return rows;
    const AppLocalizations& l10n = m_l10n->catalogue();
    for (const QString& code : m_source->sortedLanguages(m_source->languagesFor(m_appLanguage), l10n)) {
        rows.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("name"), m_source->languageName(code, l10n)},
                                {QStringLiteral("current"), code == m_keyboardLanguage}});
    }
    return rows;
}

bool SecureKeyboardState::showLanguageTool() const
{
    // With fewer than two languages there is nothing to choose between.
    return m_source && m_l10n
           && m_source->sortedLanguages(m_source->languagesFor(m_appLanguage), m_l10n->catalogue()).size() >= 2;
}

void SecureKeyboardState::openLanguagePicker()
{
    m_pickerOpen = true;
    emit languageChanged();
}

void SecureKeyboardState::closeLanguagePicker()
{
    m_pickerOpen = false;
    emit languageChanged();
}

void SecureKeyboardState::pickLanguage(const QString& code)
{
    // Closes even when the current language is picked. m_keyboardLanguage is not set here:
    // sourceChanged() takes it over once the source reports the new choice.
    closeLanguagePicker();
    if (m_source && code != m_keyboardLanguage)
        m_source->selectLanguage(code, m_appLanguage);
}

// ---- Touch handling

void SecureKeyboardState::pointerDown(int pointer, double x, double y)
{
    m_gestures.pointerDown(pointer, QPointF(x, y));
}

void SecureKeyboardState::pointerMove(int pointer, double x, double y)
{
    m_gestures.pointerMove(pointer, QPointF(x, y));
}

void SecureKeyboardState::pointerUp(int pointer, double x, double y)
{
    m_gestures.pointerUp(pointer, QPointF(x, y));
}

void SecureKeyboardState::pointerCancel(int pointer)
{
    m_gestures.pointerCancel(pointer);
}

QVariantList SecureKeyboardState::trail() const
{
    QVariantList points;
    for (const QPointF& point : m_gestures.trail())
        points.append(point);
    return points;
}

QVariantMap SecureKeyboardState::accentPopup() const
{
    const auto& popup = m_gestures.accentPopup();
    if (!popup)
        return {};
    return {{QStringLiteral("characters"), popup->characters}, {QStringLiteral("left"), popup->left},
            {QStringLiteral("top"), popup->top},               {QStringLiteral("cellWidth"), popup->cellWidth},
            {QStringLiteral("height"), popup->height},         {QStringLiteral("selected"), popup->selected}};
}

bool SecureKeyboardState::laidOut() const
{
    // Sizes start at 0 and the view sets them one by one, so hit testing waits until both are
    // known and rows exist.
    return m_keysWidth > 0 && m_shortestSide > 0 && !m_rows.isEmpty();
}

std::optional<SecureKeyboardKeyHit> SecureKeyboardState::keyAt(QPointF position) const
{
    if (!laidOut())
        return std::nullopt;
    const auto cell = SecureKeyboardRows::keyAt(m_rows, position);
    if (!cell)
        return std::nullopt;
    return SecureKeyboardKeyHit{cell->id, cell->rect};
}

std::optional<QStringList> SecureKeyboardState::accentsFor(const QString& id) const
{
    const auto layout = currentLayout();
    // The layout's function is optional; without it a key has no accents.
    return layout.accentsFor ? layout.accentsFor(id) : std::nullopt;
}

QStringList SecureKeyboardState::punctuation() const
{
    return currentLayout().punctuation;
}

QString SecureKeyboardState::upper(const QString& text) const
{
    const auto layout = currentLayout();
    return layout.upper ? layout.upper(text) : text;
}

void SecureKeyboardState::insert(const QString& text)
{
    if (m_source)
        m_source->insert(text);
}

void SecureKeyboardState::backspace()
{
    if (m_source)
        m_source->backspace();
}

void SecureKeyboardState::moveCaretVisually(int steps)
{
    if (m_source)
        m_source->moveCaretVisually(steps);
}

void SecureKeyboardState::moveCaretLine(int lines)
{
    if (m_source)
        m_source->moveCaretLine(lines);
}

QVariant SecureKeyboardState::editingValue() const
{
    return m_source ? m_source->value() : QVariant();
}

QStringList SecureKeyboardState::decodeSwipe(const QList<QPointF>& points, double keyWidth, double rowHeight,
                                             double firstRowHeight)
{
    return m_source ? m_source->decodeSwipe(points, keyWidth, rowHeight, firstRowHeight) : QStringList();
}

void SecureKeyboardState::haptic(SecureKeyboardGestures::Haptic)
{
    // A desktop has no haptic service: the feedback has no effect here.
}

} // namespace mervanta

#include "moc_secure_keyboard_state.cpp"

/*
 * Keeps the text, selection and attached client of the in-app keyboard and turns key presses into
 * edits. Editing operations read the selection through range, build a new value, mostly with
 * replace, and hand it to apply, which stores it, sends it to the client and notifies. Values from
 * the field come in through setEditingState and are not sent back. The swiped word, caret column,
 * composing value and last space are short-lived: apply clears them or a comparison with the
 * current value voids them, so they must be set after an edit, not before it.
 */
#include "app/input/states/secure_keyboard_controller.h"

#include "app/core/core_service.h"
#include "app/core/preferences.h"

#include "app/core/clock.h"
#include "app/input/engine/secure_keyboard_hangul.h"
#include "app/input/engine/secure_keyboard_telex.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace mervanta {

namespace {

// The number of BuildScope objects alive. Scopes may nest, and notify holds its signal back while
// this is above zero.
int g_buildDepth = 0;

// A second space at most this long after the first ends the sentence.
constexpr std::int64_t kDoubleSpaceMs = 300;

QRegularExpression unicodePattern(const char* pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

// Letters, marks and digits only, as in Indic conjuncts.
bool isScriptCluster(const QString& text)
{
    // \z matches at the very end only, where $ would also accept a position before a final line
    // break.
    static const QRegularExpression re = unicodePattern("^[\\p{L}\\p{M}\\p{N}]+\\z");
    return re.match(text).hasMatch();
}

// A letter, mark or digit followed by one space, at the end.
bool endsForFullStop(const QString& text)
{
    // Just one space may follow: after "word" and two spaces the pattern fails, because a space is
    // not a letter, mark or digit.
    static const QRegularExpression re = unicodePattern("[\\p{L}\\p{M}\\p{N}] \\z");
    return re.match(text).hasMatch();
}

// Ends with a letter, a digit or closing punctuation.
bool wantsSpaceBeforeSwipe(const QString& text)
{
    static const QRegularExpression re = unicodePattern("[\\p{L}\\p{N}.,!?;:)\\]}]\\z");
    return re.match(text).hasMatch();
}

// Punctuation that goes directly after a swiped word.
bool attachesToWord(const QString& text)
{
    static const QString marks = QStringLiteral(".,!?;:')]}…");
    return text.size() == 1 && marks.contains(text[0]);
}

bool rightToLeftUnit(QChar c)
{
    // This works on single UTF-16 units. A surrogate lies outside these ranges and is no letter
    // either, so rightToLeftAtCaret passes over it.
    const char16_t u = c.unicode();
    return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

icu::BreakIterator* graphemeIterator()
{
    // Created once and reused for every text. The result is null when ICU cannot create it, and
    // boundaries then falls back to code units. The iterator holds the text being read, so it must
    // not be shared between threads.
    static std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

int codePoints(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair is not counted; a lone surrogate counts as one.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

} // namespace

SecureKeyboardController::BuildScope::BuildScope()
{
    ++g_buildDepth;
}

SecureKeyboardController::BuildScope::~BuildScope()
{
    --g_buildDepth;
}

SecureKeyboardController& SecureKeyboardController::instance()
{
    // Lives as long as the process, like the session service whose
    // preferences give it its languages: those of a loaded session at once,
    // then whatever the preferences announce.
    static auto* controller = [] {
        auto* created = new SecureKeyboardController;
        Preferences& preferences = CoreService::instance().preferences();
        if (preferences.hasStore())
            created->setLanguages(preferences.secureKeyboardSelectedLanguage(),
                                  preferences.secureKeyboardAllowedLanguages());
        created->follow(preferences);
        return created;
    }();
    return *controller;
}

void SecureKeyboardController::notify()
{
    if (g_buildDepth == 0) {
        emit changed();
        return;
    }
    // Listeners must not change while views are being built: one
    // notification follows once the build is over.
    if (m_notifyPending)
        return;
    m_notifyPending = true;
    // The queued call runs from the event loop, after the current build has returned. Further
    // changes until then share it through m_notifyPending.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a listener causing another change during a build
            // can queue a new notification.
            m_notifyPending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

// ---- Text-input control operations ----

void SecureKeyboardController::attach(SecureKeyboardClient* client, const SecureKeyboardInputConfiguration& configuration)
{
    m_client = client;
    m_configuration = configuration;
    // What was remembered belongs to the previous field. m_value itself stays as it is until
    // setEditingState brings the new field's text.
    m_swipedWord.reset();
    forgetComposing();
    ++m_attachCount;
    notify();
}

void SecureKeyboardController::detach(SecureKeyboardClient* client)
{
    // Another field may already have attached when the old one lets go. Its late detach must not
    // close the keyboard under the new client.
    if (client == nullptr || client != m_client)
        return;
    m_client = nullptr;
    m_swipedWord.reset();
    forgetComposing();
    m_visible = false;
    notify();
}

void SecureKeyboardController::updateConfig(const SecureKeyboardInputConfiguration& configuration)
{
    m_configuration = configuration;
    notify();
}

void SecureKeyboardController::show()
{
    // An input type of none means that the field wants no keyboard. When it is already visible, no
    // second notification goes out.
    if (!m_client || m_configuration.inputType == InputType::none || m_visible)
        return;
    m_visible = true;
    notify();
}

void SecureKeyboardController::hide()
{
    // A swiped word and a composition end here even if the keyboard was not visible.
    m_swipedWord.reset();
    forgetComposing();
    if (!m_visible)
        return;
    m_visible = false;
    notify();
}

void SecureKeyboardController::setEditingState(const SecureKeyboardEditingValue& value)
{
    // A field may report back the value it was just sent. An equal value must leave the caret
    // column and the swiped word alone, or every edit would lose them at once.
    if (value != m_value) {
        m_preferredCaretX.reset();
        m_swipedWord.reset();
    }
    m_value = value;
    notify();
}

// ---- Internal steps ----

void SecureKeyboardController::apply(const SecureKeyboardEditingValue& value)
{
    // Without a client the edit is dropped and m_value stays unchanged.
    if (!m_client)
        return;
    m_preferredCaretX.reset();
    // Every edit ends the swiped word, so insertSwipedWord records its range only after replace
    // has returned.
    m_swipedWord.reset();
    // Stored before the client hears of it, so that a client answering with the same value through
    // setEditingState changes nothing.
    m_value = value;
    m_client->updateEditingValue(m_value);
    notify();
}

void SecureKeyboardController::replace(int from, int to, const QString& text)
{
    QString updated = m_value.text;
    updated.replace(from, to - from, text);
    // The caret lands behind the inserted text: replacing 4 to 5 with a comma and a space puts it
    // at 6.
    apply(SecureKeyboardEditingValue::withCaret(std::move(updated), from + int(text.size())));
}

const QList<int>& SecureKeyboardController::boundaries() const
{
    const QString& text = m_value.text;
    // One key press asks for the boundaries several times, so they are computed once per text. The
    // returned reference changes content when the text does.
    if (m_boundaryText && *m_boundaryText == text)
        return m_boundaries;
    m_boundaryText = text;
    // The list always starts with 0 and ends with the text's length. An "e" with a combining
    // accent followed by "a" gives 0, 2, 3; an empty text gives 0 alone.
    m_boundaries = {0};
    icu::BreakIterator* iterator = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = iterator ? utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(), &status)
                            : nullptr;
    if (utext && U_SUCCESS(status)) {
        iterator->setText(utext, status);
        for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next())
            m_boundaries.append(next);
        // The text must not be read once this function has returned.
        iterator->setText(icu::UnicodeString());
    } else {
        // Without ICU every code unit is a boundary, which never cuts
        // further than a cluster would.
        for (int i = 1; i <= text.size(); ++i)
            m_boundaries.append(i);
    }
    if (utext)
        utext_close(utext);
    // Closes the list whatever the iterator delivered; moveCaret could not reach the end of the
    // text otherwise.
    if (m_boundaries.last() != text.size())
        m_boundaries.append(int(text.size()));
    return m_boundaries;
}

int SecureKeyboardController::snap(int offset) const
{
    const QList<int>& list = boundaries();
    offset = std::clamp(offset, 0, int(m_value.text.size()));
    // The entry before the first larger one is the greatest boundary not above the offset: with 0,
    // 2, 3 an offset of 1 becomes 0 and 2 stays 2. As the list starts at 0, there is always such
    // an entry.
    const auto above = std::upper_bound(list.cbegin(), list.cend(), offset);
    return *(above - 1);
}

SecureKeyboardController::Selection SecureKeyboardController::range() const
{
    // With no valid selection, editing goes on at the end of the text.
    if (!m_value.selectionValid()) {
        const int end = int(m_value.text.size());
        return {end, end};
    }
    const int start = std::min(m_value.selectionBase, m_value.selectionExtent);
    const int end = std::max(m_value.selectionBase, m_value.selectionExtent);
    // The base may lie behind the extent, so the two are ordered first. Snapping both keeps an
    // edit from cutting a cluster apart.
    return {snap(start), snap(end)};
}

std::optional<int> SecureKeyboardController::autoSpace() const
{
    if (!m_swipedWord)
        return std::nullopt;
    const Selection selection = range();
    const int end = m_swipedWord->end;
    // The space counts as automatic only while the caret stands right behind it: for "hi " with
    // the word ending at 2, the caret must be at 3, and the answer is 2.
    if (!selection.collapsed() || selection.start != end + 1 || end < 0 || end >= m_value.text.size()
        || m_value.text[end] != u' ')
        return std::nullopt;
    return end;
}

// ---- Editing operations ----

void SecureKeyboardController::insert(const QString& text)
{
    // A comma turns "hi " into "hi, ". An apostrophe takes the space's place without a new one, so
    // that letters can follow it directly.
    if (const std::optional<int> space = autoSpace(); space && attachesToWord(text)) {
        // The punctuation goes right after the swiped word, then the space.
        replace(*space, *space + 1, text == QStringLiteral("'") ? text : text + QLatin1Char(' '));
        return;
    }
    const Selection selection = range();
    replace(selection.start, selection.end, text);
}

void SecureKeyboardController::insertLetter(const QString& letter)
{
    const Selection selection = range();
    if (!selection.collapsed()) {
        insert(letter);
        return;
    }
    const int caret = selection.start;
    if (m_composition == SecureKeyboardComposition::telex) {
        // Telex sees all the text before the caret. `count` says how many code units before the
        // caret the replacement takes over; without a result the letter is inserted as typed.
        if (const auto result = SecureKeyboardTelex::apply(m_value.text.left(caret), letter))
            replace(caret - result->count, caret, result->replacement);
        else
            insert(letter);
        return;
    }
    if (m_composition == SecureKeyboardComposition::hangul && SecureKeyboardHangul::isJamo(letter)) {
        std::optional<QString> combined;
        // Composition goes on only while the field still holds the value of
        // the last Hangul edit.
        if (m_composingValue == m_value && caret > 0)
            combined = SecureKeyboardHangul::combine(m_value.text.mid(caret - 1, 1), letter);
        if (combined)
            replace(caret - 1, caret, *combined);
        else
            insert(letter);
        // Recorded after the edit, and also when nothing combined, so that this jamo can join the
        // next one. Any other change makes m_value differ and so ends the composition.
        m_composingValue = m_value;
        return;
    }
    insert(letter);
}

void SecureKeyboardController::space()
{
    const std::int64_t now = Clock::instance().sinceBootMs();
    const std::optional<std::int64_t> last = m_lastSpaceMs;
    // Cleared on every press and set again only by a plain space at the end. The space that makes
    // a full stop therefore cannot pair with a third one.
    m_lastSpaceMs.reset();

    if (const std::optional<int> position = autoSpace()) {
        // A space after a swiped word ends the sentence.
        replace(*position, *position + 1, m_fullStop + QLatin1Char(' '));
        return;
    }
    const Selection selection = range();
    // A quick second space after "word " replaces the first one, giving "word. ". Comparing with
    // the value saved after the first space rules out any change in between.
    if (textAssistAllowed() && last && now - *last <= kDoubleSpaceMs && m_valueAfterSpace == m_value
        && selection.collapsed() && endsForFullStop(m_value.text.left(selection.start))) {
        replace(selection.start - 1, selection.start, m_fullStop + QLatin1Char(' '));
        return;
    }
    insert(QStringLiteral(" "));
    m_lastSpaceMs = now;
    // Taken after insert, since it must equal the value that the next press finds.
    m_valueAfterSpace = m_value;
}

void SecureKeyboardController::backspace()
{
    const Selection selection = range();
    // This refers to the text inside m_value, which replace changes, so it must not be read after
    // an edit. The cases below return right after theirs.
    const QString& text = m_value.text;
    if (m_swipedWord && selection.collapsed()) {
        // The swiped word goes with its automatic space.
        int end = m_swipedWord->end;
        if (end >= 0 && end < text.size() && text[end] == u' ')
            ++end;
        // In "say hi " with the word at 4 to 6, the caret must be at 7, and "say " remains. With
        // the caret elsewhere the usual deletion applies.
        if (selection.start == end && m_swipedWord->start >= 0 && m_swipedWord->start <= end) {
            replace(m_swipedWord->start, end, QString());
            return;
        }
    }
    if (m_composition == SecureKeyboardComposition::hangul && m_composingValue == m_value && selection.collapsed()
        && selection.start > 0) {
        const int caret = selection.start;
        if (const std::optional<QString> rest = SecureKeyboardHangul::decompose(text.mid(caret - 1, 1))) {
            replace(caret - 1, caret, *rest);
            // With nothing left of the syllable, the next jamo must not join the character now
            // before the caret.
            if (rest->isEmpty())
                m_composingValue.reset();
            else
                m_composingValue = m_value;
            return;
        }
    }
    if (!selection.collapsed()) {
        // Inserting an empty text removes the selection.
        insert(QString());
        return;
    }
    const int caret = selection.start;
    if (caret == 0)
        return;
    const QList<int>& list = boundaries();
    // Finds the start of the cluster that ends at the caret. The caret is above 0 here, so an
    // earlier boundary exists.
    const int start = *(std::lower_bound(list.cbegin(), list.cend(), caret) - 1);
    const QString cluster = text.mid(start, caret - start);
    // An "e" with a combining accent loses just the accent. A joined emoji has parts that are no
    // letters, marks or digits, so it goes as a whole.
    if (codePoints(cluster) > 1 && isScriptCluster(cluster)) {
        // A conjunct loses only its last code point.
        const bool pair = caret >= 2 && text[caret - 1].isLowSurrogate() && text[caret - 2].isHighSurrogate();
        replace(caret - (pair ? 2 : 1), caret, QString());
        return;
    }
    replace(start, caret, QString());
}

void SecureKeyboardController::action()
{
    if (!m_client)
        return;
    // Only a multiline field gets a line break. Elsewhere even a newline action is passed to the
    // client to perform.
    if (m_configuration.inputAction == InputAction::newline && m_configuration.inputType == InputType::multiline) {
        insert(QStringLiteral("\n"));
        return;
    }
    m_client->performAction(m_configuration.inputAction);
}

void SecureKeyboardController::replaceWord(SecureKeyboardTextRange word, const QString& replacement, bool spaceAfter)
{
    const QString& text = m_value.text;
    // The range comes from the caller and may no longer fit the text; such a request is ignored.
    if (word.start < 0 || word.end < word.start || word.end > text.size())
        return;
    const int length = int(replacement.size());
    QString updated = text;
    if (spaceAfter) {
        // A space that already follows is reused, and the caret steps over it either way: "teh
        // cat" becomes "the cat" with the caret at 4.
        const bool spaceFollows = word.end < text.size() && text[word.end] == u' ';
        updated.replace(word.start, word.end - word.start, spaceFollows ? replacement : replacement + QLatin1Char(' '));
        apply(SecureKeyboardEditingValue::withCaret(std::move(updated), word.start + length + 1));
        return;
    }
    // The caret shifts by the change in length: behind "teh" at 3, the replacement "them" moves it
    // to 4. The clamp covers a caret that stood before or inside the word.
    const int caret = range().start + length - (word.end - word.start);
    updated.replace(word.start, word.end - word.start, replacement);
    const int clamped = std::clamp(caret, 0, int(updated.size()));
    apply(SecureKeyboardEditingValue::withCaret(std::move(updated), clamped));
}

SecureKeyboardTextRange SecureKeyboardController::insertSwipedWord(const QString& word)
{
    if (!m_client)
        return {-1, -1};
    const Selection selection = range();
    const QString lead = wantsSpaceBeforeSwipe(m_value.text.left(selection.start)) ? QStringLiteral(" ") : QString();
    replace(selection.start, selection.end, lead + word + QLatin1Char(' '));
    const int start = selection.start + int(lead.size());
    // The range leaves out both added spaces: swiping "hi" after "say" gives "say hi " and records
    // 4 to 6.
    m_swipedWord = SecureKeyboardTextRange{start, start + int(word.size())};
    return *m_swipedWord;
}

void SecureKeyboardController::setSwipedWord(SecureKeyboardTextRange range)
{
    // An invalid range, such as the -1, -1 that insertSwipedWord gives without a client, clears
    // the memory.
    if (range.start >= 0 && range.end >= range.start)
        m_swipedWord = range;
    else
        m_swipedWord.reset();
}

// ---- Caret movement ----

void SecureKeyboardController::moveCaret(int steps)
{
    const Selection selection = range();
    int caret = 0;
    if (selection.collapsed()) {
        const QList<int>& list = boundaries();
        const int index = int(std::lower_bound(list.cbegin(), list.cend(), selection.start) - list.cbegin());
        // Steps count clusters, not code units, and stop at either end of the text.
        caret = list[std::clamp(index + steps, 0, int(list.size()) - 1)];
    } else {
        // A selection first collapses to its edge in the direction of the move, without a further
        // step.
        caret = steps < 0 ? selection.start : selection.end;
    }
    apply(SecureKeyboardEditingValue::withCaret(m_value.text, caret));
}

void SecureKeyboardController::moveCaretVisually(int steps)
{
    // Steps count to the right on screen. In right-to-left text the right lies towards the start,
    // so the sign turns.
    moveCaret(rightToLeftAtCaret(range().end) ? -steps : steps);
}

bool SecureKeyboardController::rightToLeftAtCaret(int caret) const
{
    const QString& text = m_value.text;
    // Spaces, digits and punctuation decide nothing, so the search goes on past them to the
    // nearest character that does.
    const auto decide = [](QChar c) -> std::optional<bool> {
        if (rightToLeftUnit(c))
            return true;
        if (c.isLetter())
            return false;
        return std::nullopt;
    };
    std::optional<bool> backward;
    for (int i = caret - 1; i >= 0 && !backward; --i)
        backward = decide(text[i]);
    std::optional<bool> forward;
    for (int i = caret; i < text.size() && !forward; ++i)
        forward = decide(text[i]);
    // Matching neighbours decide, or the only one found. Between scripts of opposite direction, or
    // with no letters at all, the editor's own direction is used.
    if (backward && (!forward || *forward == *backward))
        return *backward;
    if (!backward && forward)
        return *forward;
    return m_client && m_client->isEditor() && m_client->textRightToLeft();
}

void SecureKeyboardController::moveCaretLine(int lines)
{
    if (!m_client || !m_client->isEditor() || m_client->maxLines() == 1)
        return;
    const Selection selection = range();
    const int from = lines < 0 ? selection.start : selection.end;
    const QRectF caret = m_client->caretRect(from);
    // The remembered column wins over the caret's own, so passing through a short line does not
    // shift the caret for the longer lines after it.
    const qreal x = m_preferredCaretX.value_or(caret.center().x());
    const qreal y = caret.center().y() + lines * m_client->preferredLineHeight();
    // The point may lie above or below the text; snap keeps whatever position comes back inside it
    // and on a cluster boundary.
    const int position = snap(m_client->positionForPoint(QPointF(x, y)));
    apply(SecureKeyboardEditingValue::withCaret(m_value.text, position));
    // A run of vertical moves keeps its column; any other edit forgets it.
    m_preferredCaretX = x;
}

void SecureKeyboardController::revealCaret()
{
    if (!m_client || !m_client->isEditor())
        return;
    const int position = m_value.selectionValid() ? m_value.selectionExtent : int(m_value.text.size());
    m_client->bringIntoView(position);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    // The caret's rectangle is asked for after bringIntoView, which may have moved it. It gets a
    // margin of 20 on each side.
    m_client->showOnScreen(m_client->caretRect(position).adjusted(-20, -20, 20, 20), std::chrono::milliseconds(100),
                           curve);
}

// ---- Questions of the view ----

bool SecureKeyboardController::autoShift() const
{
    const QString before = m_value.text.left(range().start);
    switch (m_configuration.textCapitalization) {
    case Capitalization::words:
        return before.isEmpty() || before.back().isSpace();
    case Capitalization::sentences: {
        qsizetype end = before.size();
        while (end > 0 && before[end - 1].isSpace())
            --end;
        // Checked after skipping trailing white space, so text of spaces alone counts as a start.
        // A new line starts a sentence whatever ended the one before.
        if (end == 0 || before.endsWith(QLatin1Char('\n')))
            return true;
        const QChar last = before[end - 1];
        // White space must follow the mark: "Hi. " gives a capital, while "3." does not, as a
        // decimal may be going on.
        return end < before.size() && (last == u'.' || last == u'!' || last == u'?');
    }
    case Capitalization::characters:
        return true;
    case Capitalization::none:
        break;
    }
    return false;
}

bool SecureKeyboardController::textAssistAllowed() const
{
    // In these types an automatic full stop would spoil the entry. Hidden text in the other types
    // is refused through obscureText.
    switch (m_configuration.inputType) {
    case InputType::number:
    case InputType::phone:
    case InputType::emailAddress:
    case InputType::visiblePassword:
        return false;
    default:
        return !m_configuration.obscureText;
    }
}

// ---- Languages and screens ----

void SecureKeyboardController::setLanguages(std::optional<QString> selected, QStringList allowed)
{
    m_selected = std::move(selected);
    m_allowed = std::move(allowed);
    // This signal goes out at once, even during a build; only the general notification can be held
    // back.
    emit languagesChanged();
    notify();
}

void SecureKeyboardController::follow(Preferences& preferences)
{
    // A unique connection makes a repeated call harmless: the languages are not set twice for one
    // change.
    connect(&preferences, &Preferences::secureKeyboardLanguagesChanged, this, &SecureKeyboardController::setLanguages,
            Qt::UniqueConnection);
}

void SecureKeyboardController::resetForOnboarding()
{
    // With no selected language, languageFor falls back to the language of the application.
    setLanguages(std::nullopt, {});
}

QString SecureKeyboardController::languageFor(const QString& appLanguage)
{
    const auto& selected = instance().m_selected;
    return SecureKeyboardLayout::resolve(selected ? *selected : appLanguage);
}

QStringList SecureKeyboardController::languagesFor(const QString& appLanguage)
{
    // The current language always comes first. Codes that resolve to the same layout appear once.
    QStringList codes{languageFor(appLanguage)};
    for (const QString& code : instance().m_allowed) {
        const QString resolved = SecureKeyboardLayout::resolve(code);
        if (!codes.contains(resolved))
            codes.append(resolved);
    }
    return codes;
}

void SecureKeyboardController::setOnboardingScreen(QObject* screen, bool registered)
{
    if (!screen)
        return;
    // Only a real change of the set goes on, so registering a screen twice stays silent.
    const bool changedSet = registered ? !m_onboardingScreens.contains(screen) : m_onboardingScreens.contains(screen);
    if (!changedSet)
        return;
    if (registered)
        m_onboardingScreens.insert(screen);
    else
        m_onboardingScreens.remove(screen);
    // Screens register while they are being built.
    const BuildScope building;
    // The scope above is still alive here, so the signal is queued even when no other build is
    // running.
    notify();
}

} // namespace mervanta

#include "moc_secure_keyboard_controller.cpp"

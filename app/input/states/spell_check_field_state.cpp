/*
 * Keeps an inner spell-check controller in step with the owner's controller and routes the field's
 * edits and corrections through it. An edit passes the replacement table and then the owner's
 * formatters before the inner controller stores it; its change signal then carries the value to
 * the owner. Changes by the owner come back the same way, and comparing values before each copy
 * stops the two from signalling each other forever. For the context menu, correctionsAt supplies
 * the range that chooseCorrection later replaces.
 */
#include "app/input/states/spell_check_field_state.h"

#include "app/input/engine/text_replacement.h"
#include "app/input/states/text_replacement_session.h"

#include <QVariantMap>

namespace mervanta {

namespace {

bool isAsciiWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

SpellCheckFieldState::SpellCheckFieldState(QObject* parent)
    : SpellCheckFieldState(std::make_unique<SpellChecker>(), parent)
{
}

SpellCheckFieldState::SpellCheckFieldState(std::unique_ptr<SpellChecker> checker, QObject* parent)
    : QObject(parent)
    , m_inner(new SpellCheckController(std::move(checker), true, this))
{
    connect(m_inner, &TextEditingController::valueChanged, this, &SpellCheckFieldState::innerChanged);
    connect(m_inner, &SpellCheckController::spellcheckChanged, this, &SpellCheckFieldState::spellcheckChanged);
}

std::optional<TextRange> SpellCheckFieldState::wordAt(const QString& text, int offset)
{
    if (offset < 0 || offset > text.size() || text.isEmpty())
        return std::nullopt;
    int position = offset;
    // An offset lies between characters, so one just after a word points at the space or past the
    // end. In "teh cat" offset 3 is the space, and stepping back to 2 finds "teh".
    if (position == text.size() || !isAsciiWordLetter(text.at(position)))
        --position;
    while (position >= 0 && !isAsciiWordLetter(text.at(position)))
        --position;
    if (position < 0)
        return std::nullopt;
    return SpellChecker::wordAround(text, position);
}

void SpellCheckFieldState::setController(TextEditingController* controller)
{
    // The field keeps the controller it was created with.
    if (m_ownerTaken || !controller)
        return;
    // Stays set even if the owner is destroyed and `m_owner` turns null, so no second controller
    // is ever taken.
    m_ownerTaken = true;
    m_owner = controller;
    // The owner's value wins at the start. `m_owner` is already set, so innerChanged finds both
    // values equal and writes nothing back.
    m_inner->setValue(controller->value());
    connect(controller, &TextEditingController::valueChanged, this, &SpellCheckFieldState::ownerChanged);
    emit controllerChanged();
}

void SpellCheckFieldState::setSpellcheck(bool on)
{
    m_inner->setSpellcheck(on);
}

void SpellCheckFieldState::setInputFormatters(const QList<InputFormatterObject*>& formatters)
{
    if (formatters == m_formatters)
        return;
    m_formatters = formatters;
    emit inputFormattersChanged();
}

QQmlListProperty<InputFormatterObject> SpellCheckFieldState::inputFormatterList()
{
    // QML edits the list in place; the formatters are read at each edit.
    return QQmlListProperty<InputFormatterObject>(this, &m_formatters);
}

void SpellCheckFieldState::ownerChanged()
{
    if (m_owner && m_owner->value() != m_inner->value())
        m_inner->setValue(m_owner->value());
}

void SpellCheckFieldState::innerChanged()
{
    if (m_owner && m_owner->value() != m_inner->value())
        m_owner->setValue(m_inner->value());
}

void SpellCheckFieldState::edited(const QString& text, int selectionBase, int selectionExtent)
{
    const TextEditingValue before = m_inner->value();
    TextEditingValue value{text, selectionBase, selectionExtent, -1, -1};
    if (value == before)
        return;
    // A mere move of the selection skips the formatters.
    if (text != before.text) {
        value = m_replacement.formatEditUpdate(before, value);
        // Each formatter receives the result of the one before it, but all of them judge it
        // against the same value from before the edit.
        for (const InputFormatterObject* formatter : std::as_const(m_formatters)) {
            if (formatter)
                value = formatter->formatter().formatEditUpdate(before, value);
        }
    }
    m_inner->setValue(value);
}

QVariant SpellCheckFieldState::correctionsAt(int offset)
{
    if (!m_inner->spellcheck())
        return {};
    const QString text = m_inner->text();
    const std::optional<TextRange> range = wordAt(text, offset);
    if (!range)
        return {};
    const QString word = text.mid(range->start, range->end - range->start);
    const QStringList suggestions = m_inner->getSuggestionsForWord(word);
    if (suggestions.isEmpty())
        return {};
    return QVariantMap{{QStringLiteral("start"), int(range->start)},
                       {QStringLiteral("end"), int(range->end)},
                       {QStringLiteral("word"), word},
                       {QStringLiteral("suggestions"), suggestions}};
}

void SpellCheckFieldState::chooseCorrection(int start, int end, const QString& suggestion)
{
    QString text = m_inner->text();
    // The range was found earlier, and the text may have become shorter since.
    if (start < 0 || end < start || end > text.size())
        return;
    // Must come before the replacement, as it reads the old word from `text`.
    TextReplacementSession::record(text.mid(start, end - start), suggestion);
    text.replace(start, end - start, suggestion);
    m_inner->setValue(TextEditingValue::withCaret(text, start + int(suggestion.size())));
}

void SpellCheckFieldState::addToDictionary(const QString& word)
{
    m_inner->learnWord(word);
}

} // namespace mervanta

#include "moc_spell_check_field_state.cpp"

/*
 * Holds the two texts of one dialog session and decides whether the pair may be confirmed. A
 * session starts with reset or edit, the setters then follow the typing, and result hands over the
 * pair only while valid holds. The fields keep the text as typed and trimming happens at each
 * check, so a space after a word does not reject it.
 */
#include "app/settings/states/auto_correct_dialog_state.h"

#include <QVariantMap>

namespace mervanta {

AutoCorrectDialogState::AutoCorrectDialogState(QObject* parent)
    : QObject(parent)
{
}

bool AutoCorrectDialogState::isReplaceableWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    // Compares code units with the ASCII ranges, so "abc1" passes while "don't", "two words" and
    // "é" do not.
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

void AutoCorrectDialogState::setOriginal(const QString& text)
{
    if (text == m_original)
        return;
    m_original = text;
    emit changed();
}

void AutoCorrectDialogState::setReplacement(const QString& text)
{
    if (text == m_replacement)
        return;
    m_replacement = text;
    emit changed();
}

bool AutoCorrectDialogState::originalRejected() const
{
    const QString word = m_original.trimmed();
    // An empty field is not reported as rejected, though valid still refuses it.
    return !word.isEmpty() && !isReplaceableWord(word);
}

bool AutoCorrectDialogState::valid() const
{
    const QString word = m_original.trimmed();
    const QString replacement = m_replacement.trimmed();
    if (!isReplaceableWord(word) || replacement.isEmpty() || word == replacement)
        return false;
    // When editing "omw" / "on my way", the unchanged pair is refused; changing either half is
    // enough.
    return !m_editing || word != m_initialKey || replacement != m_initialReplacement;
}

void AutoCorrectDialogState::reset()
{
    m_editing = false;
    m_initialKey.clear();
    m_initialReplacement.clear();
    m_original.clear();
    m_replacement.clear();
    emit changed();
}

void AutoCorrectDialogState::edit(const QString& key, const QString& replacement)
{
    m_editing = true;
    m_initialKey = key;
    m_initialReplacement = replacement;
    m_original = key;
    m_replacement = replacement;
    emit changed();
}

QVariant AutoCorrectDialogState::result() const
{
    if (!valid())
        return {};
    return QVariantMap{{QStringLiteral("original"), m_original.trimmed()},
                       {QStringLiteral("replacement"), m_replacement.trimmed()}};
}

} // namespace mervanta

#include "moc_auto_correct_dialog_state.cpp"

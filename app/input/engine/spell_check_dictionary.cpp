#include "app/input/engine/spell_check_dictionary.h"

namespace mervanta {

quint32 SpellCheckDictionary::letterMask(const QString& word)
{
    quint32 mask = 0;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            mask |= 1u << (u - u'a');
    }
    return mask;
}

bool SpellCheckDictionary::add(const QString& word)
{
    if (word.isEmpty())
        return false;
    // One look-up: the slot is new exactly when the table grew.
    const qsizetype before = m_index.size();
    qsizetype& slot = m_index[word];
    if (m_index.size() == before)
        return false;
    slot = m_words.size();
    m_words.append(word);
    m_masks.push_back(letterMask(word));
    return true;
}

void SpellCheckDictionary::reserve(qsizetype count)
{
    m_words.reserve(count);
    m_index.reserve(count);
    m_masks.reserve(std::size_t(count));
}

} // namespace mervanta

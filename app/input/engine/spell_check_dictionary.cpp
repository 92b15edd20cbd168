/*
 * Stores words in one text buffer, with parallel arrays for their ends and letter masks, and a
 * hash table that holds word numbers instead of words. add appends to the arrays before it fills a
 * slot, and find follows the same probe path, comparing with the stored text. No word is ever
 * removed, so a free slot proves a word absent.
 */
#include "app/input/engine/spell_check_dictionary.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace mervanta {

quint32 SpellCheckDictionary::letterMask(QStringView word)
{
    quint32 mask = 0;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            mask |= 1u << (u - u'a');
    }
    return mask;
}

QStringView SpellCheckDictionary::wordAt(qsizetype index) const
{
    const std::size_t i = std::size_t(index);
    // A word starts where the previous one ends: after "cat" and "horse" the ends are 3 and 8, so
    // index 1 covers 3 to 8.
    const quint32 start = i == 0 ? 0 : m_ends[i - 1];
    return QStringView(m_text.data() + start, qsizetype(m_ends[i] - start));
}

QStringList SpellCheckDictionary::words() const
{
    QStringList all;
    all.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        all.append(wordAt(i).toString());
    return all;
}

qsizetype SpellCheckDictionary::find(QStringView word) const
{
    if (m_slots.empty())
        return -1;
    const std::size_t last = m_slots.size() - 1;
    // The mask replaces a modulo because the slot count is a power of two. The loop ends because
    // at least half the slots stay free.
    for (std::size_t slot = qHash(word) & last;; slot = (slot + 1) & last) {
        const quint32 entry = m_slots[slot];
        if (entry == 0)
            return -1;
        if (wordAt(entry - 1) == word)
            return entry - 1;
    }
}

bool SpellCheckDictionary::add(QStringView word)
{
    if (word.isEmpty() || contains(word))
        return false;
    // Grows before the word is appended, since rehash places every word in m_ends and would
    // otherwise enter this one twice. With 16 slots, the ninth word makes 32.
    if ((m_ends.size() + 1) * 2 > m_slots.size())
        rehash(m_ends.size() + 1);
    m_text.insert(m_text.end(), word.utf16(), word.utf16() + word.size());
    m_ends.push_back(quint32(m_text.size()));
    m_masks.push_back(letterMask(word));
    const std::size_t last = m_slots.size() - 1;
    std::size_t slot = qHash(word) & last;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & last;
    m_slots[slot] = quint32(m_ends.size());
    return true;
}

void SpellCheckDictionary::rehash(std::size_t words)
{
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(words * 2, 16));
    if (wanted <= m_slots.size())
        return;
    m_slots.assign(wanted, 0);
    const std::size_t last = wanted - 1;
    for (std::size_t i = 0; i < m_ends.size(); ++i) {
        std::size_t slot = qHash(wordAt(qsizetype(i))) & last;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & last;
        m_slots[slot] = quint32(i + 1);
    }
}

void SpellCheckDictionary::reserve(qsizetype count, qsizetype characters)
{
    m_ends.reserve(std::size_t(count));
    m_masks.reserve(std::size_t(count));
    m_text.reserve(std::size_t(characters));
    rehash(std::size_t(count));
}

// m_slots keeps its size, as its free slots are what end a probe.
void SpellCheckDictionary::squeeze()
{
    m_text.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_masks.shrink_to_fit();
}

} // namespace mervanta

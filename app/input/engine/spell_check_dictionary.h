#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace mervanta {

// One language's word list for the spell checker: distinct words in the
// order they were added (a word's position is its index), with a look-up by
// word and the set of letters a to z of each word, so that ranking
// corrections can skip words cheaply before measuring their distance.
//
// The list is held for the life of the process once read (about a hundred
// thousand words), so it is kept compact: the words back to back in one
// buffer, where each ends, and an open-addressed table of indexes for the
// look-up, about a third of what a string per word and a hash of strings
// take.
class SpellCheckDictionary {
public:
    // Bit k is set when the k-th letter a to z occurs in `word`; other code
    // units set no bit.
    static quint32 letterMask(QStringView word);

    // Appends `word` unchanged when it is not in the list yet; an empty word
    // is kept out. Returns whether it was added.
    bool add(QStringView word);
    bool contains(QStringView word) const { return find(word) >= 0; }

    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // The word at `index`; valid until the next add.
    QStringView wordAt(qsizetype index) const;
    quint32 maskAt(qsizetype index) const { return m_masks[std::size_t(index)]; }
    // Every word, in order (a copy).
    QStringList words() const;

    // Room for `count` words of `characters` code units in all.
    void reserve(qsizetype count, qsizetype characters = 0);
    // Gives back the room reserved and not used.
    void squeeze();

private:
    // The index of `word`, or -1.
    qsizetype find(QStringView word) const;
    // Makes the table at least twice the words' number, a power of two.
    void rehash(std::size_t words);

    // The words back to back, and where each ends in it.
    std::vector<char16_t> m_text;
    std::vector<quint32> m_ends;
    std::vector<quint32> m_masks;
    // Index + 1 of a word per slot, 0 where free; probed linearly from the
    // word's hash.
    std::vector<quint32> m_slots;
};

} // namespace mervanta

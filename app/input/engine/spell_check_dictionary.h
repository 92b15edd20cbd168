#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace mervanta {

// One language's word list for the spell checker: distinct words in the
// order they were added (a word's position is its index), with a look-up by
// word and the set of letters a to z of each word, so that ranking
// corrections can skip words cheaply before measuring their distance.
class SpellCheckDictionary {
public:
    // Bit k is set when the k-th letter a to z occurs in `word`; other code
    // units set no bit.
    static quint32 letterMask(const QString& word);

    // Appends `word` unchanged when it is not in the list yet; an empty word
    // is kept out. Returns whether it was added.
    bool add(const QString& word);
    bool contains(const QString& word) const { return m_index.contains(word); }

    qsizetype size() const { return m_words.size(); }
    bool isEmpty() const { return m_words.isEmpty(); }
    const QStringList& words() const { return m_words; }
    const QString& wordAt(qsizetype index) const { return m_words.at(index); }
    quint32 maskAt(qsizetype index) const { return m_masks[std::size_t(index)]; }

    void reserve(qsizetype count);

private:
    QStringList m_words;
    QHash<QString, qsizetype> m_index;
    std::vector<quint32> m_masks;
};

} // namespace mervanta

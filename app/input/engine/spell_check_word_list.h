#pragma once

#include "app/input/engine/spell_check_dictionary.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QStringList>

#include <functional>
#include <memory>

namespace mervanta {

// The word lists the spell checkers look words up in. Only English is ever
// registered. Every checker of the application shares the one instance();
// tests make their own.
//
// The English list is registered once, from a plain text file with one word
// per line: each line is trimmed and lower-cased, empty lines are skipped and
// the first occurrence of a word fixes its place. Until then every checker
// finds no dictionary. Words the user adds are appended in memory only.
class SpellCheckWordList : public QObject {
    Q_OBJECT

public:
    SpellCheckWordList();
    ~SpellCheckWordList() override;

    static SpellCheckWordList& instance();
    // Debian's American English word list (package wamerican).
    static QString defaultEnglishPath();

    // Registers the English list read from `path` unless one is registered
    // already. Returns whether an English list is registered afterwards; an
    // unreadable file registers nothing.
    bool registerEnglish(const QString& path = defaultEnglishPath());
    // Registers `lines` as the English list (same rules as a file) unless
    // one is registered already.
    bool registerEnglishWords(const QStringList& lines);
    // Registers the English list read from `path` only once a checker asks
    // for it (requestEnglish), so that a process that never shows a checked
    // text field never holds the list; `failed` runs when reading it fails.
    void deferEnglish(const QString& path, std::function<void()> failed = {});
    // Reads the deferred English list in a worker thread, once, and
    // registers it on a later turn of the event loop; nothing when none is
    // deferred or one is registered already.
    void requestEnglish();
    // Whether an English list is registered, or deferred or being read for
    // the checkers that ask.
    bool englishArranged() const { return m_english || !m_deferredPath.isEmpty() || m_requested; }
    // Drops the English list, so that a later registration takes effect.
    void unregisterEnglish();

    // The English dictionary; null before registration.
    const SpellCheckDictionary* english() const { return m_english.get(); }

    // True when `word` is empty after trimming white space, or when its
    // trimmed lower-case form is in the English dictionary.
    bool isWordValid(const QString& word) const;
    // Appends `word` unchanged to the English dictionary when it is not in
    // it; nothing when no English dictionary is registered.
    void learnWord(const QString& word);

signals:
    // The English dictionary was registered, dropped or grew by a word.
    void englishChanged();

private:
    void install(std::unique_ptr<SpellCheckDictionary> dictionary);

    std::unique_ptr<SpellCheckDictionary> m_english;
    QString m_deferredPath;
    std::function<void()> m_deferredFailed;
    bool m_requested = false;
    // Where a requested list is read: one worker, waited for on destruction.
    QThreadPool m_reader;
};

} // namespace mervanta

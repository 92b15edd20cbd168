#pragma once

#include <QString>

#include <optional>

namespace mervanta {

class Preferences;

// The replacement table of the user's preferences while typing: recording a
// correction the user chose and looking up a typed word. The preferences
// (`Preferences`) are those of the application's session service unless an
// operation is given other preferences.
class TextReplacementSession {
public:
    // Records a correction the user chose, typed word → chosen word, as a
    // pair that must differ in more than letter case. Nothing happens while
    // spell checking is off, for a pair that is not stored, or when the
    // table holds the same value already; otherwise the entry moves to the
    // end and the table is saved (in the background).
    static void record(const QString& typed, const QString& chosen);
    static void record(Preferences& preferences, const QString& typed, const QString& chosen);
    // The replacement of a typed word from the preferences' table (see
    // TextReplacement::replacementIn); none while spell checking is off.
    static std::optional<QString> replacementFor(const QString& word);
    static std::optional<QString> replacementFor(const Preferences& preferences, const QString& word);
};

} // namespace mervanta

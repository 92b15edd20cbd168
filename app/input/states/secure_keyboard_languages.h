#pragma once

#include <QString>
#include <QStringList>

namespace mervanta {

class AppLocalizations;

// The keyboard languages as the user sees them: only codes that name a
// user-interface language, each once, ordered by their names in the current
// user-interface language.
class SecureKeyboardLanguages {
public:
    // The catalogue's name of the language `code` names; the system-language
    // label for a code that names none.
    static QString name(const QString& code, const AppLocalizations& localizations);
    // The codes that name a language, first occurrences only, sorted by
    // their names in UTF-16 code-unit order (no locale collation).
    static QStringList sorted(const QStringList& codes, const AppLocalizations& localizations);
    // sorted() over every code that has a keyboard layout.
    static QStringList all(const AppLocalizations& localizations);
};

} // namespace mervanta

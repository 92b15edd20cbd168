/*
 * Turns keyboard language codes into catalogue names and name-ordered code lists; all() feeds the
 * layout engine's codes through sorted(), which takes each sort key from name().
 */
#include "app/input/states/secure_keyboard_languages.h"

#include "app/core/app_language_preference.h"
#include "app/core/preference_labels.h"
#include "app/input/engine/secure_keyboard_layout.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace mervanta {

QString SecureKeyboardLanguages::name(const QString& code, const AppLocalizations& localizations)
{
    return PreferenceLabels::of(localizations, AppLanguagePreferenceExtension::fromString(code));
}

QStringList SecureKeyboardLanguages::sorted(const QStringList& codes, const AppLocalizations& localizations)
{
    // Pairing each code with its name looks the name up once per code instead of at every
    // comparison of the sort.
    QList<std::pair<QString, QString>> named;  // name, code
    QSet<QString> seen;
    for (const QString& code : codes) {
        // Duplicates are judged by the code's exact text, so "zh" and "zh_CN" both stay, while a
        // second "zh" is dropped.
        if (AppLanguagePreferenceExtension::fromString(code) == AppLanguagePreference::system || seen.contains(code))
            continue;
        seen.insert(code);
        named.append({name(code, localizations), code});
    }
    // Codes with the same name ("zh" and "zh_CN") keep their given order.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    result.reserve(named.size());
    for (const auto& entry : std::as_const(named))
        result.append(entry.second);
    return result;
}

QStringList SecureKeyboardLanguages::all(const AppLocalizations& localizations)
{
    return sorted(SecureKeyboardLayout::languages(), localizations);
}

} // namespace mervanta

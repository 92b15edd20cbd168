/*
 * Converts the language preference between its enum value, locale name, label key and the code
 * kept in a small text file. One table serves both directions, and whatever cannot be read or
 * recognised ends as `system`. Writing goes through fileCode() and reading back through
 * fromString().
 */
#include "app/core/app_language_preference.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <utility>

namespace mervanta {

namespace {

using P = AppLanguagePreference;

// Locale of every preference but `system`, in declaration order.
constexpr std::array<std::pair<P, const char*>, 32> kLocales{{
    {P::arabic, "ar"}, {P::bengali, "bn"}, {P::german, "de"}, {P::french, "fr"}, {P::spanish, "es"},
    {P::portuguese, "pt"}, {P::english, "en"}, {P::czech, "cs"}, {P::danish, "da"}, {P::farsi, "fa"},
    {P::greek, "el"}, {P::finnish, "fi"}, {P::hindi, "hi"}, {P::hungarian, "hu"}, {P::indonesian, "id"},
    {P::italian, "it"}, {P::japanese, "ja"}, {P::korean, "ko"}, {P::malay, "ms"}, {P::dutch, "nl"},
    {P::norwegian, "no"}, {P::polish, "pl"}, {P::romanian, "ro"}, {P::russian, "ru"}, {P::swedish, "sv"},
    {P::thai, "th"}, {P::turkish, "tr"}, {P::ukrainian, "uk"}, {P::urdu, "ur"}, {P::chinese, "zh_CN"},
    {P::chineseSimplified, "zh_CN"}, {P::chineseTraditional, "zh_TW"},
}};

} // namespace

AppLanguagePreference AppLanguagePreferenceExtension::fromString(const QString& code)
{
    // Two preferences share "zh_CN", so the code cannot tell them apart: chineseSimplified is
    // written as "zh_CN" and read back as chinese.
    if (code == QLatin1String("zh") || code == QLatin1String("zh_CN"))
        return P::chinese;
    if (code == QLatin1String("zh_TW"))
        return P::chineseTraditional;
    for (const auto& [preference, name] : kLocales) {
        if (preference != P::chinese && preference != P::chineseSimplified && code == QLatin1String(name))
            return preference;
    }
    // Reached by "system", which is not in the table, and by unknown codes. The match is
    // case-sensitive, so "DE" ends here too.
    return P::system;
}

QString AppLanguagePreferenceExtension::localeName(AppLanguagePreference preference)
{
    for (const auto& [candidate, name] : kLocales) {
        if (candidate == preference)
            return QString::fromLatin1(name);
    }
    // An empty name is the answer for `system`, which is why fileCode() handles that value itself.
    return {};
}

QString AppLanguagePreferenceExtension::fileCode(AppLanguagePreference preference)
{
    if (preference == P::system)
        return QStringLiteral("system");
    return localeName(preference);
}

const char* AppLanguagePreferenceExtension::labelKey(AppLanguagePreference preference)
{
    // The keys are the value names, in declaration order.
    static constexpr std::array<const char*, 33> keys{
        "", "arabic", "bengali", "german", "french", "spanish", "portuguese", "english", "czech", "danish", "farsi",
        "greek", "finnish", "hindi", "hungarian", "indonesian", "italian", "japanese", "korean", "malay", "dutch",
        "norwegian", "polish", "romanian", "russian", "swedish", "thai", "turkish", "ukrainian", "urdu", "chinese",
        "chineseSimplified", "chineseTraditional"};
    // The enum value is the index, so 7 gives "english". A new language needs its key at the same
    // position here, and at() throws for a value past the end.
    return keys.at(std::size_t(preference));
}

AppLanguagePreference AppLanguagePreferenceExtension::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return P::system;
    // Trimming lets a file holding "de" and a line break still give german.
    return fromString(QString::fromUtf8(file.readAll()).trimmed());
}

void AppLanguagePreferenceExtension::writeFile(const QString& path, AppLanguagePreference preference)
{
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a failed
    // write leaves the earlier choice intact. The caller is not told of a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(fileCode(preference).toUtf8());
    file.commit();
}

} // namespace mervanta

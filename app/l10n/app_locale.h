#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

class QLocale;

namespace mervanta {

// A locale as the catalogue compares it: language, optional script and country
// subtags, kept in canonical form. A language subtag that the IANA language
// subtag registry marks deprecated is replaced by its preferred value ("in"
// becomes "id", "drw" becomes "prs"), and a deprecated region subtag likewise
// ("BU" becomes "MM"); every other code is kept as given ("nb" stays "nb").
class AppLocale
{
public:
    AppLocale() = default;
    explicit AppLocale(const QString &languageCode, const QString &countryCode = QString());
    static AppLocale fromSubtags(const QString &languageCode, const QString &scriptCode, const QString &countryCode);
    // Reads "ll", "ll_CC", "ll-Ssss-CC", "ll_CC.UTF-8@euro" and the like.
    static AppLocale fromName(QStringView name);
    static AppLocale fromQLocale(const QLocale &locale);
    // The platform's current locale.
    static AppLocale system();

    const QString &languageCode() const { return m_language; }
    const QString &scriptCode() const { return m_script; }
    const QString &countryCode() const { return m_country; }

    // The text form: subtags joined by "_" ("zh_CN", "pt", "zh_Hant_TW").
    QString toString() const;

    bool operator==(const AppLocale &other) const = default;

    static QString canonicalLanguageCode(const QString &code);
    static QString canonicalCountryCode(const QString &code);

    // The canonical form of a locale name used as a catalogue's `localeName`:
    // a name of at most four characters stays as it is; a longer one is cut at
    // the separator ("-" or "_") in third or fourth place, the part after it is
    // upper-cased when it is shorter than four characters, and the parts are
    // joined with "_". Names without such a separator stay as they are.
    static QString canonicalizedName(const QString &name);

    // The deprecated subtags and their preferred values.
    static const QHash<QString, QString> &deprecatedLanguageSubtags();
    static const QHash<QString, QString> &deprecatedRegionSubtags();

private:
    QString m_language;
    QString m_script;
    QString m_country;
};

} // namespace mervanta

// Locale canonicalisation, the choice of language class, the delegate and the
// resolution of a platform locale against the supported list.

#include <QtTest>

#include <typeinfo>

#include "app/l10n/app_locale.h"
#include "app_localizations.h"
#include "app/l10n/app_localizations_delegate.h"
#include "app_localizations_en.h"
#include "app_localizations_id.h"
#include "app_localizations_no.h"
#include "app_localizations_pt.h"
#include "app_localizations_ro.h"
#include "app_localizations_zh.h"
#include "app_localizations_zh_cn.h"
#include "app_localizations_zh_tw.h"
#include "app/l10n/locale_resolution.h"
#include "app/l10n/unsupported_locale_error.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

namespace {

// Pins down the path from a platform locale name, or a language and country pair, to the catalogue
// object that serves it. AppLocale replaces deprecated subtags first, then isSupported and
// lookupAppLocalizations judge the result, and LocaleResolution picks an entry of the supported
// list that the lookup accepts. Most checks are table-driven: a slot ending in _data fills rows,
// and the slot of the same name without the suffix runs once for each row. The tests share no
// mutable state, so a new row or slot does not disturb the others.
const QString kErrorOpening = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale");

// Gives a readable name for the dynamic type of a catalogue. The typeid comparison is exact, so an
// AppLocalizationsZhCn object is never reported as AppLocalizationsZh, whatever their inheritance,
// and the order of the checks does not matter.
QString className(const AppLocalizations &c)
{
    // Qualified names differ between compilers; compare with known classes.
    const std::type_info &t = typeid(c);
    if (t == typeid(AppLocalizationsZhCn))
        return QStringLiteral("AppLocalizationsZhCn");
    if (t == typeid(AppLocalizationsZhTw))
        return QStringLiteral("AppLocalizationsZhTw");
    if (t == typeid(AppLocalizationsZh))
        return QStringLiteral("AppLocalizationsZh");
    if (t == typeid(AppLocalizationsPt))
        return QStringLiteral("AppLocalizationsPt");
    if (t == typeid(AppLocalizationsEn))
        return QStringLiteral("AppLocalizationsEn");
    if (t == typeid(AppLocalizationsId))
        return QStringLiteral("AppLocalizationsId");
    if (t == typeid(AppLocalizationsRo))
        return QStringLiteral("AppLocalizationsRo");
    if (t == typeid(AppLocalizationsNo))
        return QStringLiteral("AppLocalizationsNo");
    // Two different classes missing from the list above both give this text, so equal results do
    // not prove equal types. A data row that expects a class by name needs that class listed here.
    return QStringLiteral("other");
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// _data slot is not a test itself; it is called just before its partner and has to keep the
// matching name.
class TestLocaleLookup : public QObject
{
    Q_OBJECT

private slots:
    void lookupChoosesClass_data();
    void lookupChoosesClass();
    void everySupportedLocaleFindsItsOwnClass();
    void unsupportedLocales_data();
    void unsupportedLocales();
    void deprecatedSubtags_data();
    void deprecatedSubtags();
    void deprecatedTablesAreTheRegistrySets();
    void canonicalizedName_data();
    void canonicalizedName();
    void localeFromName_data();
    void localeFromName();
    void loadIsCompleteAndEqualToLookup();
    void lookupMakesANewInstanceEachTime();
    void shouldReloadIsFalse();
    void supportedLocalesInOrder();
    void resolution_data();
    void resolution();
};

void TestLocaleLookup::lookupChoosesClass_data()
{
    // The column names and types have to agree with the QFETCH calls in the partner slot, and each
    // row streams its values in this order.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("expectedClass");
    QTest::addColumn<QString>("expectedLocaleName");

    QTest::newRow("zh CN") << "zh" << "CN" << "AppLocalizationsZhCn" << "zh_CN";
    QTest::newRow("zh TW") << "zh" << "TW" << "AppLocalizationsZhTw" << "zh_TW";
    // Hong Kong and Singapore have no class of their own, so they get plain Chinese, and
    // localeName then reports "zh" without the country that was asked for.
    QTest::newRow("zh HK") << "zh" << "HK" << "AppLocalizationsZh" << "zh";
    QTest::newRow("zh SG") << "zh" << "SG" << "AppLocalizationsZh" << "zh";
    QTest::newRow("zh") << "zh" << "" << "AppLocalizationsZh" << "zh";
    QTest::newRow("pt BR") << "pt" << "BR" << "AppLocalizationsPt" << "pt";
    QTest::newRow("en US") << "en" << "US" << "AppLocalizationsEn" << "en";
    QTest::newRow("en GB") << "en" << "GB" << "AppLocalizationsEn" << "en";
    // The deprecated code is replaced before the class is chosen: "in" becomes "id", which selects
    // the Indonesian class, and the catalogue reports the new code.
    QTest::newRow("in (Indonesian)") << "in" << "" << "AppLocalizationsId" << "id";
    QTest::newRow("mo (Romanian)") << "mo" << "" << "AppLocalizationsRo" << "ro";
    // "no" is a supported code in its own right. Its counterpart "nb" is expected to be rejected
    // in unsupportedLocales_data, so the two must not be folded together.
    QTest::newRow("no stays no") << "no" << "NO" << "AppLocalizationsNo" << "no";
    // The country is canonicalised before the regional check: nothing maps to CN or TW.
    QTest::newRow("zh with a deprecated region") << "zh" << "ZR" << "AppLocalizationsZh" << "zh";
    // CN counts as a region only together with zh; here it must not lead to a Chinese class.
    QTest::newRow("country CN for another language") << "en" << "CN" << "AppLocalizationsEn" << "en";
}

void TestLocaleLookup::lookupChoosesClass()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, expectedClass);
    QFETCH(QString, expectedLocaleName);

    const AppLocale locale(language, country);
    // Support is judged more loosely than by equality with the list: en_GB passes although the
    // list holds just "en". The check and the lookup below must agree for every row.
    QVERIFY(AppLocalizations::delegate.isSupported(locale));
    const auto catalogue = lookupAppLocalizations(locale);
    QCOMPARE(className(*catalogue), expectedClass);
    QCOMPARE(catalogue->localeName(), expectedLocaleName);
}

void TestLocaleLookup::everySupportedLocaleFindsItsOwnClass()
{
    // Each supported locale yields a class whose localeName is that locale's
    // text form, and no two locales share a class.
    QSet<QString> classes;
    // Unlike the rows above, this walks the real list, so a newly supported locale is covered
    // without a new row.
    for (const AppLocale &locale : AppLocalizations::supportedLocales()) {
        const auto catalogue = lookupAppLocalizations(locale);
        QCOMPARE(catalogue->localeName(), locale.toString());
        // typeid evaluates an operand of polymorphic type. Naming the object first keeps the smart
        // pointer's operator out of that expression, and the reference still yields the dynamic
        // type.
        const AppLocalizations &object = *catalogue;
        classes.insert(QString::fromLatin1(typeid(object).name()));
    }
    // The set drops duplicates, so two locales sharing a class would leave fewer than 33 names.
    // The figure is also the length of the list in supportedLocalesInOrder; a new language changes
    // both.
    QCOMPARE(classes.size(), 33);
}

void TestLocaleLookup::unsupportedLocales_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("shownLocale");

    // The error names the canonical locale, not the input: "iw" is reported as "he".
    QTest::newRow("iw (Hebrew, deprecated)") << "iw" << "" << "he";
    QTest::newRow("he") << "he" << "" << "he";
    QTest::newRow("he IL") << "he" << "IL" << "he_IL";
    // Norwegian Bokmål is not mapped to "no", with or without a country, so it ends in the error
    // although a Norwegian catalogue exists.
    QTest::newRow("nb") << "nb" << "" << "nb";
    QTest::newRow("nb NO") << "nb" << "NO" << "nb_NO";
    QTest::newRow("fil") << "fil" << "" << "fil";
    QTest::newRow("empty") << "" << "" << "";
}

void TestLocaleLookup::unsupportedLocales()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, shownLocale);

    const AppLocale locale(language, country);
    QVERIFY(!AppLocalizations::delegate.isSupported(locale));

    // For "iw" this gives the opening, a space and then "he" in quotes with a full stop. The
    // comparison is by prefix, so the wording after that stop may change freely.
    const QString expectedStart = kErrorOpening + QStringLiteral(" \"") + shownLocale + QStringLiteral("\".");
    try {
        (void)lookupAppLocalizations(locale);
        // Reached only if the lookup returned normally. QFAIL records the failure and leaves the
        // test function.
        QFAIL("lookup did not throw");
    } catch (const UnsupportedLocaleError &e) {
        const QString message = QString::fromStdString(e.what());
        QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
        // The exception carries the locale as a value too, so a handler need not parse the
        // message.
        QCOMPARE(e.locale(), locale);
    }
    // The delegate raises from the call itself, before any task exists.
    bool thrown = false;
    // A coroutine would store the exception in its task and rethrow it when awaited. The task is
    // discarded unawaited here, so the flag is set only if load itself throws.
    try {
        (void)AppLocalizations::delegate.load(locale);
    } catch (const UnsupportedLocaleError &) {
        thrown = true;
    }
    QVERIFY(thrown);
}

void TestLocaleLookup::deprecatedSubtags_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("canonicalLanguage");
    QTest::addColumn<QString>("canonicalCountry");

    QTest::newRow("in") << "in" << "" << "id" << "";
    QTest::newRow("iw") << "iw" << "" << "he" << "";
    QTest::newRow("ji") << "ji" << "" << "yi" << "";
    QTest::newRow("jw") << "jw" << "" << "jv" << "";
    QTest::newRow("mo") << "mo" << "" << "ro" << "";
    // Two deprecated codes may share one replacement: "drw" and "tnf" both become "prs". The
    // mapping therefore cannot be reversed to recover the code that was given.
    QTest::newRow("drw") << "drw" << "" << "prs" << "";
    QTest::newRow("tnf") << "tnf" << "" << "prs" << "";
    QTest::newRow("kzj") << "kzj" << "" << "dtp" << "";
    // The region rows pair the old country with a language that needs no change, so a failure
    // points at the region table alone.
    QTest::newRow("BU") << "my" << "BU" << "my" << "MM";
    QTest::newRow("DD") << "de" << "DD" << "de" << "DE";
    QTest::newRow("FX") << "fr" << "FX" << "fr" << "FR";
    QTest::newRow("TP") << "pt" << "TP" << "pt" << "TL";
    QTest::newRow("YD") << "ar" << "YD" << "ar" << "YE";
    QTest::newRow("ZR") << "fr" << "ZR" << "fr" << "CD";
    // Not deprecated in the registry: kept as given, whatever other alias data says.
    QTest::newRow("nb") << "nb" << "NO" << "nb" << "NO";
    QTest::newRow("no") << "no" << "" << "no" << "";
    QTest::newRow("tl") << "tl" << "PH" << "tl" << "PH";
    QTest::newRow("sh") << "sh" << "" << "sh" << "";
    // UK is not the ISO code of the United Kingdom, which is GB, but it is not a deprecated region
    // either, so it passes through unchanged.
    QTest::newRow("UK region") << "en" << "UK" << "en" << "UK";
}

void TestLocaleLookup::deprecatedSubtags()
{
    QFETCH(QString, language);
    QFETCH(QString, country);
    QFETCH(QString, canonicalLanguage);
    QFETCH(QString, canonicalCountry);

    // Replacement happens inside AppLocale, and the accessors already give the new codes. For "fr"
    // with "ZR" they return "fr" and "CD".
    const AppLocale locale(language, country);
    QCOMPARE(locale.languageCode(), canonicalLanguage);
    QCOMPARE(locale.countryCode(), canonicalCountry);
    // Two spellings of one locale compare equal.
    QCOMPARE(locale, AppLocale(canonicalLanguage, canonicalCountry));
}

void TestLocaleLookup::deprecatedTablesAreTheRegistrySets()
{
    const auto &languages = AppLocale::deprecatedLanguageSubtags();
    const auto &regions = AppLocale::deprecatedRegionSubtags();
    // Exact sizes make an added or dropped table entry show up here, even if no row of
    // deprecatedSubtags_data uses it.
    QCOMPARE(languages.size(), 78);
    QCOMPARE(regions.size(), 6);
    int twoLetter = 0;
    for (auto it = languages.cbegin(); it != languages.cend(); ++it) {
        // The comparison yields 0 or 1, so this counts the two-letter keys.
        twoLetter += it.key().size() == 2;
        QVERIFY2(it.key().size() == 2 || it.key().size() == 3, qPrintable(it.key()));
        // Keys are stored in lower case; an entry in another case would not match a code already
        // brought to lower case.
        QVERIFY2(it.key() == it.key().toLower(), qPrintable(it.key()));
        // A preferred value is never itself deprecated: one step canonicalises.
        QVERIFY2(!languages.contains(it.value()), qPrintable(it.value()));
        QVERIFY2(it.key() != it.value(), qPrintable(it.key()));
    }
    // The five are in, iw, ji, jw and mo, each with a row in deprecatedSubtags_data. The other 73
    // keys have three letters.
    QCOMPARE(twoLetter, 5);
    // The one-step rule holds for regions as well: BU gives MM, and MM is not a key, so no chain
    // has to be followed.
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        QVERIFY(!regions.contains(it.value()));
}

void TestLocaleLookup::canonicalizedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("language") << "en" << "en";
    // A one-character part after the separator is no country and keeps its case, so "en_u" does
    // not become "en_U".
    QTest::newRow("four characters") << "en_u" << "en_u";
    QTest::newRow("zh_CN") << "zh_CN" << "zh_CN";
    QTest::newRow("zh_TW") << "zh_TW" << "zh_TW";
    // Both changes show here: the hyphen becomes an underscore and the country is raised to upper
    // case.
    QTest::newRow("hyphen, lower-case country") << "zh-cn" << "zh_CN";
    // The separator may stand after two or three letters, so its position cannot be fixed at index
    // 2.
    QTest::newRow("three-letter language") << "fil-ph" << "fil_PH";
    QTest::newRow("numeric region") << "es-419" << "es_419";
    QTest::newRow("four-letter part stays") << "zh_Hant" << "zh_Hant";
    QTest::newRow("no separator") << "abcdef" << "abcdef";
    // The name is left alone at this level. Turning C into English is the work of fromName, tested
    // in localeFromName.
    QTest::newRow("C locale") << "C" << "C";
}

void TestLocaleLookup::canonicalizedName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(AppLocale::canonicalizedName(name), expected);
}

void TestLocaleLookup::localeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("country");

    // The encoding after the dot and the modifier after the at sign are dropped, leaving language
    // and country.
    QTest::newRow("posix") << "de_DE.UTF-8@euro" << "de" << "" << "DE";
    // The middle part has four letters and is taken as the script, so TW still arrives as the
    // country.
    QTest::newRow("tag with script") << "zh-Hant-TW" << "zh" << "Hant" << "TW";
    QTest::newRow("language") << "ja" << "ja" << "" << "";
    // Parsing ends in the same replacement as the constructor: "in" becomes "id", while the
    // country ID stays.
    QTest::newRow("deprecated codes") << "in_ID" << "id" << "" << "ID";
    QTest::newRow("numeric region") << "es-419" << "es" << "" << "419";
    // C and POSIX (no LANG set) carry English texts and conventions.
    QTest::newRow("C") << "C" << "en" << "" << "";
    QTest::newRow("POSIX") << "POSIX" << "en" << "" << "";
}

void TestLocaleLookup::localeFromName()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, script);
    QFETCH(QString, country);
    const AppLocale l = AppLocale::fromName(name);
    QCOMPARE(l.languageCode(), language);
    QCOMPARE(l.scriptCode(), script);
    QCOMPARE(l.countryCode(), country);
}

void TestLocaleLookup::loadIsCompleteAndEqualToLookup()
{
    // The three locales take different routes: a regional class, a deprecated code that is
    // replaced, and a country that falls back to its language.
    for (const AppLocale &locale : {AppLocale(QStringLiteral("zh"), QStringLiteral("CN")),
                                    AppLocale(QStringLiteral("in")), AppLocale(QStringLiteral("pt"), QStringLiteral("BR"))}) {
        auto task = AppLocalizations::delegate.load(locale);
        // Has to be checked before waitFor, which would run an event loop for a pending task and
        // so hide a load that does not finish at once.
        QVERIFY(task.isReady());
        const std::shared_ptr<const AppLocalizations> loaded = QCoro::waitFor(task);
        QVERIFY(loaded);
        const auto direct = lookupAppLocalizations(locale);
        QCOMPARE(className(*loaded), className(*direct));
        const AppLocalizations &loadedObject = *loaded;
        const AppLocalizations &directObject = *direct;
        // Compares the types themselves, so the check would still hold for a class that className
        // reports as "other".
        QVERIFY(typeid(loadedObject) == typeid(directObject));
        QCOMPARE(loaded->localeName(), direct->localeName());
    }
}

void TestLocaleLookup::lookupMakesANewInstanceEachTime()
{
    const AppLocale de(QStringLiteral("de"));
    // Both results stay alive until the comparison. If the first were released before the second
    // lookup, the allocator could reuse its address and equal pointers would prove nothing.
    const auto a = lookupAppLocalizations(de);
    const auto b = lookupAppLocalizations(de);
    QVERIFY(a.get() != b.get());
}

void TestLocaleLookup::shouldReloadIsFalse()
{
    // A separate delegate object, so the answer is tested both for another instance and for the
    // delegate compared with itself.
    const AppLocalizationsDelegate other;
    QVERIFY(!AppLocalizations::delegate.shouldReload(other));
    QVERIFY(!AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
}

void TestLocaleLookup::supportedLocalesInOrder()
{
    QStringList names;
    for (const AppLocale &l : AppLocalizations::supportedLocales())
        names << l.toString();
    // Order is part of the contract, not just membership: plain zh stands before zh_CN and zh_TW.
    const QStringList expected = QStringLiteral(
        "ar bn cs da de el en es fa fi fr hi hu id it ja ko ms nl no pl pt ro ru sv th tr uk ur vi zh zh_CN zh_TW")
                                     .split(u' ');
    QCOMPARE(names, expected);
}

void TestLocaleLookup::resolution_data()
{
    QTest::addColumn<QString>("systemName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zh_HK finds plain Chinese first") << "zh_HK" << "zh";
    QTest::newRow("zh_SG") << "zh_SG" << "zh";
    QTest::newRow("zh_CN") << "zh_CN" << "zh_CN";
    // The script does not prevent a match: the supported entry zh_TW has none, yet language and
    // country are enough to find it.
    QTest::newRow("zh_Hant_TW") << "zh-Hant-TW" << "zh_TW";
    QTest::newRow("pt_BR") << "pt_BR" << "pt";
    QTest::newRow("de_DE") << "de_DE.UTF-8" << "de";
    // Without a match for the language the result is English, although "ar" is the first entry of
    // the list. The fallback is not simply the head of the list.
    QTest::newRow("he_IL: English") << "he_IL" << "en";
    QTest::newRow("nb_NO: English") << "nb_NO" << "en";
    QTest::newRow("in_ID") << "in_ID" << "id";
    QTest::newRow("C") << "C" << "en";
}

void TestLocaleLookup::resolution()
{
    QFETCH(QString, systemName);
    QFETCH(QString, expected);
    // The name is parsed and canonicalised first, so resolve sees "id" for "in_ID" and "en" for
    // "C".
    const AppLocale resolved = LocaleResolution::resolve(AppLocale::fromName(systemName), AppLocalizations::supportedLocales());
    QCOMPARE(resolved.toString(), expected);
    // The resolved locale goes straight into the lookup, which throws for unsupported locales.
    // This proves that he_IL, rejected when looked up directly, is served once it has been
    // resolved.
    QCOMPARE(lookupAppLocalizations(resolved)->localeName(), expected);
}

MERVANTA_TEST_GUILESS_MAIN(TestLocaleLookup)
#include "tst_locale_lookup.moc"

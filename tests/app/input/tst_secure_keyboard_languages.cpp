/*
 * Checks which languages the secure keyboard offers and in what order. The codes come from the
 * keyboard layouts or from a caller's list, are filtered to those that can be offered, and are
 * ordered by their names in the localization passed in. The same codes can therefore come back in
 * another order for another interface language. A last case checks that word lookups yield no
 * tier.
 */
#include "app/input/engine/secure_keyboard_layout.h"
#include "app/input/engine/secure_keyboard_word_tiers.h"
#include "app/input/states/secure_keyboard_languages.h"

#include "app/l10n/app_locale.h"
#include "app_localizations.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

class TestSecureKeyboardLanguages : public QObject {
    Q_OBJECT

private slots:
    void allOffersEveryLayoutThatNamesALanguage()
    {
        const auto en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        const QStringList all = SecureKeyboardLanguages::all(*en);
        // One layout, "vi", has no entry in the offered list, which explains 29 against 28. A new
        // layout changes both numbers.
        QCOMPARE(SecureKeyboardLayout::languages().size(), 29);
        QCOMPARE(all.size(), 28);
        QVERIFY(!all.contains(QStringLiteral("vi")));
        // Compares membership code by code, so one language missing and another wrongly added
        // cannot cancel out in the sizes.
        for (const QString& code : SecureKeyboardLayout::languages())
            QCOMPARE(all.contains(code), code != QLatin1String("vi"));
        QCOMPARE(all.first(), QStringLiteral("ar"));
        QStringList names;
        for (const QString& code : all)
            names << SecureKeyboardLanguages::name(code, *en);
        QStringList ordered = names;
        // Sorts the displayed names, not the codes, since the list is meant to be read by name. If
        // all() already returned them in order, sorting changes nothing.
        std::sort(ordered.begin(), ordered.end());
        QCOMPARE(names, ordered);
    }

    void sortedFiltersRepeatsAndUnknownCodes()
    {
        const auto en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        // Ten codes go in and five come out: "xx", the empty code, "vi", "system" and the second
        // "de" are dropped.
        const QStringList codes{QStringLiteral("de"), QStringLiteral("xx"), QStringLiteral("en"), QString(),
                                QStringLiteral("ja"), QStringLiteral("de"), QStringLiteral("ar"),
                                QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("system")};
        // By code, "zh" would come last; by its English name it stands between Arabic and English.
        QCOMPARE(SecureKeyboardLanguages::sorted(codes, *en),
                 (QStringList{QStringLiteral("ar"), QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("de"),
                              QStringLiteral("ja")}));
        QCOMPARE(SecureKeyboardLanguages::name(QStringLiteral("de"), *en), QStringLiteral("German"));
        // An empty list stays empty and does not fall back to all languages.
        QVERIFY(SecureKeyboardLanguages::sorted({}, *en).isEmpty());
    }

    void orderFollowsTheInterfaceLanguage()
    {
        // In German "Deutsch" comes before "Englisch"; "Persisch" moves
        // behind "Niederländisch".
        const auto de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
        QCOMPARE(SecureKeyboardLanguages::sorted({QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("de"),
                                                  QStringLiteral("nl"), QStringLiteral("ar")},
                                                 *de),
                 (QStringList{QStringLiteral("ar"), QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("nl"),
                              QStringLiteral("fa")}));
        // The same five codes again: "de" moves from second place to last, and "nl" from fourth to
        // second.
        const auto en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
        QCOMPARE(SecureKeyboardLanguages::sorted({QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("de"),
                                                  QStringLiteral("nl"), QStringLiteral("ar")},
                                                 *en),
                 (QStringList{QStringLiteral("ar"), QStringLiteral("nl"), QStringLiteral("en"), QStringLiteral("fa"),
                              QStringLiteral("de")}));
    }

    void wordsHaveNoTier()
    {
        // A common word and a null string both give a result that tests false, so callers have to
        // cope with a word that has no tier.
        QVERIFY(!SecureKeyboardWordTiers::tierOf(QStringLiteral("the")));
        QVERIFY(!SecureKeyboardWordTiers::tierOf(QString()));
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestSecureKeyboardLanguages)
#include "tst_secure_keyboard_languages.moc"

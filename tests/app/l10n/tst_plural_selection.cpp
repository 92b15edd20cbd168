// Plural selection: the 0/1/2 overrides, the CLDR category of the count and the
// fallback from a category to the forms a language actually passes.

#include <QtTest>

#include "app/l10n/plural_selection.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

namespace {

// Forms whose texts are their own category names, so the result names the form chosen.
PluralSelection::Forms forms(const QString &categories)
{
    // A category not named in the argument stays unset, which stands for a form the message does
    // not pass.
    PluralSelection::Forms f;
    const QStringList list = categories.split(u' ', Qt::SkipEmptyParts);
    if (list.contains(u"zero"))
        f.zero = QStringLiteral("zero");
    if (list.contains(u"one"))
        f.one = QStringLiteral("one");
    if (list.contains(u"two"))
        f.two = QStringLiteral("two");
    if (list.contains(u"few"))
        f.few = QStringLiteral("few");
    if (list.contains(u"many"))
        f.many = QStringLiteral("many");
    // Set whatever the argument says, since the last step of the fallback needs a form that is
    // always there.
    f.other = QStringLiteral("other");
    return f;
}

} // namespace

// Each row pairs a locale and its passed forms with counts that must all select the same form.
class TestPluralSelection : public QObject
{
    Q_OBJECT

private slots:
    void select_data();
    void select();
};

void TestPluralSelection::select_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QString>("expected");

    using L = QList<qint64>;
    QTest::newRow("en 1") << "en" << "one other" << L{1} << "one";
    // English looks at the whole number: 21 ends in 1 but is still "other", unlike the Russian
    // rows below.
    QTest::newRow("en 0, 2, many") << "en" << "one other" << L{0, 2, 5, 21, 1000, 12345} << "other";
    QTest::newRow("fr 0 is one") << "fr" << "one other" << L{0, 1} << "one";
    QTest::newRow("fr 2") << "fr" << "one other" << L{2} << "other";

    const QString arAll = QStringLiteral("zero one two few many other");
    QTest::newRow("ar 0") << "ar" << arAll << L{0} << "zero";
    QTest::newRow("ar 1") << "ar" << arAll << L{1} << "one";
    QTest::newRow("ar 2") << "ar" << arAll << L{2} << "two";
    // Arabic goes by the last two digits here: 103 leaves 3 and 110 leaves 10, both in the range 3
    // to 10.
    QTest::newRow("ar 3-10") << "ar" << arAll << L{3, 4, 5, 6, 7, 8, 9, 10, 103, 110} << "few";
    QTest::newRow("ar 11-99") << "ar" << arAll << L{11, 12, 50, 99, 111, 199} << "many";
    // The remainders 0, 1 and 2 after a full hundred belong to no special category, so 101 is
    // "other" although 1 is "one".
    QTest::newRow("ar 100") << "ar" << arAll << L{100, 101, 102, 200} << "other";
    const QString arFour = QStringLiteral("one two few other");
    // The categories of 0, 11 and 99 have no form here and fall back to "other", while 100 is in
    // that category to begin with.
    QTest::newRow("ar without zero and many: 0, 11") << "ar" << arFour << L{0, 11, 99, 100} << "other";
    QTest::newRow("ar without zero and many: 1") << "ar" << arFour << L{1} << "one";
    QTest::newRow("ar without zero and many: 2") << "ar" << arFour << L{2} << "two";
    QTest::newRow("ar without zero and many: 3") << "ar" << arFour << L{3, 10} << "few";

    const QString ruAll = QStringLiteral("one few many other");
    QTest::newRow("ru one") << "ru" << ruAll << L{1, 21, 31, 101} << "one";
    QTest::newRow("ru few") << "ru" << ruAll << L{2, 3, 4, 22, 24} << "few";
    // 11, 12 and 14 end in 1, 2 and 4 but are exceptions to the one and few rules, so they belong
    // with 0 and 5.
    QTest::newRow("ru many") << "ru" << ruAll << L{0, 5, 11, 12, 14, 25, 100} << "many";
    QTest::newRow("ru without many") << "ru" << "one few other" << L{0, 5, 11, 25} << "other";
    QTest::newRow("ru without many: 21") << "ru" << "one few other" << L{21} << "one";
    QTest::newRow("pl few / many") << "pl" << ruAll << L{2, 22} << "few";
    QTest::newRow("pl many") << "pl" << ruAll << L{5, 12} << "many";

    // These languages have a single category, so even 1 and 2 give "other" as long as no form of
    // their own is passed.
    for (const char *name : {"ja", "ko", "ms", "id", "th", "vi", "zh", "zh_CN", "zh_TW"})
        QTest::newRow(name) << name << "other" << L{0, 1, 2, 3, 11, 21, 100} << "other";

    // 0, 1 and 2 take their own forms even where the language's rules say otherwise.
    QTest::newRow("ja with a one form: 1 takes it") << "ja" << "one other" << L{1} << "one";
    // The CLDR category of 0 in English is "other", so the zero form is reached through the
    // override and not through the rules.
    QTest::newRow("en with a zero form: 0 takes it") << "en" << "zero one other" << L{0} << "zero";
    QTest::newRow("en with a two form: 2 takes it") << "en" << "one two other" << L{2} << "two";
    // Category two without a two form: few first, then other (Slovenian: 2, 102 are two).
    QTest::newRow("sl two falls back to few") << "sl" << "one few other" << L{102, 202} << "few";
    QTest::newRow("sl two with a two form") << "sl" << "one two few other" << L{102} << "two";
    // With neither form present the search runs to its end: two, then few, then other.
    QTest::newRow("sl two without two or few") << "sl" << "one other" << L{102} << "other";
    // Category zero without a zero form (Welsh has zero for 0).
    QTest::newRow("cy zero falls back to other") << "cy" << "one other" << L{0} << "other";
    // A region without rules of its own uses its language's.
    QTest::newRow("pt_BR uses pt") << "pt_BR" << "one other" << L{0} << "one";
    // The root rules put every count in "other", so 3 does not take the few form although one is
    // passed.
    QTest::newRow("unknown locale: root rules") << "xx" << "one few other" << L{3, 21} << "other";
    // The second value is 4294967317, which ends in 17 and is "many". Cut to 32 bits it would be
    // 21 and give "one", so the row fails if the count is narrowed on the way.
    QTest::newRow("large counts") << "ru" << ruAll << L{2147483647LL, 4294967296LL + 21} << "many";
}

void TestPluralSelection::select()
{
    QFETCH(QString, localeName);
    QFETCH(QString, passed);
    QFETCH(QList<qint64>, counts);
    QFETCH(QString, expected);
    for (qint64 count : counts) {
        const QString got = PluralSelection::select(count, localeName, forms(passed));
        // The message names the count, since a row may hold several; the first mismatch ends the
        // row.
        QVERIFY2(got == expected, qPrintable(QStringLiteral("count %1 gave %2").arg(count).arg(got)));
    }
}

MERVANTA_TEST_GUILESS_MAIN(TestPluralSelection)
#include "tst_plural_selection.moc"

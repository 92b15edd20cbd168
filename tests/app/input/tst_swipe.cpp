/*
 * Tests how a finger trail across the keyboard becomes words. Trails are built in key units, where
 * a key is one wide and a row one high, and turned into pixels only for `decode`; the steps below
 * it, such as resampling, key lookup and order checks, are tested in key units. Words come from a
 * source function that hands out a global list, and an index is built from it once and kept in
 * static state. Each test therefore starts by resetting that state, and a test that changes the
 * list first has to reset again.
 */
#include "app/input/states/secure_keyboard_swipe.h"
#include "tests/support/test_registry.h"

#include <QLineF>
#include <QTest>

using namespace mervanta;

namespace {

// Keys area geometry of the tests: keys 40 wide, letter rows 60 high below
// a first row 50 high.
constexpr double kKeyWidth = 40;
constexpr double kRowHeight = 60;
// Shifts letter rows down, because y is measured from the top of the keys area and not from the
// first letter row.
constexpr double kFirstRow = 50;

// The centre of "a" at (1.0, 1.5) becomes (40, 140): 1.0 times 40, and 50 plus 1.5 times 60.
QPointF pixels(const QPointF& keyUnits)
{
    return QPointF(keyUnits.x() * kKeyWidth, kFirstRow + keyUnits.y() * kRowHeight);
}

// A trail drawn through the key centres of `word`, with points every few
// pixels and a small wobble, as a finger draws it.
QList<QPointF> trailThrough(const QString& word, double wobble = 0.08)
{
    // A doubled letter is a single centre, so "hello" has four centres and gives 3 times 8 points
    // plus the last one, 25 in all.
    const QList<QPointF> centres = SecureKeyboardSwipe::keySequence(word);
    QList<QPointF> trail;
    for (qsizetype i = 0; i + 1 < centres.size(); ++i) {
        for (int step = 0; step < 8; ++step) {
            // Steps run from 0 to 7/8. The end of a stretch is left to the next one as its step 0,
            // so no centre is added twice.
            const QPointF at = centres[i] + (centres[i + 1] - centres[i]) * (step / 8.0);
            // Even steps move up and odd steps down by 0.08 of a row, which is 4.8 pixels.
            trail.append(pixels(at + QPointF(0, (step % 2 ? wobble : -wobble))));
        }
    }
    // Ends exactly on the last key, without wobble. The word needs at least one letter with a key,
    // as `last` must not be called on an empty list.
    trail.append(pixels(centres.last()));
    return trail;
}

// Global because the word source returns a pointer to it, which the decoder's static state may
// follow long after a single test function has returned.
QStringList g_words;

} // namespace

class TestSwipe : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a list changed by one
    // test does not reach the next.
    void init()
    {
        g_words = {"hello", "help", "hell", "jello", "world", "word", "the", "then", "an", "at", "a",
                   "Hello", "don't", "café", "tie", "ran", "can", "van", "fan", "gap", "hop", "ho"};
        // Drops the index built from the previous list. As it is built only once, the new words
        // would otherwise go unseen.
        SecureKeyboardSwipe::resetForTest();
        SecureKeyboardSwipe::setWordSource([] { return &g_words; });
    }

    void cleanupTestCase() { SecureKeyboardSwipe::setWordSource(nullptr); }

    void tooFewPoints()
    {
        QVERIFY(SecureKeyboardSwipe::decode({}, kKeyWidth, kRowHeight, kFirstRow).isEmpty());
        QVERIFY(SecureKeyboardSwipe::decode({pixels({1.0, 1.5})}, kKeyWidth, kRowHeight, kFirstRow).isEmpty());
        // Two points are a trail: a to n.
        const QList<QPointF> two{pixels(*SecureKeyboardSwipe::keyCentre(u'a')),
                                 pixels(*SecureKeyboardSwipe::keyCentre(u'n'))};
        // `value(0)` gives an empty string when nothing was decoded, so a failure shows as a
        // comparison instead of an index out of range.
        QCOMPARE(SecureKeyboardSwipe::decode(two, kKeyWidth, kRowHeight, kFirstRow).value(0), QStringLiteral("an"));
    }

    void resample()
    {
        const QList<QPointF> same(5, QPointF(2, 3));
        // Five equal points make a trail of length zero. It must still give the full count of
        // points and not divide by that length.
        QCOMPARE(SecureKeyboardSwipe::resample(same, 40), QList<QPointF>(40, QPointF(2, 3)));
        QCOMPARE(SecureKeyboardSwipe::resample(same, 120).size(), 120);

        // Equal steps along a bent line, both ends kept.
        const QList<QPointF> line = SecureKeyboardSwipe::resample({{0, 0}, {3, 0}, {3, 3}}, 7);
        // The line is 6 long, so 7 points lie 1 apart, and the fourth falls on the corner at (3,
        // 0).
        const QList<QPointF> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
        QCOMPARE(line.size(), expected.size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            QVERIFY2(QLineF(line[i], expected[i]).length() < 1e-9, qPrintable(QString::number(i)));
        }
        // Repeated points in the trail do not disturb it.
        QCOMPARE(SecureKeyboardSwipe::resample({{0, 0}, {0, 0}, {2, 0}, {2, 0}}, 3).value(1), QPointF(1, 0));
    }

    void normalise()
    {
        // The box is 4 by 2 with its centre at (2, 1). The centre moves to the origin and both
        // axes are divided by the longer side: (0, 0) becomes (-2, -1) and then (-0.5, -0.25), so
        // the proportions stay.
        const QList<QPointF> out = SecureKeyboardSwipe::normalise({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
        QCOMPARE(out, (QList<QPointF>{{-0.5, -0.25}, {0.5, -0.25}, {0.5, 0.25}, {-0.5, 0.25}}));
        // A small shape is not blown up.
        QCOMPARE(SecureKeyboardSwipe::normalise({{0, 0}, {0.5, 0}}), (QList<QPointF>{{-0.25, 0}, {0.25, 0}}));
    }

    void keyModel()
    {
        QCOMPARE(*SecureKeyboardSwipe::keyCentre(u'q'), QPointF(0.5, 0.5));
        // Rows are staggered: "a" sits half a key to the right of "q", and in the third row "m"
        // lies at 8.0 as the seventh key.
        QCOMPARE(*SecureKeyboardSwipe::keyCentre(u'a'), QPointF(1.0, 1.5));
        QCOMPARE(*SecureKeyboardSwipe::keyCentre(u'm'), QPointF(8.0, 2.5));
        QVERIFY(!SecureKeyboardSwipe::keyCentre(u'A'));
        // A double letter is one visit.
        QCOMPARE(SecureKeyboardSwipe::keySequence(QStringLiteral("hello")),
                 (QList<QPointF>{*SecureKeyboardSwipe::keyCentre(u'h'), *SecureKeyboardSwipe::keyCentre(u'e'),
                                 *SecureKeyboardSwipe::keyCentre(u'l'), *SecureKeyboardSwipe::keyCentre(u'o')}));
    }

    void nearKeys_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("letters");
        // From the middle of "q" the "w" one key away does not count, while in the next row "a",
        // also exactly 1 away, does. The reach is no fixed radius but depends on how close the
        // nearest key is.
        QTest::newRow("on a key") << QPointF(0.5, 0.5) << "q";
        QTest::newRow("between q and w") << QPointF(1.0, 0.5) << "qwa";
        // "a" is the nearest key here and still comes last, so the letters follow the keyboard
        // rows and not the distance.
        QTest::newRow("between rows") << QPointF(1.0, 1.0) << "qwa";
        QTest::newRow("between f and g") << QPointF(4.5, 1.5) << "tfg";
        // Even a point about four keys away gives letters, so a trail starting outside the keys
        // still finds words.
        QTest::newRow("far left of the keys") << QPointF(-3, 2.5) << "qa";
    }

    void nearKeys()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, letters);
        const QList<QChar> near = SecureKeyboardSwipe::near(point);
        QCOMPARE(QString(near.constData(), near.size()), letters);
    }

    void passes()
    {
        const QList<QPointF> trail =
            SecureKeyboardSwipe::resample({QPointF(0.5, 0.5), QPointF(9.5, 0.5)}, 120); // q to p
        const auto sequence = [](const QString& word) { return SecureKeyboardSwipe::keySequence(word); };
        QVERIFY(SecureKeyboardSwipe::passes(sequence("qwerty"), trail));
        // The keys of a word need not be neighbours on the trail: q to r and the keys between "t"
        // and "o" are passed without harm.
        QVERIFY(SecureKeyboardSwipe::passes(sequence("top"), trail));
        // Keys must come in the trail's order.
        QVERIFY(!SecureKeyboardSwipe::passes(sequence("pot"), trail));
        // One key unit away counts; farther does not.
        const QList<QPointF> straight{{0, 0}, {1, 0}, {2, 0}};
        QVERIFY(SecureKeyboardSwipe::passes({QPointF(1, 1)}, straight));
        QVERIFY(!SecureKeyboardSwipe::passes({QPointF(1, 1.01)}, straight));
        // Consecutive keys may match the same point.
        QVERIFY(SecureKeyboardSwipe::passes({QPointF(0.5, 0.5), QPointF(0.5, 0.5)}, trail));
    }

    void index()
    {
        QCOMPARE(SecureKeyboardSwipe::wordsFor(u'a', u'n'), QStringList{"an"});
        // Looked up by first and last letter, in the order of the list. "Hello" would fit but for
        // its capital.
        QCOMPARE(SecureKeyboardSwipe::wordsFor(u'h', u'o'), (QStringList{"hello", "ho"}));
        // Words with capitals, apostrophes or accents, and one-letter words,
        // stay out.
        QVERIFY(SecureKeyboardSwipe::wordsFor(u'H', u'o').isEmpty());
        QVERIFY(SecureKeyboardSwipe::wordsFor(u'd', u't').isEmpty());
        QVERIFY(SecureKeyboardSwipe::wordsFor(u'c', u'\u00E9').isEmpty());
        QVERIFY(SecureKeyboardSwipe::wordsFor(u'a', u'a').isEmpty());
    }

    void decodesTrails_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("best");
        // The list holds close rivals on purpose, such as "jello" for "hello" and "the" for "tie".
        QTest::newRow("hello") << "hello" << "hello";
        QTest::newRow("help") << "help" << "help";
        QTest::newRow("world") << "world" << "world";
        QTest::newRow("the") << "the" << "the";
        QTest::newRow("tie") << "tie" << "tie";
        QTest::newRow("ran") << "ran" << "ran";
    }

    void decodesTrails()
    {
        QFETCH(QString, drawn);
        QFETCH(QString, best);
        const QStringList words = SecureKeyboardSwipe::decode(trailThrough(drawn), kKeyWidth, kRowHeight, kFirstRow);
        QVERIFY(words.size() <= 2);
        QCOMPARE(words.value(0), best);
        QVERIFY(!words.contains(QStringLiteral("Hello")));
    }

    // The trail starts between f and g: words of both first letters count
    // (v is not near the start).
    void trailStartingBetweenTwoKeys()
    {
        // "f" and "g" lie at 4 and 5 in the middle row, so the start at 4.5 is equally far from
        // both, and neither may push the other out.
        g_words = {"gan", "fan", "van"};
        SecureKeyboardSwipe::resetForTest();
        const QPointF fg(4.5, 1.5);
        QList<QPointF> trail{pixels(fg)};
        for (int i = 1; i <= 8; ++i)
            trail.append(pixels(fg + (*SecureKeyboardSwipe::keyCentre(u'a') - fg) * (i / 8.0)));
        // Starts at 1 because the stretch before has already ended on "a".
        for (int i = 1; i <= 8; ++i) {
            const QPointF a = *SecureKeyboardSwipe::keyCentre(u'a');
            trail.append(pixels(a + (*SecureKeyboardSwipe::keyCentre(u'n') - a) * (i / 8.0)));
        }
        const QStringList words = SecureKeyboardSwipe::decode(trail, kKeyWidth, kRowHeight, kFirstRow);
        // Exactly two words also means that "van" is missing.
        QCOMPARE(words.size(), 2);
        QVERIFY(words.contains(QStringLiteral("fan")));
        QVERIFY(words.contains(QStringLiteral("gan")));
    }

    // Until the word list has loaded every trail gives nothing and nothing
    // is kept; the first call after loading builds the index.
    void beforeTheWordListLoads()
    {
        bool loaded = false;
        SecureKeyboardSwipe::setWordSource([&loaded] { return loaded ? &g_words : nullptr; });
        // Warming up without a list must not leave an empty index behind, or the decode after
        // loading would find nothing.
        SecureKeyboardSwipe::warmUp();
        QVERIFY(SecureKeyboardSwipe::decode(trailThrough("hello"), kKeyWidth, kRowHeight, kFirstRow).isEmpty());
        loaded = true;
        QCOMPARE(SecureKeyboardSwipe::decode(trailThrough("hello"), kKeyWidth, kRowHeight, kFirstRow).value(0),
                 QStringLiteral("hello"));
        // Built once: later changes of the list do not reach it.
        g_words.append(QStringLiteral("halo"));
        QVERIFY(!SecureKeyboardSwipe::wordsFor(u'h', u'o').contains(QStringLiteral("halo")));
        // The source above refers to the local `loaded`, so it has to be replaced before this
        // function returns.
        SecureKeyboardSwipe::setWordSource([] { return &g_words; });
    }

    void tierPenalties_data()
    {
        QTest::addColumn<int>("tier"); // -1: none
        QTest::addColumn<double>("penalty");
        QTest::newRow("10") << 10 << 0.0;
        QTest::newRow("20") << 20 << 0.05;
        QTest::newRow("35") << 35 << 0.1;
        QTest::newRow("40") << 40 << 0.15;
        QTest::newRow("50") << 50 << 0.2;
        // 30 lies between known tiers but gets the full 0.7, as if there were no tier: tiers are
        // matched exactly, not by range.
        QTest::newRow("30") << 30 << 0.7;
        QTest::newRow("none") << -1 << 0.7;
    }

    void tierPenalties()
    {
        QFETCH(int, tier);
        QFETCH(double, penalty);
        QCOMPARE(SecureKeyboardSwipe::tierPenalty(tier < 0 ? std::nullopt : std::optional<int>(tier)), penalty);
    }
};

// As the class is declared in this source file, the include below has to supply its meta-object
// code.
MERVANTA_TEST_GUILESS_MAIN(TestSwipe)
#include "tst_swipe.moc"

/*
 * Checks that changes to rich text, written as JSON lists of insert, retain and delete operations,
 * combine, undo and compare exactly. Fixed rows are parsed from JSON, put through one operation
 * and compared as compact text, so an equal document cut into other runs counts as a failure.
 * Seeded random documents then test the laws that tie the operations together: a diff composed
 * onto its first document gives the second, a change followed by its inverse gives the start, and
 * two concurrent changes meet in either order. The last tests hold the in-place and JSON array
 * forms to the same results as composing.
 */
#include "app/mail/engine/mail_delta.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace mervanta;

namespace mail_delta_test {

// Takes a row's JSON to a parsed delta. Input that fromJson refuses ends the whole run through
// qFatal, since a helper that returns a value cannot fail just one row the way QVERIFY does.
MailDelta delta(const char* json)
{
    const std::optional<MailDelta> parsed = MailDelta::fromJson(QJsonDocument::fromJson(QByteArray(json)).array());
    if (!parsed)
        qFatal("bad delta in test: %s", json);
    return *parsed;
}

// QJsonObject writes its keys in sorted order, so "attributes" comes before "insert" and "retain"
// here whatever order the input had. Expected strings must be written that way, without spaces, or
// equal deltas compare as different.
QByteArray text(const MailDelta& d)
{
    return QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact);
}

// A random document of short runs, some bold, with embeds.
MailDelta randomDocument(QRandomGenerator& random)
{
    MailDelta d;
    // The upper bound is exclusive: one to seven runs, so a random document is never empty.
    const int runs = random.bounded(1, 8);
    for (int i = 0; i < runs; ++i) {
        // About one run in six is an embed, with only three possible images, so two random
        // documents can hold equal embeds as well as different ones.
        if (random.bounded(6) == 0) {
            d.insertEmbed(QJsonObject{{"image", QString::number(random.bounded(3))}});
            continue;
        }
        QString run;
        const int length = random.bounded(1, 6);
        for (int k = 0; k < length; ++k)
            run += QChar(u"ab\n\u00e9\U0001F600"[random.bounded(4)]);
        // About one text run in three is bold. Neighbouring runs can therefore carry the same or
        // different attributes, which exercises both joining and splitting.
        d.insert(run, random.bounded(3) == 0 ? QJsonObject{{"bold", true}} : QJsonObject());
    }
    return d;
}

} // namespace mail_delta_test

// QTest pairs a test with its rows by name: compose() runs once for each row of compose_data().
// Renaming one without the other leaves QFETCH with no data to read.
class MailDeltaTest : public QObject {
    Q_OBJECT

private slots:
    void compose_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("result");
        // The second change starts at position 0 of what the first produced, so B lands in front
        // of A: "BA", not "AB".
        QTest::newRow("insert then insert")
            << QByteArray(R"([{"insert":"A"}])") << QByteArray(R"([{"insert":"B"}])") << QByteArray(R"([{"insert":"BA"}])");
        QTest::newRow("insert then retain with format")
            << QByteArray(R"([{"insert":"A"}])") << QByteArray(R"([{"retain":1,"attributes":{"bold":true}}])")
            << QByteArray(R"([{"attributes":{"bold":true},"insert":"A"}])");
        QTest::newRow("insert then delete")
            << QByteArray(R"([{"insert":"A"}])") << QByteArray(R"([{"delete":1}])") << QByteArray("[]");
        // The delete concerns text of an underlying document, so it survives composing. An insert
        // and a delete at the same place come out insert first, an order that other expected
        // strings here rely on too.
        QTest::newRow("delete then insert")
            << QByteArray(R"([{"delete":1}])") << QByteArray(R"([{"insert":"B"}])")
            << QByteArray(R"([{"insert":"B"},{"delete":1}])");
        // On inserted text a null attribute is used up: bold disappears and no null stays behind.
        // On a retain, as in the next row, the null must stay, because the text it will apply to
        // may still have that format.
        QTest::newRow("retain removes a format with null")
            << QByteArray(R"([{"insert":"A","attributes":{"bold":true,"italic":true}}])")
            << QByteArray(R"([{"retain":1,"attributes":{"bold":null}}])")
            << QByteArray(R"([{"attributes":{"italic":true},"insert":"A"}])");
        QTest::newRow("retain keeps the null on a retain")
            << QByteArray(R"([{"retain":1,"attributes":{"color":"red"}}])")
            << QByteArray(R"([{"retain":1,"attributes":{"color":null}}])")
            << QByteArray(R"([{"attributes":{"color":null},"retain":1}])");
        // An embed has length 1 whatever its content, so deleting one unit removes it and leaves
        // "ab" whole.
        QTest::newRow("embed then delete it")
            << QByteArray(R"([{"insert":{"image":"x"}},{"insert":"ab"}])") << QByteArray(R"([{"delete":1}])")
            << QByteArray(R"([{"insert":"ab"}])");
        // The change ends after the insert, yet "llo" remains: whatever lies beyond the last
        // operation is kept without an explicit retain.
        QTest::newRow("insert inside text")
            << QByteArray(R"([{"insert":"Hello"}])") << QByteArray(R"([{"retain":2},{"insert":"X"}])")
            << QByteArray(R"([{"insert":"HeXllo"}])");
    }

    void compose()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, result);
        using namespace mail_delta_test;
        QCOMPARE(text(delta(a.constData()).compose(delta(b.constData()))), result);
    }

    void transformAndPositions()
    {
        using namespace mail_delta_test;
        const MailDelta a = delta(R"([{"insert":"A"}])");
        const MailDelta b = delta(R"([{"insert":"B"}])");
        // True gives priority to the delta that transform is called on: A counts as inserted
        // first, so B has to step over it with a retain of 1. With false B stays in front.
        QCOMPARE(text(a.transform(b, true)), QByteArray(R"([{"retain":1},{"insert":"B"}])"));
        QCOMPARE(text(a.transform(b, false)), QByteArray(R"([{"insert":"B"}])"));
        // A delete wins over a concurrent format.
        QCOMPARE(text(delta(R"([{"delete":1}])").transform(delta(R"([{"retain":1,"attributes":{"bold":true}}])"), true)),
                 QByteArray("[]"));
        // With priority a concurrent attribute on the same key is dropped.
        QCOMPARE(text(delta(R"([{"retain":1,"attributes":{"bold":true}}])")
                          .transform(delta(R"([{"retain":1,"attributes":{"bold":false,"italic":true}}])"), true)),
                 QByteArray(R"([{"attributes":{"italic":true},"retain":1}])"));
        // Position 1 lies before the insert and stays. Position 3 moves by 2 to 5, but sits one
        // unit into the deleted range, so it falls back to 4. Position 5 moves to 7 and loses both
        // deleted units, giving 5 again.
        const MailDelta change = delta(R"([{"retain":2},{"insert":"XY"},{"delete":2}])");
        QCOMPARE(change.transformPosition(1), 1);
        QCOMPARE(change.transformPosition(2), 4);
        // Position 2 is exactly where "XY" goes in. By default the position is pushed behind the
        // new text, to 4; with true it stays in front of it.
        QCOMPARE(change.transformPosition(2, true), 2);
        QCOMPARE(change.transformPosition(3), 4);
        QCOMPARE(change.transformPosition(5), 5);
        // Transformed changes converge: a then b' equals b then a'.
        QRandomGenerator random(7);
        // The seed is fixed, so a failing round comes up again on the next run.
        for (int round = 0; round < 200; ++round) {
            const MailDelta document = randomDocument(random);
            const MailDelta x = document.diff(randomDocument(random).compose(MailDelta()));
            const MailDelta y = document.diff(randomDocument(random));
            // The two paths need opposite flags, so that both put x's text first where x and y
            // insert at the same place. For inserts "A" and "B" both give "AB"; with true on both
            // sides one path would give "BA".
            const MailDelta viaX = document.compose(x).compose(x.transform(y, true));
            const MailDelta viaY = document.compose(y).compose(y.transform(x, false));
            QCOMPARE(text(viaX), text(viaY));
        }
    }

    // The inverse of a change takes it back: inserts deleted, deleted runs
    // and embeds inserted again with their attributes, formatting restored.
    void invert_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QByteArray>("inverse");
        QTest::newRow("insert") << QByteArray(R"([{"insert":"abc"}])") << QByteArray(R"([{"retain":2},{"insert":"XY"}])")
                                << QByteArray(R"([{"retain":2},{"delete":2}])");
        // The deleted "b" and "c" come from a plain and a bold run, so the inverse needs two
        // inserts, each with the attributes its text had.
        QTest::newRow("delete across runs")
            << QByteArray(R"([{"insert":"ab"},{"attributes":{"bold":true},"insert":"cd"}])")
            << QByteArray(R"([{"retain":1},{"delete":2}])")
            << QByteArray(R"([{"retain":1},{"insert":"b"},{"attributes":{"bold":true},"insert":"c"}])");
        // The retain ends inside the bold run, after "c". The inverse must pick up from there: a
        // bold "d", then a plain "e".
        QTest::newRow("retain across runs, then delete")
            << QByteArray(R"([{"insert":"ab"},{"attributes":{"bold":true},"insert":"cd"},{"insert":"e"}])")
            << QByteArray(R"([{"retain":3},{"delete":2}])")
            << QByteArray(R"([{"retain":3},{"attributes":{"bold":true},"insert":"d"},{"insert":"e"}])");
        QTest::newRow("format added") << QByteArray(R"([{"insert":"abc"}])")
                                      << QByteArray(R"([{"attributes":{"bold":true},"retain":2}])")
                                      << QByteArray(R"([{"attributes":{"bold":null},"retain":2}])");
        // One retain over two runs becomes two, as each had other attributes before. "a" gets
        // header 1 back and nothing for italic, which it never had; "b" gets italic back and a
        // null for the header it did not have.
        QTest::newRow("format changed and removed")
            << QByteArray(R"([{"attributes":{"header":1},"insert":"a"},{"attributes":{"italic":true},"insert":"b"}])")
            << QByteArray(R"([{"attributes":{"header":2,"italic":null},"retain":2}])")
            << QByteArray(R"([{"attributes":{"header":1},"retain":1},{"attributes":{"header":null,"italic":true},"retain":1}])");
        // Setting bold on bold text changes nothing, so there is nothing to undo. An inverse with
        // a null here would wrongly strip the format.
        QTest::newRow("format already there") << QByteArray(R"([{"attributes":{"bold":true},"insert":"ab"}])")
                                              << QByteArray(R"([{"attributes":{"bold":true},"retain":2}])")
                                              << QByteArray(R"([])");
        QTest::newRow("embed deleted")
            << QByteArray(R"([{"insert":"a"},{"attributes":{"width":"240"},"insert":{"image":"data:image/png;base64,AA=="}}])")
            << QByteArray(R"([{"retain":1},{"delete":1},{"insert":"xy"}])")
            << QByteArray(R"([{"retain":1},{"attributes":{"width":"240"},"insert":{"image":"data:image/png;base64,AA=="}},{"delete":2}])");
    }
    void invert()
    {
        using namespace mail_delta_test;
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, inverse);
        const MailDelta document = delta(base.constData());
        const MailDelta forward = delta(change.constData());
        // The inverse is worked out from the document as it was before the change: the change
        // itself holds only the length of a delete, not the text or attributes removed.
        const MailDelta back = forward.invert(document);
        QCOMPARE(text(back), inverse);
        QCOMPARE(text(document.compose(forward).compose(back)), text(document));
    }
    void invertRandomChanges()
    {
        using namespace mail_delta_test;
        QRandomGenerator random(5);
        for (int round = 0; round < 300; ++round) {
            const MailDelta document = randomDocument(random);
            const MailDelta change = document.diff(randomDocument(random));
            QCOMPARE(text(document.compose(change).compose(change.invert(document))), text(document));
        }
    }

    void diffCountsUtf16AndEmbeds()
    {
        using namespace mail_delta_test;
        QCOMPARE(text(delta(R"([{"insert":"Hello"}])").diff(delta(R"([{"insert":"Hallo"}])"))),
                 QByteArray(R"([{"retain":1},{"insert":"a"},{"delete":1}])"));
        // An emoji is two UTF-16 units; an embed is one.
        QCOMPARE(text(delta(R"([{"insert":"a😀b"}])").diff(delta(R"([{"insert":"ab"}])"))),
                 QByteArray(R"([{"retain":1},{"delete":2}])"));
        // Embeds are compared whole: another image is an insert and a delete of one unit, never a
        // retain.
        QCOMPARE(text(delta(R"([{"insert":"a"},{"insert":{"image":"x"}},{"insert":"b"}])")
                          .diff(delta(R"([{"insert":"a"},{"insert":{"image":"y"}},{"insert":"b"}])"))),
                 QByteArray(R"([{"retain":1},{"insert":{"image":"y"}},{"delete":1}])"));
        QCOMPARE(text(delta(R"([{"insert":"ab"}])").diff(delta(R"([{"insert":"ab","attributes":{"bold":true}}])"))),
                 QByteArray(R"([{"attributes":{"bold":true},"retain":2}])"));
        QCOMPARE(text(delta(R"([{"insert":"same"}])").diff(delta(R"([{"insert":"same"}])"))), QByteArray("[]"));
        // Composing the diff onto the first document gives the second.
        QRandomGenerator random(11);
        for (int round = 0; round < 300; ++round) {
            const MailDelta a = randomDocument(random);
            const MailDelta b = randomDocument(random);
            QCOMPARE(text(a.compose(a.diff(b))), text(b));
        }
    }

    void largeDiffStaysCorrect()
    {
        // Past the edit distance the middle is replaced whole: still exact.
        QString left;
        QString right;
        // The two texts agree only at every 13th index, where 7i and 11i leave the same remainder
        // by 26, so short matches are spread over a long run of differences.
        for (int i = 0; i < 20000; ++i) {
            left += QChar(u'a' + (i * 7) % 26);
            right += QChar(u'a' + (i * 11) % 26);
        }
        MailDelta a;
        a.insert(left);
        MailDelta b;
        b.insert(right);
        QCOMPARE(a.compose(a.diff(b)), b);
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // One bad operation makes fromJson refuse the whole array. The refused rows cover an entry
        // that is no object, two kinds in one operation, lengths that are zero or fractional, and
        // contents or attributes of the wrong type.
        QTest::newRow("document") << QByteArray(R"([{"insert":"a","attributes":{"bold":true}},{"insert":{"divider":"hr"}}])") << true;
        QTest::newRow("change") << QByteArray(R"([{"retain":3},{"delete":2},{"insert":"x"}])") << true;
        QTest::newRow("not an object") << QByteArray(R"(["a"])") << false;
        QTest::newRow("two kinds") << QByteArray(R"([{"insert":"a","delete":1}])") << false;
        QTest::newRow("zero retain") << QByteArray(R"([{"retain":0}])") << false;
        QTest::newRow("fractional delete") << QByteArray(R"([{"delete":1.5}])") << false;
        QTest::newRow("number insert") << QByteArray(R"([{"insert":5}])") << false;
        QTest::newRow("empty embed") << QByteArray(R"([{"insert":{}}])") << false;
        QTest::newRow("attributes not a map") << QByteArray(R"([{"insert":"a","attributes":[1]}])") << false;
    }

    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const QJsonArray array = QJsonDocument::fromJson(json).array();
        const std::optional<MailDelta> parsed = MailDelta::fromJson(array);
        QCOMPARE(parsed.has_value(), valid);
        // Writing an accepted delta out and reading it again must give an equal one. Refused rows
        // stop above, as there is no value to read.
        if (valid)
            QCOMPARE(MailDelta::fromJson(parsed->toJson()), parsed);
    }

    // Applying a change in place gives what composing gives: fixed cases
    // at the seams of operations, then random documents and changes.
    void applyInPlaceEqualsCompose_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("change");
        // Eight units long: "ab" at 0 and 1, bold "cd" at 2 and 3, the image at 4, "ef" at 5 and
        // 6, the line end at 7. The rows below count in these positions.
        const QByteArray base = R"([{"insert":"ab"},{"attributes":{"bold":true},"insert":"cd"},)"
                                R"({"insert":{"image":"x"}},{"insert":"ef\n"}])";
        QTest::newRow("keystroke inside a run") << base << QByteArray(R"([{"retain":3},{"insert":"X"}])");
        QTest::newRow("keystroke at a seam merges") << base << QByteArray(R"([{"retain":2},{"insert":"z"}])");
        QTest::newRow("at the very start") << base << QByteArray(R"([{"insert":"Q"}])");
        QTest::newRow("before the final line end") << base << QByteArray(R"([{"retain":7},{"insert":"!"}])");
        // Removes "b", "cd", the image and "e", five units, so plain "a" and plain "f" end up side
        // by side.
        QTest::newRow("delete across runs and the embed")
            << base << QByteArray(R"([{"retain":1},{"delete":5}])");
        QTest::newRow("delete everything") << base << QByteArray(R"([{"delete":8}])");
        // Covers "b" and "cd". The null takes bold off "cd" and finds nothing to remove on "b", so
        // both are left with italic alone.
        QTest::newRow("format across runs")
            << base << QByteArray(R"([{"retain":1},{"attributes":{"bold":null,"italic":true},"retain":3}])");
        QTest::newRow("trailing formatting retain")
            << base << QByteArray(R"([{"retain":7},{"attributes":{"list":"bullet"},"retain":1}])");
        // Retains count in the base, not in the text as edited: after the "1" the four units are
        // "b", "cd" and the image, so the delete takes "e".
        QTest::newRow("two separate edits")
            << base << QByteArray(R"([{"retain":1},{"insert":"1"},{"retain":4},{"delete":1},{"insert":"2"}])");
        QTest::newRow("paste with formatting")
            << base << QByteArray(R"([{"retain":5},{"attributes":{"link":"u"},"insert":"p"},{"insert":{"divider":"hr"}}])");
        QTest::newRow("a plain retain only") << base << QByteArray(R"([{"retain":4}])");
        QTest::newRow("nothing") << base << QByteArray("[]");
    }
    void applyInPlaceEqualsCompose()
    {
        using namespace mail_delta_test;
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, change);
        MailDelta document = delta(base.constData());
        // Composed first, because apply changes the document itself. Both its return value and the
        // document left behind are then compared.
        const MailDelta expected = document.compose(delta(change.constData()));
        QCOMPARE(text(document.apply(delta(change.constData()))), text(expected));
        QCOMPARE(document, expected);
    }
    void applyInPlaceEqualsComposeOnRandomChanges()
    {
        using namespace mail_delta_test;
        QRandomGenerator random(23);
        for (int round = 0; round < 500; ++round) {
            MailDelta document = randomDocument(random);
            const MailDelta change = document.diff(randomDocument(random));
            const MailDelta expected = document.compose(change);
            QCOMPARE(document.apply(change), expected);
        }
    }

    void composeDeltaOnBody()
    {
        const QJsonArray body = QJsonDocument::fromJson(R"([{"insert":"Hi\n"}])").array();
        const std::optional<QJsonArray> result
            = mailComposeDelta(body, QJsonDocument::fromJson(R"([{"retain":2},{"insert":"!"}])").array());
        // Must come before the dereference below: QVERIFY leaves the test when there is no result.
        QVERIFY(result);
        QCOMPARE(*result, QJsonDocument::fromJson(R"([{"insert":"Hi!\n"}])").array());
        // A change that reaches past the body does not fit.
        QVERIFY(!mailComposeDelta(body, QJsonDocument::fromJson(R"([{"retain":3},{"delete":1}])").array()));
        QVERIFY(!mailComposeDelta(body, QJsonDocument::fromJson(R"([{"retain":"x"}])").array()));
        // The body has to be a document, so a retain in it is refused even though the change is
        // empty.
        QVERIFY(!mailComposeDelta(QJsonDocument::fromJson(R"([{"retain":1}])").array(), QJsonArray()));
    }
};

MERVANTA_TEST_GUILESS_MAIN(MailDeltaTest)
#include "tst_mail_delta.moc"

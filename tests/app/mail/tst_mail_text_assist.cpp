/*
 * Plays typed, pasted and remote changes into an in-memory document and checks which words the
 * tracker capitalises or replaces. A change is composed into the document, moves the caret and is
 * then noted by the tracker, whose answer says which passes to run; a fix found by a pass goes
 * back through the same steps as a local change. Test functions build their own Typist, so no
 * document, caret or candidate carries over from one to the next.
 */
#include "app/mail/editor/engine/mail_text_assist_tracker.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

namespace mail_text_assist_test {

// An editor document typed into one character at a time, with the passes
// run after each change as the assist runs them (capitalisation, then
// replacement), the caret after the typed character.
struct Typist {
    // The lone line end closes the document; typing goes in before it, and text() chops it off
    // again.
    MailDelta document = MailDelta().insert(QStringLiteral("\n"));
    MailTextAssistTracker tracker;
    bool spellCheck = true;
    bool autoCapitalize = true;
    QHash<QString, QString> table;
    qsizetype caret = 0;

    // The passes read the document and caret as they are after the change, so both are updated
    // first. A fix re-enters here with remote false and is itself noted; the recursion ends once
    // no pass is asked for or a pass gives a change without ops.
    void apply(const MailDelta& change, bool remote = false)
    {
        document = document.compose(change);
        // A local insert at the caret moves it; a remote one does not.
        caret = change.transformPosition(caret, remote);
        const MailTextAssistTracker::Passes passes = tracker.noteChange(change, remote, spellCheck, autoCapitalize);
        if (passes.capitalise) {
            const MailDelta fix = tracker.capitalisationChange(document, caret);
            if (!fix.ops().isEmpty())
                apply(fix);
        }
        if (passes.replace) {
            // The word is lower-cased for the lookup, so table keys have to be lower case.
            const MailDelta fix = tracker.replacementChange(document, [this](const QString& word) {
                return table.contains(word.toLower()) ? std::optional(table.value(word.toLower())) : std::nullopt;
            });
            if (!fix.ops().isEmpty())
                apply(fix);
        }
    }
    void type(const QString& text, const QJsonObject& attributes = {})
    {
        // The caret is read afresh for each character, because a fix made in between may have
        // moved it.
        for (QChar c : text)
            apply(MailDelta().retain(caret).insert(QString(c), attributes));
    }
    QString text() const { return mailDocumentText(document).chopped(1); }
};

// The mail editors' capitalisation and replacement passes over typed,
// pasted and remote changes.
class MailTextAssistTrackerTest : public QObject {
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("autoCapitalize");
        QTest::addColumn<QString>("shown");
        // Both the h at the document start and the w after the full stop and space are sentence
        // starts.
        QTest::newRow("sentences") << "hello. world" << true << "Hello. World";
        QTest::newRow("off") << "hello. world" << false << "hello. world";
        QTest::newRow("two capitals, word left") << "HEllo " << true << "Hello ";
        QTest::newRow("two capitals, still typing") << "HEllo" << true << "HEllo";
        QTest::newRow("all capitals") << "HELLO " << true << "HELLO ";
        QTest::newRow("capitals at both ends") << "HEllO " << true << "HEllO ";
        QTest::newRow("after a line break") << "one\ntwo" << true << "One\nTwo";
    }
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, autoCapitalize);
        QFETCH(QString, shown);
        Typist typist;
        typist.autoCapitalize = autoCapitalize;
        typist.type(typed);
        QCOMPARE(typist.text(), shown);
    }

    void fixesKeepFormatting()
    {
        Typist typist;
        typist.type(QStringLiteral("HEllo"), {{"bold", true}});
        typist.type(QStringLiteral(" "));
        MailDelta expected;
        // The space was typed without attributes, so it joins the closing line end in one plain
        // run, while the corrected word stays bold.
        expected.insert(QStringLiteral("Hello"), {{"bold", true}}).insert(QStringLiteral(" \n"));
        QCOMPARE(typist.document, expected);
    }

    void typedWordIsReplacedWithItsFormatting()
    {
        Typist typist;
        typist.autoCapitalize = false;
        typist.table.insert(QStringLiteral("teh"), QStringLiteral("the"));
        typist.type(QStringLiteral("see "));
        typist.type(QStringLiteral("teh"), {{"italic", true}});
        typist.type(QStringLiteral("."));
        MailDelta expected;
        expected.insert(QStringLiteral("see ")).insert(QStringLiteral("the"), {{"italic", true}}).insert(".\n");
        QCOMPARE(typist.document, expected);
    }

    void pastedTextIsNotReplaced()
    {
        Typist typist;
        typist.autoCapitalize = false;
        typist.table.insert(QStringLiteral("teh"), QStringLiteral("the"));
        // The four characters arrive in one insert, so no word was typed even though the text ends
        // with a space.
        typist.apply(MailDelta().insert(QStringLiteral("teh ")));
        QCOMPARE(typist.text(), QStringLiteral("teh "));
        // Nor with spell checking off.
        typist.spellCheck = false;
        typist.type(QStringLiteral("teh "));
        QCOMPARE(typist.text(), QStringLiteral("teh teh "));
    }

    // A remote change is neither capitalised nor replaced, but the positions
    // remembered locally move with it.
    void remoteChangesOnlyMovePositions()
    {
        Typist typist;
        typist.table.insert(QStringLiteral("teh"), QStringLiteral("the"));
        typist.apply(MailDelta().insert(QStringLiteral("hello. teh ")), true);
        QCOMPARE(typist.text(), QStringLiteral("hello. teh "));
        QVERIFY(typist.tracker.candidates().isEmpty());

        Typist local;
        local.type(QStringLiteral("HEllo"));
        // Candidates are keyed by the position where the word starts: 0 here, and 3 once the three
        // characters of "ab " are inserted before it. The caret moves from 5 to 8 with them, so
        // the space typed next still ends the word.
        QCOMPARE(local.tracker.candidates().contains(0), true);
        // Someone else types at the start while the word is being written.
        local.apply(MailDelta().insert(QStringLiteral("ab ")), true);
        QVERIFY(!local.tracker.candidates().contains(0));
        QVERIFY(local.tracker.candidates().contains(3));
        local.type(QStringLiteral(" "));
        QCOMPARE(local.text(), QStringLiteral("ab Hello "));
    }

    void switchingCapitalisationOffDropsCandidates()
    {
        Typist typist;
        typist.type(QStringLiteral("HEll"));
        QVERIFY(!typist.tracker.candidates().isEmpty());
        typist.tracker.dropCapitalisation();
        typist.autoCapitalize = false;
        // The space ends the word, yet with its candidate dropped the second capital stays.
        typist.type(QStringLiteral("o "));
        QCOMPARE(typist.text(), QStringLiteral("HEllo "));
    }

    void embedsCountOnePosition()
    {
        Typist typist;
        // The picture takes position 0 and its line end position 1, so the caret moves to 2 and
        // the x typed there starts a line.
        typist.apply(MailDelta().insertEmbed({{"image", "data:image/png;base64,AA=="}}).insert(QStringLiteral("\n")));
        typist.type(QStringLiteral("x. y"));
        QCOMPARE(typist.text(), QString(QChar(0xFFFC)) + QStringLiteral("\nX. Y"));
        // Right after a picture is no sentence start.
        typist.apply(MailDelta().retain(typist.caret).insertEmbed({{"divider", "hr"}}));
        typist.type(QStringLiteral("z"));
        QVERIFY(typist.text().endsWith(QString(QChar(0xFFFC)) + u'z'));
    }
};

} // namespace mail_text_assist_test

using mail_text_assist_test::MailTextAssistTrackerTest;
MERVANTA_TEST_GUILESS_MAIN(MailTextAssistTrackerTest)
#include "tst_mail_text_assist.moc"

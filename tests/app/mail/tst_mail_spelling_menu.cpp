/*
 * Checks which spelling corrections a mail editor offers at a text position and what choosing one
 * does to the mail and the preferences. A body is loaded into the editor, correctionsAt returns a
 * map with the word, its range and the suggestions, or an invalid variant, and chooseCorrection
 * takes these values back to make the edit. The word list, preferences, document and editor are
 * shared by all the tests, so init sets them up again and builds a new assist state before each
 * one.
 */
#include "app/core/preferences.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/input/engine/spell_checker.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/editor/states/mail_text_assist_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QTest>
#include <QTextDocument>

using namespace mervanta;

namespace mail_spelling_menu_test {

// QJsonObject keeps its keys sorted, so expected texts put "attributes" before "insert" whatever
// order was loaded.
QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The right-click menu of a mail editor: the corrections of the misspelled
// word under the pointer, choosing one, and adding a word to the
// dictionary, over a word list of the test's own.
class MailSpellingMenuTest : public QObject {
    Q_OBJECT

    SpellCheckWordList m_words;
    Preferences m_preferences;
    QTextDocument m_document;
    MailEditorState m_editor;
    // Declared last and so destroyed first, before the preferences, words and editor it works
    // with.
    std::unique_ptr<MailTextAssistState> m_assist;

    // The body must be a JSON array of inserts. Text that does not parse gives an empty array
    // without any error here.
    void load(const char* body)
    {
        m_editor.load(QJsonDocument::fromJson(body).array());
    }

private slots:
    void init()
    {
        // A small fixed list makes the suggestions predictable: "world" is the first one expected
        // for "wrold".
        m_words.unregisterEnglish();
        m_words.registerEnglishWords({"the", "tea", "ten", "cat", "hello", "world", "i"});
        // Puts back what tests change: one turns the spelling check off, another leaves a text
        // replacement behind.
        m_preferences.setSpellCheckValue(true);
        m_preferences.setAutoCapitalizeValue(false);
        test::awaitTask(m_preferences.setTextReplacements({}));
        m_editor.attachDocument(&m_document);
        m_assist = std::make_unique<MailTextAssistState>(m_preferences, std::make_unique<SpellChecker>(m_words));
        m_assist->setEditor(&m_editor);
    }
    void cleanup()
    {
        m_assist.reset();
    }

    // Where a right click finds a word with corrections: on it, right after
    // it (the position before is taken), and nowhere else.
    void correctionsAt_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("word");
        QTest::newRow("first letter") << 6 << "wrold";
        QTest::newRow("inside") << 8 << "wrold";
        // In "hello wrold" the word covers positions 6 to 10, so 11 is just behind it and the
        // lookup falls back to 10. At 13 the position before is a space too, so nothing is found.
        QTest::newRow("right after the word") << 11 << "wrold";
        QTest::newRow("a correct word") << 2 << "";
        QTest::newRow("in the space after a correct word") << 5 << "";
        QTest::newRow("in the run of spaces") << 13 << "";
        QTest::newRow("past the end") << 40 << "";
    }
    void correctionsAt()
    {
        QFETCH(int, position);
        QFETCH(QString, word);
        load(R"([{"insert":"hello wrold   \n"}])");
        const QVariant corrections = m_assist->correctionsAt(position);
        if (word.isEmpty()) {
            QVERIFY2(!corrections.isValid(), qPrintable(corrections.toMap().value("word").toString()));
            return;
        }
        const QVariantMap map = corrections.toMap();
        QCOMPARE(map.value("word").toString(), word);
        QCOMPARE(map.value("start").toInt(), 6);
        // The end is exclusive: 6 plus five letters is 11.
        QCOMPARE(map.value("end").toInt(), 11);
        QCOMPARE(map.value("suggestions").toStringList().value(0), QStringLiteral("world"));
    }

    void spellCheckOffOffersNothing()
    {
        load(R"([{"insert":"wrold\n"}])");
        // Turned off after loading, so the setting must also apply to text that is already in the
        // editor.
        m_preferences.setSpellCheckValue(false);
        QVERIFY(!m_assist->correctionsAt(2).isValid());
    }

    // A correction replaces the word in its formatting, leaves the caret
    // after it, is reported as one edit and is remembered as a replacement.
    void choosingACorrection()
    {
        load(R"([{"insert":"a "},{"insert":"wrold","attributes":{"bold":true}},{"insert":" b\n"}])");
        // Both spies are made after the load, so only the signals of the correction are counted.
        QSignalSpy edited(&m_editor, &MailEditorState::edited);
        QSignalSpy selection(&m_editor, &MailEditorState::selectionRequested);
        const QVariantMap map = m_assist->correctionsAt(3).toMap();
        m_assist->chooseCorrection(map.value("start").toInt(), map.value("end").toInt(),
                                   map.value("word").toString(), QStringLiteral("world"));
        QCOMPARE(json(m_editor.bodyJson()),
                 QByteArray(R"([{"insert":"a "},{"attributes":{"bold":true},"insert":"world"},{"insert":" b\n"}])"));
        QCOMPARE(edited.size(), 1);
        QCOMPARE(selection.size(), 1);
        // The word starts at 2, after "a ", and is five letters long, so the caret lands at 7;
        // equal start and end mean that nothing is selected.
        QCOMPARE(selection.at(0).at(0).toInt(), 7);
        QCOMPARE(selection.at(0).at(1).toInt(), 7);
        // Waits for the replacement, which may be stored only after chooseCorrection has returned.
        QTRY_COMPARE(m_preferences.textReplacements().size(), 1);
        QCOMPARE(m_preferences.textReplacements().first().first, QStringLiteral("wrold"));
    }

    // The menu was made for a word that has changed meanwhile: nothing is
    // replaced.
    void aStaleCorrectionChangesNothing()
    {
        load(R"([{"insert":"hello wrold\n"}])");
        const QVariantMap map = m_assist->correctionsAt(7).toMap();
        // The two letters move the word from 6-11 to 8-13, so the remembered range now holds "o
        // wro". That differs from the word passed along, and the correction is dropped.
        m_editor.applyRemote(MailDelta().insert(QStringLiteral("xy")));
        // Made after the remote change, so that change cannot be counted as an edit.
        QSignalSpy edited(&m_editor, &MailEditorState::edited);
        m_assist->chooseCorrection(map.value("start").toInt(), map.value("end").toInt(),
                                   map.value("word").toString(), QStringLiteral("world"));
        QCOMPARE(edited.size(), 0);
        QCOMPARE(json(m_editor.bodyJson()), QByteArray(R"([{"insert":"xyhello wrold\n"}])"));
    }

    void addingToTheDictionary()
    {
        load(R"([{"insert":"Wrold\n"}])");
        QVERIFY(m_assist->correctionsAt(1).isValid());
        m_assist->addToDictionary(QStringLiteral("Wrold"));
        // The word is added with a capital but must be valid in lower case too.
        QVERIFY(m_words.isWordValid(QStringLiteral("wrold")));
        // Asked again without reloading, so the new word must count at once for text already open.
        QVERIFY(!m_assist->correctionsAt(1).isValid());
    }
};

} // namespace mail_spelling_menu_test

using mail_spelling_menu_test::MailSpellingMenuTest;
MERVANTA_TEST_MAIN(MailSpellingMenuTest)
#include "tst_mail_spelling_menu.moc"

// The auto-correct page's state over in-memory preferences: searching,
// adding, editing, deleting and emptying the table with its log events, and
// the entry dialog's checks.

#include "app/core/preferences.h"
#include "app/settings/states/auto_correct_dialog_state.h"
#include "app/settings/states/auto_correct_state.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

namespace {

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// content. An entry without a "key" would show up as an empty string.
QStringList keysOf(const QVariantList& entries)
{
    QStringList keys;
    for (const QVariant& entry : entries)
        keys << entry.toMap().value(QStringLiteral("key")).toString();
    return keys;
}

} // namespace

class TestAutoCorrect : public QObject {
    Q_OBJECT

private slots:
    void searching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("keys");
        // The order is by code unit: "Z" (0x5A) comes before "b" (0x62), so "Zed" leads although
        // it would be last in a dictionary.
        QTest::newRow("everything, by key") << "" << QStringList{"Zed", "brb", "omw", "teh"};
        // The query is trimmed first, so spaces alone mean no filter, not a search for spaces.
        QTest::newRow("blank query") << "   " << QStringList{"Zed", "brb", "omw", "teh"};
        QTest::newRow("key") << "te" << QStringList{"teh"};
        // "RIGHT" is found inside "Be Right Back": replacements are matched in part and without
        // regard to case.
        QTest::newRow("replacement in any case") << "RIGHT" << QStringList{"brb"};
        QTest::newRow("spaces around") << "  way " << QStringList{"omw"};
        // The key "Zed" differs in case, and its replacement "z" does not contain "zed", so
        // neither side matches.
        QTest::newRow("key is compared as stored") << "zed" << QStringList{};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void searching()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, keys);
        // Keys are lower case when the table is built by the preferences; an
        // upper-case key shows the code-unit order and the case-sensitive key
        // match.
        const TextReplacementTable table{
            {"teh", "the"}, {"omw", "on my way"}, {"brb", "Be Right Back"}, {"Zed", "z"}};
        QStringList shown;
        // filtered() takes the table as an argument, so this case needs no preferences and can use
        // a key they would have lower-cased.
        for (const auto& entry : AutoCorrectState::filtered(table, query))
            shown << entry.first;
        QCOMPARE(shown, keys);
    }

    void editingTheTable()
    {
        Preferences preferences;
        AutoCorrectState state(preferences);
        QStringList events;
        state.setLogger([&events](const QString& event) { events << event; });
        QSignalSpy entriesChanged(&state, &AutoCorrectState::entriesChanged);
        QVERIFY(state.tableEmpty());

        state.addDialogOpened();
        // The key is stored in lower case. This replacement is also stored as "the", whereas
        // "iPhone" below keeps its capital, so replacements are not simply lower-cased.
        state.add(QStringLiteral("Teh"), QStringLiteral("The"));
        state.add(QStringLiteral("iphone"), QStringLiteral("iPhone"));
        state.add(QStringLiteral("omw"), QStringLiteral("on my way"));
        // The preferences keep the order of adding, while entries() is sorted by key. The two
        // comparisons therefore expect the same three entries in different orders.
        QCOMPARE(preferences.textReplacements(),
                 (TextReplacementTable{{"teh", "the"}, {"iphone", "iPhone"}, {"omw", "on my way"}}));
        QCOMPARE(keysOf(state.entries()), (QStringList{"iphone", "omw", "teh"}));
        QVERIFY(!state.tableEmpty());
        // One signal for each of the three additions.
        QCOMPARE(entriesChanged.count(), 3);

        // An existing key takes the new replacement.
        state.add(QStringLiteral("teh"), QStringLiteral("ten"));
        // "teh" was first in the table and is now last: adding an existing key moves its entry to
        // the end as well as changing the text.
        QCOMPARE(preferences.textReplacements().last(), (std::pair<QString, QString>{"teh", "ten"}));
        // A new key for an entry drops the old key and replaces what the new
        // key had.
        state.editDialogOpened();
        // Before this call the table holds iphone, omw and teh. Renaming teh to omw merges two
        // entries into one, so two remain and the text is the one given here.
        state.edit(QStringLiteral("teh"), QStringLiteral("omw"), QStringLiteral("on my way!"));
        QCOMPARE(preferences.textReplacements(),
                 (TextReplacementTable{{"iphone", "iPhone"}, {"omw", "on my way!"}}));

        // The key "iphone" does not match an upper-case query; the entry is found through its
        // replacement "iPhone".
        state.setQuery(QStringLiteral("PHONE"));
        QCOMPARE(keysOf(state.entries()), QStringList{"iphone"});
        state.remove(QStringLiteral("iphone"));
        QCOMPARE(keysOf(state.entries()), QStringList{});
        // The query is still set, so the visible list is empty while "omw" remains in the table.
        // tableEmpty() looks at the table, not at the filtered list.
        QVERIFY(!state.tableEmpty());

        state.clearAll();
        QVERIFY(state.tableEmpty());
        // Opening a dialog and clearing are logged; the add, edit and remove calls above left no
        // event.
        QCOMPARE(events, (QStringList{"auto_correct_add_dialog_opened", "auto_correct_edit_dialog_opened",
                                      "auto_correct_cleared"}));
    }

    void dialogChecks_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("replacement");
        // "rejected" concerns only the characters of the word, while "valid" covers the whole
        // entry. An empty word is therefore not rejected and still not valid.
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << "x" << false << false;
        QTest::newRow("word and replacement") << "teh" << "the" << false << true;
        QTest::newRow("spaces around") << "  teh " << " the  " << false << true;
        QTest::newRow("letters and digits") << "b4" << "before" << false << true;
        QTest::newRow("two words") << "two words" << "x" << true << false;
        QTest::newRow("apostrophe") << "can't" << "cannot" << true << false;
        // Only ASCII letters and digits are accepted in the word, so an accented letter is refused
        // like a space or an apostrophe.
        QTest::newRow("letter outside ASCII") << "na\u00efve" << "naive" << true << false;
        QTest::newRow("no replacement") << "teh" << "  " << false << false;
        QTest::newRow("same text") << "the" << "the" << false << false;
        // The comparison of word and replacement is case-sensitive, so correcting only the
        // capitals is a real entry, unlike "the" for "the" above.
        QTest::newRow("letter case alone") << "iphone" << "iPhone" << false << true;
    }
    void dialogChecks()
    {
        QFETCH(QString, original);
        QFETCH(QString, replacement);
        QFETCH(bool, rejected);
        QFETCH(bool, valid);
        AutoCorrectDialogState dialog;
        dialog.setOriginal(original);
        dialog.setReplacement(replacement);
        QCOMPARE(dialog.originalRejected(), rejected);
        QCOMPARE(dialog.valid(), valid);
        // result() is an invalid QVariant as long as the entry is not valid, so the map is read
        // only in the valid rows. Its texts come back trimmed.
        QCOMPARE(dialog.result().isValid(), valid);
        if (valid) {
            const QVariantMap result = dialog.result().toMap();
            QCOMPARE(result.value(QStringLiteral("original")).toString(), original.trimmed());
            QCOMPARE(result.value(QStringLiteral("replacement")).toString(), replacement.trimmed());
        }
    }

    void editingNeedsAChange()
    {
        AutoCorrectDialogState dialog;
        // edit() remembers the pair it loads. A pair that would be valid as a new entry is not
        // valid here until it differs from the remembered one.
        dialog.edit(QStringLiteral("teh"), QStringLiteral("the"));
        QVERIFY(dialog.editing());
        QVERIFY(!dialog.valid());
        // Compared after trimming, so added spaces are no change.
        dialog.setReplacement(QStringLiteral(" the "));
        QVERIFY(!dialog.valid());
        dialog.setReplacement(QStringLiteral("The"));
        QVERIFY(dialog.valid());
        // The replacement is put back first, so that the new word alone has to make the entry
        // valid.
        dialog.setReplacement(QStringLiteral("the"));
        dialog.setOriginal(QStringLiteral("tge"));
        QVERIFY(dialog.valid());
        dialog.reset();
        QVERIFY(!dialog.editing());
        QCOMPARE(dialog.original(), QString());
    }
};

MERVANTA_TEST_MAIN(TestAutoCorrect)
#include "tst_auto_correct.moc"

/*
 * Checks how an e-mail address, a user name and a shown name are picked from what is known of a
 * contact. The first two go through the aliases in order, trim blanks and give an empty optional
 * when none fits. The third falls back to another name when the nickname is missing or blank.
 */
#include "app/utils/contact_aliases.h"
#include "tests/support/optional_text.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

class ContactAliasesTest : public QObject {
    Q_OBJECT

private slots:
    void email_data()
    {
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<OptionalText>("email");
        // "bob" has no @ and is passed over; the second alias wins over the third because it comes
        // first, and it loses its blanks.
        QTest::newRow("first with @, trimmed") << QStringList{"bob", " bob@example.org ", "b@x.org"}
                                               << OptionalText("bob@example.org");
        QTest::newRow("none") << QStringList{"bob", "12345"} << OptionalText();
        QTest::newRow("no aliases") << QStringList{} << OptionalText();
    }
    void email()
    {
        QFETCH(QStringList, aliases);
        QFETCH(OptionalText, email);
        QCOMPARE(getContactEmail(aliases), email);
    }

    void username_data()
    {
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<OptionalText>("username");
        // Digits alone and e-mail addresses don't count as user names, so the third alias is the
        // one taken.
        QTest::newRow("digits, e-mail, then a blank-padded name")
            << QStringList{"123456", "alice@example.org", "  alice  "} << OptionalText("alice");
        // The length runs from 3 to 254 characters, both included; this row, the next and the two
        // with long names sit on the edges.
        QTest::newRow("too short") << QStringList{"ab"} << OptionalText();
        QTest::newRow("shortest") << QStringList{"abc"} << OptionalText("abc");
        QTest::newRow("digits with a letter") << QStringList{"123a"} << OptionalText("123a");
        QTest::newRow("every allowed sign") << QStringList{"a_b.c+d-e"} << OptionalText("a_b.c+d-e");
        QTest::newRow("inner blank") << QStringList{"al ice"} << OptionalText();
        QTest::newRow("non-ASCII letter") << QStringList{"jürgen"} << OptionalText();
        QTest::newRow("254 characters") << QStringList{QString(254, QLatin1Char('a'))}
                                        << OptionalText(QString(254, QLatin1Char('a')));
        QTest::newRow("255 characters") << QStringList{QString(255, QLatin1Char('a'))} << OptionalText();
        QTest::newRow("trailing line break trimmed") << QStringList{"carol\n"} << OptionalText("carol");
    }
    void username()
    {
        QFETCH(QStringList, aliases);
        QFETCH(OptionalText, username);
        QCOMPARE(getContactUsername(aliases), username);
    }

    void shownName_data()
    {
        QTest::addColumn<OptionalText>("nickname");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << OptionalText() << QStringLiteral("ben User");
        QTest::newRow("nickname") << OptionalText(QStringLiteral("Benny")) << QStringLiteral("Benny");
        // An empty or blank nickname counts as none; otherwise the contact would be shown without
        // a visible name.
        QTest::newRow("empty") << OptionalText(QString()) << QStringLiteral("ben User");
        QTest::newRow("blank") << OptionalText(QStringLiteral("  ")) << QStringLiteral("ben User");
    }
    void shownName()
    {
        QFETCH(OptionalText, nickname);
        QFETCH(QString, shown);
        QCOMPARE(contactShownName(nickname, QStringLiteral("ben User")), shown);
    }
};

MERVANTA_TEST_GUILESS_MAIN(ContactAliasesTest)
#include "tst_contact_aliases.moc"

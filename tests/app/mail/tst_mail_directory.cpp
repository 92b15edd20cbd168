/*
 * Exercises a directory that resolves aliases, addresses and ids to one contact, ranks suggestions
 * for a typed query and hands its content to another engine as a snapshot. Every test builds its
 * own MailDirectory and calls offline on it before it registers or looks up anything, so ids
 * already have a text form when they are needed. Contacts come from small numbers through person
 * and uid, and ids reduces the suggestions to a list whose order can be compared.
 */
#include "app/mail/engine/mail_directory.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

namespace mail_directory_test {

// The number fills the first field of the QUuid and the rest stays zero, so equal numbers give
// equal ids: uid(1) is 00000001-0000-0000-0000-000000000000. Zero would give the null QUuid, so
// the tests count from 1.
Uid uid(int n)
{
    return Uid(QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// The group flag keeps its default here; a test that wants a group sets it on the result before
// calling registerGroup.
MailDirectoryContact person(int n, const QString& display, const QString& mainAlias, const QStringList& aliases = {},
                            std::optional<QString> nickname = std::nullopt)
{
    MailDirectoryContact contact;
    contact.uid = uid(n);
    contact.display = display;
    contact.mainAlias = mainAlias;
    contact.aliases = aliases;
    contact.nickname = nickname;
    return contact;
}

// A directory that writes identifiers without the core library.
void offline(MailDirectory& directory)
{
    // The expectations build id texts with the same WithoutBraces form, so the two can be compared
    // as strings.
    directory.uidText = [](const Uid& id) { return id.value().toString(QUuid::WithoutBraces); };
}

QStringList ids(const QList<MailSuggestion>& suggestions)
{
    QStringList list;
    for (const MailSuggestion& suggestion : suggestions)
        list.append(suggestion.id);
    return list;
}

} // namespace mail_directory_test

class MailDirectoryTest : public QObject {
    Q_OBJECT

private slots:
    void aliasesLeadToOnePerson()
    {
        using namespace mail_directory_test;
        MailDirectory directory;
        offline(directory);
        directory.registerContact(person(1, "Alice W", "Alice", {"alice.w", "Alice"}));
        // The upper case and the trailing space differ from the registered "Alice", so this finds
        // the contact only if lookups trim and ignore case.
        const MailDirectoryContact* byMain = directory.contactFor("ALICE ");
        const MailDirectoryContact* byOther = directory.contactFor("alice.w");
        QVERIFY(byMain && byOther);
        QCOMPARE(byMain->uid, byOther->uid);
        QCOMPARE(directory.personFor("ALICE "), directory.personFor("alice.w"));
        // The address is the main alias in lower case, whichever alias led to the person.
        QCOMPARE(directory.personFor("alice.w").address, QStringLiteral("alice"));
        QCOMPARE(directory.uidFor(" Alice.W"), uid(1));
        QCOMPARE(directory.addressFor(uid(1)), QStringLiteral("alice"));
        // Unknown ids fall back to their text form; unknown addresses name themselves.
        QCOMPARE(directory.addressFor(uid(9)), uid(9).value().toString(QUuid::WithoutBraces));
        QCOMPARE(directory.personFor("Zed@x").name, QStringLiteral("Zed@x"));
        // No alias with "@": the main alias as written.
        QCOMPARE(directory.preferredAddress("alice"), QStringLiteral("Alice"));
        // Here an alias contains "@", so it wins over the main alias "bob".
        directory.registerContact(person(2, "Bob", "bob", {"bob@mail.example"}));
        QCOMPARE(directory.preferredAddress("BOB"), QStringLiteral("bob@mail.example"));
        QCOMPARE(directory.preferredAddress("nobody"), QStringLiteral("nobody"));
    }

    void meBeforeAndAfterRegistration()
    {
        using namespace mail_directory_test;
        MailDirectory directory;
        offline(directory);
        // Until registerMe runs, "me" stands in as the own address and has no uid.
        QVERIFY(directory.isMe("me"));
        QVERIFY(!directory.uidFor("me"));
        // With both optional fields empty the name falls back to the address exactly as written,
        // while the address itself is trimmed and put in lower case.
        directory.registerMe({uid(5), " Me@Home ", std::nullopt, std::nullopt});
        QCOMPARE(directory.me().address, QStringLiteral("me@home"));
        QCOMPARE(directory.me().name, QStringLiteral(" Me@Home "));
        QCOMPARE(directory.uidFor("ME@home"), uid(5));
        QCOMPARE(directory.addressFor(uid(5)), QStringLiteral("me@home"));
        directory.clear();
        QCOMPARE(directory.me().address, QStringLiteral("me"));
        QVERIFY(!directory.ownUid());
    }

    void mergeKeepsFirstSpelling()
    {
        MailDirectory directory;
        mail_directory_test::offline(directory);
        // "bob" repeats "Bob" from the first list and "Carol" repeats "carol", so the spelling met
        // first stays in both cases.
        QCOMPARE(directory.mergeAddresses({"Bob"}, {"bob", "carol", "Carol"}), (QStringList{"Bob", "carol"}));
        // Two aliases of one contact count once.
        directory.registerContact(mail_directory_test::person(1, "Alice", "alice", {"alice@x"}));
        QCOMPARE(directory.mergeAddresses({"alice@x"}, {"Alice", "dan"}), (QStringList{"alice@x", "dan"}));
    }

    void rankedSuggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("exclude");
        QTest::addColumn<QStringList>("ids");
        // Five names are listed and mid(0, 4) cuts off "anton", which also starts with "a" but
        // comes after the limit.
        QTest::newRow("own first, at most four")
            << "a" << QStringList() << QStringList{"anna@me", "adam", "alma", "andy", "anton"}.mid(0, 4);
        // "mark" starts with the query; "alma" and "gamma" only contain it further in.
        QTest::newRow("prefix before contained")
            << "ma" << QStringList() << QStringList{"mark", "alma", "gamma-group"};
        QTest::newRow("own never when already in the field")
            << "anna" << QStringList{" ANNA@me"} << QStringList();
        QTest::newRow("blank query") << "   " << QStringList() << QStringList();
        // "andy" is found through the nickname "Zz top", the group through its display name "Gamma
        // zz".
        QTest::newRow("nickname and other aliases") << "zz" << QStringList() << QStringList{"andy", "gamma-group"};
        // Only "andy" matches "and", and the excluded "andrew@x" is another alias of that same
        // contact, so nothing is left.
        QTest::newRow("excluded by any alias") << "and" << QStringList{"andrew@x"} << QStringList();
    }

    void rankedSuggestions()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, exclude);
        QFETCH(QStringList, ids);
        using namespace mail_directory_test;
        MailDirectory directory;
        offline(directory);
        directory.registerMe({uid(100), "anna@me", QStringLiteral("Anna Self"), std::nullopt});
        directory.registerContact(person(1, "Zora", "anton"));
        directory.registerContact(person(2, "Adam", "adam"));
        directory.registerContact(person(3, "Alma", "alma"));
        directory.registerContact(person(4, "Andy", "andy", {"andrew@x"}, QStringLiteral("Zz top")));
        directory.registerContact(person(6, "Mark", "mark"));
        MailDirectoryContact group = person(50, "Gamma zz", "gamma");
        group.group = true;
        directory.registerGroup(group);
        QStringList expected = ids;
        // A group is suggested under the text of its uid instead of its alias, so the
        // "gamma-group" in the rows is swapped for that text. Rows without it stay as they are.
        expected.replaceInStrings("gamma-group", uid(50).value().toString(QUuid::WithoutBraces));
        // The fetched ids variable hides the helper of the same name, hence the qualified call.
        QCOMPARE(mail_directory_test::ids(directory.contactSuggestions(query, exclude)), expected);
    }

    void snapshotRebuildsAnotherEnginesDirectory()
    {
        using namespace mail_directory_test;
        MailDirectory main;
        offline(main);
        main.registerMe({uid(100), "me@x", QStringLiteral("Me"), std::nullopt});
        main.registerContact(person(1, "Alice", "Alice", {"alice@x"}));
        MailDirectoryContact group = person(50, "Team", "team");
        group.group = true;
        main.registerGroup(group);

        MailDirectory popOut;
        offline(popOut);
        const QList<MailSuggestion> suggestions = popOut.applySnapshot(main.snapshot());
        QCOMPARE(popOut.me().address, QStringLiteral("me@x"));
        QCOMPARE(popOut.personFor("ALICE@x").name, QStringLiteral("Alice"));
        QVERIFY(popOut.contains("alice"));
        // One contact and one group: the own person travels in the snapshot but is not among the
        // suggestions.
        QCOMPARE(suggestions.size(), 2);
        QVERIFY(suggestions[0].group);
        // The main alias comes first, in lower case, followed by the others.
        QCOMPARE(suggestions[1].aliases, (QStringList{"alice", "alice@x"}));
        // The two directories are separate: the main one is untouched.
        popOut.clear();
        QCOMPARE(main.me().address, QStringLiteral("me@x"));
        // One directory per engine context.
        QObject contextA;
        QObject contextB;
        QVERIFY(&MailDirectory::of(contextA) == &MailDirectory::of(contextA));
        QVERIFY(&MailDirectory::of(contextA) != &MailDirectory::of(contextB));
    }
};

MERVANTA_TEST_GUILESS_MAIN(MailDirectoryTest)
#include "tst_mail_directory.moc"

// The signed-in session against the local core library over real bytes:
// identifiers, the user directory with contacts and live lists, the own
// aliases and profile, the connection state, and the encrypted settings
// store. Two or three profiles share one service in one process; each call
// acts on the profile chosen last.

#include "api/app/app.h"
#include "api/codec/printed_form.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/members_calls.h"
#include "api/contacts/uid.h"
#include "api/contacts/user_contact_calls.h"
#include "api/errors/core_error.h"
#include "api/errors/generic_error.h"
#include "api/messaging/contact_resolver_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/online_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "api/settings/setting_key.h"
#include "api/settings/settings_storage_calls.h"
#include "api/transport/core_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/spawned_process.h"
#include "tests/support/test_registry.h"

#include <QDirIterator>
#include <QProcessEnvironment>
#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;
using mervanta::test::firstOf;
using mervanta::test::itemsOf;
using mervanta::test::currentSession;

namespace {

// The identifier of the profile chosen last, taken from the first item of the own contact's live
// stream. To use one user's uid under another profile, save it before the switch: after useProfile
// the same call answers for the new profile.
Uid ownUid()
{
    return UserContactCalls::uid(firstOf(MessagingCalls::userContact(currentSession())));
}

// Runs a directory search to its end and keeps the name of each step, so that a test can compare
// the whole course and not just the outcome, e.g. {"pending", "found"}.
QStringList resolveItems(const QString& alias)
{
    QStringList names;
    for (const ResolveResult& item : itemsOf(ContactResolverCalls::resolve(MessagingCalls::contactResolver(currentSession()), alias))) {
        // The variant's index picks the name, so variantNames has to list the alternatives in the
        // order of the variant.
        names << QString::fromLatin1(ResolveResult::variantNames[item.value.index()]);
    }
    return names;
}

// Only the last item of the search decides. Each outcome other than Found gives nullopt, so
// notFound and authError look alike here; tests that tell them apart use resolveItems.
std::optional<Uid> resolve(const QString& alias)
{
    const auto items = itemsOf(ContactResolverCalls::resolve(MessagingCalls::contactResolver(currentSession()), alias));
    if (const auto* found = std::get_if<ResolveResult::Found>(&items.last().value)) {
        return found->uid;
    }
    return std::nullopt;
}

// Takes the stream by value and reads it to its end, so the command has finished when the names
// are returned. The enum value is the index into the names, e.g. {"processing", "success"}.
QStringList setAliasItems(Stream<SetAliasResult> stream)
{
    QStringList names;
    for (const SetAliasResult item : itemsOf(std::move(stream))) {
        names << QString::fromLatin1(EnumTraits<SetAliasResult>::names[std::size_t(item)]);
    }
    return names;
}

// The display names of a contact-list snapshot, row by row.
QStringList displaysOf(const ContactList& list)
{
    QStringList names;
    // Each row is a stream of its own, of which the first value is enough. The loop stays below
    // length because a row past the end gives an error instead of a value.
    for (int64_t row = 0; row < ContactListCalls::length(list); ++row) {
        names << ContactCalls::display(firstOf(ContactListCalls::get(list, row)));
    }
    return names;
}

// Joins the contents of the files below root, subfolders included, into one block to search in.
// The order is that of the directory walk, and a file that cannot be opened adds nothing, so a
// caller should check that the result is not empty before concluding that a text is absent.
QByteArray filesUnder(const QString& root)
{
    QByteArray all;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    return all;
}

// fromHex skips characters that are no hex digits, so spaces may group the bytes: "02000000
// ffffffffffffffff" gives 12 bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the accounts, contacts and settings
// live on from one to the next. Several tests need that order: contactOfAUserWhoIsNoContact
// expects "Cleo Kent" before profileAndItsLiveViews renames her, and settingsStore expects the
// default theme before settingsValueKinds writes one. Check such dependencies before moving a
// test.
class SessionTest : public QObject {
    Q_OBJECT

private:
    // Holds the profile folders and the service root they share; the tests pick a profile from it
    // by name.
    test::OpenAccounts m_people;
    SigninData m_annData;

    // Later calls of currentSession() follow the switch, while streams and handles taken before it
    // stay with their own session. That is how a test can watch one profile while acting as
    // another.
    void useProfile(const QString& name) const { m_people.use(name); }

private slots:
    // Runs once before all tests; if a check fails here, Qt Test skips the rest, which could not
    // work without these three accounts.
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        // Ann, Ben and Cleo each have a profile of their own on one service.
        m_annData = m_people.open(QStringLiteral("ann"), QStringLiteral("ann@example.org")).data;
        m_people.open(QStringLiteral("ben"));
        // Cleo signs up with a name of her own and no user name.
        useProfile("cleo");
        const SignupParams cleo{"Cleo", "Kent", QStringLiteral("cleo@example.org"), std::nullopt, "Cleo-Pass",
                                std::nullopt};
        // The sign-up is a stream of steps; successData takes the sign-in data out of them, and
        // App::open turns it into the session of the profile chosen just before.
        App::open(LocalAccounts::successData(itemsOf(ApiEndpointCalls::signup(LocalAccounts::endpoint(), cleo))));
    }

    // Runs before each test function. It clears what the local core recorded, such as dispatch
    // counts, but not the accounts and contacts, on which later tests build.
    void init() { LocalCore::reset(); }

    // Parsing accepts just the full text with its hyphens, in either case, and printing gives
    // lower case. Text, value and hash have to agree in both directions, because identifiers are
    // compared and looked up after such round trips.
    void uidTextForms()
    {
        QVERIFY(!Uid::parse(QStringLiteral("not an identifier")).has_value());
        QVERIFY(!Uid::parse(QString()).has_value());
        // One character too many at the end: a parser that stops after the last valid digit would
        // wrongly accept this.
        QVERIFY(!Uid::parse(QStringLiteral("00112233-4455-6677-8899-aabbccddeeffx")).has_value());
        // All 32 digits are there and only the first hyphen is missing, which is enough to refuse
        // it.
        QVERIFY(!Uid::parse(QStringLiteral("0011223344556677-8899-aabbccddeeff")).has_value());
        const std::optional<Uid> parsed = Uid::parse(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->toString(), QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
        QCOMPARE(Uid::parse(parsed->toString()), parsed);
        QCOMPARE(*parsed, Uid(QUuid(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"))));
        // QUuid also reads the form with braces. Both notations mean the same value, so they must
        // hash alike or a lookup in a hash table would miss.
        QCOMPARE(qHash(*parsed), qHash(Uid(QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")))));
        useProfile("ann");
        const Uid own = ownUid();
        QCOMPARE(Uid::parse(own.toString()), std::optional<Uid>(own));
    }

    void directoryAndLiveContactList()
    {
        // Ben's uid has to be read under his own profile, before the switch to Ann.
        useProfile("ben");
        const Uid ben = ownUid();
        useProfile("ann");
        StreamProbe<ContactList> live(MessagingCalls::contactList(currentSession(), ContactFilter::contact));
        QVERIFY(live.waitItems(1));
        // Counts are compared with this start value, so the test does not depend on how many
        // contacts Ann already has. It is also the row of the next contact added: with 0 contacts
        // before, the new one is row 0.
        const qsizetype before = ContactListCalls::length(live.items().last());

        // Ann finds Ben by his user name: pending, then found.
        QCOMPARE(resolveItems(QStringLiteral("ben")), QStringList({"pending", "found"}));
        // Spaces around the name and upper case make no difference to the search.
        QCOMPARE(resolve(QStringLiteral(" BEN ")), std::optional<Uid>(ben));
        QCOMPARE(resolveItems(QStringLiteral("nobody-by-that-name")), QStringList({"pending", "notFound"}));
        // And Cleo by her e-mail alias.
        QVERIFY(resolve(QStringLiteral("cleo@example.org")).has_value());

        // Commands go through this handle, while their effect is watched on the live list. The two
        // streams are separate, so the end of the command does not mean that the new snapshot has
        // arrived; hence the wait below.
        const ContactList writeOnly = MessagingCalls::writeOnlyContactList(currentSession());
        QCOMPARE(itemsOf(ContactListCalls::addContact(writeOnly, ben, {QStringLiteral("ben")})).size(), 1);
        // Ben's contact appears in Ann's live list.
        QVERIFY(test::spinUntil([&] { return ContactListCalls::length(live.items().last()) == before + 1; }));
        const Contact contact = firstOf(ContactListCalls::get(live.items().last(), before));
        QCOMPARE(ContactCalls::uid(contact), ben);
        QCOMPARE(ContactCalls::mainAlias(contact), QStringLiteral("ben"));
        QCOMPARE(ContactCalls::aliases(contact), QList<QString>({"ben"}));
        QCOMPARE(ContactCalls::display(contact), QStringLiteral("ben User"));
        QCOMPARE(ContactCalls::contactType(contact), ContactType::contact);
        QVERIFY(ContactCalls::fingerprint(contact).has_value());
        QVERIFY(ContactCalls::sendMessageAllowed(contact));
        QVERIFY(!ContactCalls::nickname(contact).has_value());
        // An earlier snapshot keeps what it had.
        QCOMPARE(ContactListCalls::length(live.items().first()), before);
        // The change came as a further item of the same stream, which has to stay open for later
        // ones.
        QVERIFY(!live.done());

        // Adding oneself or someone the directory does not know fails.
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ContactListCalls::addContact(writeOnly, ownUid(), {"ann"})));
        // A freshly made random identifier belongs to no account, so the directory cannot know it.
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ContactListCalls::addContact(
                                                writeOnly, Uid(QUuid::createUuid()), {"ghost"})));
    }

    void contactCommandsAndFilters()
    {
        useProfile("ann");
        // The result is used without a check, as initTestCase has signed Cleo up with this alias.
        const Uid cleo = *resolve(QStringLiteral("cleo@example.org"));
        const ContactList writeOnly = MessagingCalls::writeOnlyContactList(currentSession());
        // Reading the stream to its end makes sure that the contact is added before the live view
        // below is opened.
        itemsOf(ContactListCalls::addContact(writeOnly, cleo, {QStringLiteral("cleo@example.org")}));

        StreamProbe<Contact> live(ContactListCalls::getByUid(writeOnly, cleo));
        QVERIFY(live.waitItems(1));
        QCOMPARE(ContactCalls::display(live.items().last()), QStringLiteral("Cleo Kent"));
        QCOMPARE(ContactCalls::mainAlias(live.items().last()), QStringLiteral("cleo@example.org"));

        // Each change gives a new contact on the live stream.
        QCOMPARE(itemsOf(ContactCalls::setNickname(live.items().last(), QStringLiteral("C"))).size(), 1);
        // The command's own stream and the live view end and advance independently. waitLast waits
        // until the newest item meets the condition, so an item that merely repeats an older state
        // does no harm.
        QVERIFY(live.waitLast([](const Contact& c) { return ContactCalls::nickname(c) == QStringLiteral("C"); }));
        itemsOf(ContactCalls::setFavorite(live.items().last(), true));
        QVERIFY(live.waitLast([](const Contact& c) { return ContactCalls::favorite(c); }));
        itemsOf(ContactCalls::setMuted(live.items().last(), true));
        QVERIFY(live.waitLast([](const Contact& c) { return ContactCalls::muted(c); }));
        // An empty nickname clears it.
        itemsOf(ContactCalls::setNickname(live.items().last(), QString()));
        // Clearing the nickname must leave the other changes alone, which the favourite mark
        // checked next shows.
        QVERIFY(live.waitLast([](const Contact& c) { return !ContactCalls::nickname(c).has_value(); }));
        QVERIFY(ContactCalls::favorite(live.items().last()));
        // At least the first snapshot and one for each of the four changes: nickname set,
        // favourite, muted, nickname cleared.
        QVERIFY(live.items().size() >= 5);
        // Snapshots never change.
        QVERIFY(!ContactCalls::favorite(live.items().first()));
        // Both snapshots have the same uid, so equality has to take in the contact's state and not
        // just its identity.
        QVERIFY(!(live.items().first() == live.items().last()));

        // Filters by their indices: favourites 1, people 3, groups 4.
        QCOMPARE(displaysOf(firstOf(MessagingCalls::contactList(currentSession(), ContactFilter::favorites))),
                 QStringList({"Cleo Kent"}));
        // Ben may be in this list too, from the test before, so only Cleo's presence is checked
        // and not the exact rows.
        QVERIFY(displaysOf(firstOf(MessagingCalls::contactList(currentSession(), ContactFilter::contact))).contains("Cleo Kent"));
        // No group exists yet; the filter then gives an empty list and not an error.
        QCOMPARE(ContactListCalls::length(firstOf(MessagingCalls::contactList(currentSession(), ContactFilter::group))), 0);

        // Members of a person: an empty list; past the end nothing.
        const Members members = firstOf(ContactCalls::members(live.items().last()));
        QCOMPARE(MembersCalls::length(members), 0);
        QVERIFY(!MembersCalls::get(members, 0).has_value());
        // Negative rows are answered with nullopt as well, unlike ContactListCalls::get, whose
        // stream ends with an error for a row past the end.
        QVERIFY(!MembersCalls::get(members, -1).has_value());

        // Deleting removes it from the lists; the live stream then shows the
        // directory's user, no longer a favourite.
        itemsOf(ContactCalls::remove(live.items().last()));
        QVERIFY(live.waitLast([](const Contact& c) { return !ContactCalls::favorite(c); }));
        QCOMPARE(ContactListCalls::length(firstOf(MessagingCalls::contactList(currentSession(), ContactFilter::favorites))), 0);
        // Commands on someone who is no contact fail.
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ContactCalls::setFavorite(live.items().last(), true)));
    }

    // The benchmarks' function: N new directory users become contacts at
    // once, each found by its user name; a negative number is refused.
    void directoryUsersAddedAsContacts()
    {
        useProfile("ann");
        StreamProbe<ContactList> live(MessagingCalls::contactList(currentSession(), ContactFilter::contact));
        QVERIFY(live.waitItems(1));
        const int64_t before = ContactListCalls::length(live.items().last());
        const ContactList writeOnly = MessagingCalls::writeOnlyContactList(currentSession());

        // The call itself returns nothing to compare, so the live list has to show the outcome: 25
        // more rows than before.
        CoreCalls::sync<Unit>(fn::Test_addDirectoryContacts, writeOnly, int64_t(25));
        QVERIFY(test::spinUntil([&] { return ContactListCalls::length(live.items().last()) == before + 25; }));
        // Every snapshot held all of them or none: one transaction.
        for (const ContactList& snapshot : live.items())
            QVERIFY(ContactListCalls::length(snapshot) == before || ContactListCalls::length(snapshot) == before + 25);
        const ContactList after = live.items().last();
        // The new contacts follow the existing ones in the order they were made: row before is
        // "Person 0", row before + 24 is "Person 24".
        const Contact first = firstOf(ContactListCalls::get(after, before));
        const Contact last = firstOf(ContactListCalls::get(after, before + 24));
        QCOMPARE(ContactCalls::display(first), QStringLiteral("Person 0"));
        QCOMPARE(ContactCalls::display(last), QStringLiteral("Person 24"));
        // Only the start and the end of the user name are fixed here. The part between them is
        // left open, since a second call has to come up with names not yet taken.
        QVERIFY(ContactCalls::mainAlias(last).startsWith(QLatin1String("bench")));
        QVERIFY(ContactCalls::mainAlias(last).endsWith(QLatin1String("u24")));
        QCOMPARE(resolve(ContactCalls::mainAlias(last)), std::optional<Uid>(ContactCalls::uid(last)));

        // A second call makes other users (no user name is taken twice).
        CoreCalls::sync<Unit>(fn::Test_addDirectoryContacts, writeOnly, int64_t(2));
        // 25 from the first call and 2 from this one. Had a user name been taken twice, the second
        // call could not have added both.
        QVERIFY(test::spinUntil([&] { return ContactListCalls::length(live.items().last()) == before + 27; }));

        QVERIFY_THROWS_EXCEPTION(std::exception, CoreCalls::sync<Unit>(fn::Test_addDirectoryContacts, writeOnly,
                                                                       int64_t(-1)));
        // Read from a new stream after the refusal, so it shows that the refused call added
        // nothing.
        QCOMPARE(ContactListCalls::length(firstOf(MessagingCalls::contactList(currentSession(), ContactFilter::contact))),
                 before + 27);
    }

    // Ben never added Cleo, so what getByUid gives him comes from the directory. It has her
    // display name but none of the marks that Ann set, as those belong to Ann's own contacts.
    void contactOfAUserWhoIsNoContact()
    {
        useProfile("ben");
        const Uid cleo = *resolve(QStringLiteral("cleo@example.org"));
        const ContactList writeOnly = MessagingCalls::writeOnlyContactList(currentSession());
        const Contact contact = firstOf(ContactListCalls::getByUid(writeOnly, cleo));
        QCOMPARE(ContactCalls::uid(contact), cleo);
        QCOMPARE(ContactCalls::display(contact), QStringLiteral("Cleo Kent"));
        QVERIFY(!ContactCalls::favorite(contact));
        // An identifier nobody has ends the stream with an error; a row past
        // the end as well.
        QVERIFY_THROWS_EXCEPTION(CoreError, firstOf(ContactListCalls::getByUid(writeOnly, Uid(QUuid::createUuid()))));
        QVERIFY_THROWS_EXCEPTION(CoreError, firstOf(ContactListCalls::get(writeOnly, 1000)));
    }

    void profileAndItsLiveViews()
    {
        useProfile("cleo");
        StreamProbe<UserContact> own(MessagingCalls::userContact(currentSession()));
        QVERIFY(own.waitItems(1));
        // Before any profile is set, the own profile names the user as
        // others see her: the first and last name of the sign-up.
        QCOMPARE(UserContactCalls::profile(own.items().last()), (Profile{QStringLiteral("Cleo Kent"), std::nullopt, std::nullopt}));
        QCOMPARE(UserContactCalls::mainAlias(own.items().last()), QStringLiteral("cleo@example.org"));
        QCOMPARE(UserContactCalls::aliases(own.items().last()), QList<QString>({"cleo@example.org"}));
        QVERIFY(!UserContactCalls::certificate(own.items().last()).isEmpty());
        // A random identifier with no picture behind it. The profile accepts and returns it as
        // given, so setting a profile does not depend on an upload.
        const QUuid picture = QUuid::createUuid();
        itemsOf(UserContactCalls::setProfile(own.items().last(), Profile{QStringLiteral("Cleo K."), std::nullopt, picture}));
        // A live view may repeat a state: wait for the change itself.
        QVERIFY(own.waitLast([](const UserContact& c) { return UserContactCalls::profile(c).display != QStringLiteral("Cleo Kent"); }));
        QCOMPARE(UserContactCalls::profile(own.items().last()), (Profile{QStringLiteral("Cleo K."), std::nullopt, picture}));

        // Others see the new display name; no picture was uploaded, so there
        // is no thumbnail.
        const Uid cleo = ownUid();
        useProfile("ben");
        const ContactList writeOnly = MessagingCalls::writeOnlyContactList(currentSession());
        QCOMPARE(ContactCalls::display(firstOf(ContactListCalls::getByUid(writeOnly, cleo))), QStringLiteral("Cleo K."));
        // The stream does give an item, an empty one: a missing picture is a normal answer and not
        // an error.
        QCOMPARE(firstOf(ContactListCalls::thumbnailByUid(writeOnly, cleo, 128, 128)), std::optional<Image>());
    }

    void ownHandle()
    {
        useProfile("cleo");
        const UserAliases aliases = MessagingCalls::userAliases(currentSession());
        StreamProbe<Aliases> current(UserAliasesCalls::getCurrent(aliases));
        QVERIFY(current.waitItems(1));
        // The e-mail address comes first in Aliases and the handle second; a sign-up without a
        // user name leaves the handle empty.
        QCOMPARE(current.items().last(), (Aliases{QStringLiteral("cleo@example.org"), std::nullopt}));

        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(aliases, QStringLiteral("Cleo_K"))),
                 QStringList({"processing", "success"}));
        QVERIFY(current.waitLast([](const Aliases& a) { return a.handle.has_value(); }));
        // The handle is kept in lower case: "Cleo_K" was sent and "cleo_k" is stored.
        QCOMPARE(current.items().last(), (Aliases{QStringLiteral("cleo@example.org"), QStringLiteral("cleo_k")}));
        // A handle can be set once. The second attempt is refused although its name is free, and
        // the e-mail address given at sign-up is just as fixed.
        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(aliases, QStringLiteral("cleo-again"))),
                 QStringList({"processing", "alreadySet"}));
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(aliases, QStringLiteral("other@example.org"))),
                 QStringList({"processing", "alreadySet"}));

        // Ben has a user name; Ann's e-mail alias taken by Ben is a conflict,
        // and so is Cleo's new handle.
        useProfile("ben");
        const UserAliases bens = MessagingCalls::userAliases(currentSession());
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(bens, QStringLiteral("ann@example.org"))),
                 QStringList({"processing", "conflict"}));
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(bens, QStringLiteral("not-an-address"))),
                 QStringList({"processing", "invalidAlias"}));
        // Passing no address is no way to clear the alias; it counts as an invalid one.
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(bens, std::nullopt)), QStringList({"processing", "invalidAlias"}));
        // Ben's own user name settles this before the question of who owns "cleo_k" comes up,
        // hence alreadySet and not conflict. A conflict between handles needs a user without one,
        // as in handleConflictBetweenUsers.
        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(bens, QStringLiteral("cleo_k"))),
                 QStringList({"processing", "alreadySet"}));
        // The forced outcome holds for one call: the first setEmail below gets serverError, and
        // the same call repeated succeeds. It also shows that the failed attempt stored nothing,
        // since otherwise the repeat would answer alreadySet.
        LocalCore::control({{"cmd", "service_outcome"}, {"operation", "setEmail"}, {"outcome", "serverError"}});
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(bens, QStringLiteral("ben@example.org"))),
                 QStringList({"processing", "serverError"}));
        QCOMPARE(setAliasItems(UserAliasesCalls::setEmail(bens, QStringLiteral("ben@example.org"))),
                 QStringList({"processing", "success"}));
        // The new alias finds Ben.
        useProfile("ann");
        QVERIFY(resolve(QStringLiteral("ben@example.org")).has_value());
    }

    // Both users sign up without a user name, so their handles are still free to set. With a user
    // name the answer would be alreadySet and the conflict would never show.
    void handleConflictBetweenUsers()
    {
        useProfile("conflict-a");
        App::open(LocalAccounts::successData(itemsOf(ApiEndpointCalls::signup(
            LocalAccounts::endpoint(), SignupParams{"A", "A", QStringLiteral("a@example.org"), std::nullopt, "p", std::nullopt}))));
        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(MessagingCalls::userAliases(currentSession()), "shared-name")),
                 QStringList({"processing", "success"}));
        useProfile("conflict-b");
        App::open(LocalAccounts::successData(itemsOf(ApiEndpointCalls::signup(
            LocalAccounts::endpoint(), SignupParams{"B", "B", QStringLiteral("b@example.org"), std::nullopt, "p", std::nullopt}))));
        // Taken names are compared without regard to case, so "SHARED-name" collides with
        // "shared-name".
        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(MessagingCalls::userAliases(currentSession()), "SHARED-name")),
                 QStringList({"processing", "conflict"}));
        // The conflict left this user without a handle, so the request gets as far as the check of
        // its form, where a text shaped like an e-mail address is refused.
        QCOMPARE(setAliasItems(UserAliasesCalls::setHandle(MessagingCalls::userAliases(currentSession()), "a@b.example")),
                 QStringList({"processing", "invalidAlias"}));
    }

    void settingsStore()
    {
        useProfile("ann");
        const SettingsStorage store = MessagingCalls::settings(currentSession());
        const SettingKey theme = SettingKey::create(QStringLiteral("settings.ui.theme"));
        const SettingKey timeout = SettingKey::create(QStringLiteral("settings.pinlock.timeout"));
        const SettingKey signature = SettingKey::create(QStringLiteral("settings.email.signature"));
        QVERIFY(!(theme == timeout));
        QCOMPARE(SettingKey::create(QStringLiteral("settings.ui.theme")), theme);
        // Keys are created by name from a fixed set; an unknown name throws here, before anything
        // could be read or written with it.
        QVERIFY_THROWS_EXCEPTION(GenericError, SettingKey::create(QStringLiteral("settings.no.such.key")));

        // Defaults before anything is stored.
        const ReadSettingValue first = firstOf(SettingsStorageCalls::read(store, theme));
        QVERIFY(first.isDefault());
        QCOMPARE(first.settingValue(), SettingValue::string(QStringLiteral("light")));
        QCOMPARE(firstOf(SettingsStorageCalls::read(store, signature)).settingValue(), SettingValue::null_());

        // integer(-1) is written as tag 2 and eight FF bytes.
        const std::optional<StoreSettingOperation> minusOne = timeout.withValue(SettingValue::integer(-1));
        QVERIFY(minusOne.has_value());
        // The arguments are 16 bytes in all: 4 for the key's id, 4 for the tag, 8 for the number.
        // The id is written in little-endian order explicitly, so the expected bytes are the same
        // on every host.
        QByteArray expected(4, 0);
        qToLittleEndian<uint32_t>(timeout.id, expected.data());
        expected += hex("02000000 ffffffffffffffff");
        // Has to come before the next withValue, because lastArgs holds the arguments of the
        // latest call only. Comparing hex text makes a failure readable.
        QCOMPARE(LocalCore::lastArgs(fn::SettingKey_withValue.id).toHex(' '), expected.toHex(' '));
        // A value of another kind is refused: nothing to write.
        QVERIFY(!timeout.withValue(SettingValue::string(QStringLiteral("soon"))).has_value());
        QVERIFY(!theme.withValue(SettingValue::boolean(true)).has_value());
        // The key is built directly from a number, past the check in create. withValue must still
        // refuse it, even for null_, which other keys accept.
        QVERIFY(!SettingKey{9999}.withValue(SettingValue::null_()).has_value());

        // A live read sees every new value; a write of two operations is one
        // call with one Done.
        StreamProbe<ReadSettingValue> live(SettingsStorageCalls::read(store, timeout));
        QVERIFY(live.waitItems(1));
        QVERIFY(live.items().last().isDefault());
        const QString secretText = QStringLiteral("A signature nobody else writes 4242");
        // Clears the counts, so that the dispatch count below covers this write alone. The
        // withValue call inside its arguments does not matter, as it is counted under its own id.
        LocalCore::reset();
        const QList<Done> done = itemsOf(SettingsStorageCalls::write(
            store, {*minusOne, *signature.withValue(SettingValue::string(secretText))}));
        QCOMPARE(done.size(), 1);
        QCOMPARE(LocalCore::dispatchCount(fn::SettingsStorage_write.id), 1);
        QVERIFY(live.waitLast([](const ReadSettingValue& v) { return !v.isDefault(); }));
        QCOMPARE(live.items().last().settingValue(), SettingValue::integer(-1));
        // The live view follows the timeout only, so the second operation of the same write is
        // checked by a read of its own.
        QCOMPARE(firstOf(SettingsStorageCalls::read(store, signature)).settingValue(), SettingValue::string(secretText));

        // Writing reset brings the default back, read as default_.
        itemsOf(SettingsStorageCalls::write(store, {*timeout.withValue(SettingValue::reset())}));
        QVERIFY(live.waitLast([](const ReadSettingValue& v) { return v.isDefault(); }));
        // The first live item was only known to be a default; here its value is pinned too, and -1
        // must be gone.
        QCOMPARE(live.items().last().settingValue(), SettingValue::integer(60000));

        // The store on disk holds no written text in clear.
        LocalCore::waitIdle();
        const QByteArray disk = filesUnder(m_people.profileDir("ann") + "/core");
        // Without this check, a wrong path or an empty folder would let the search below succeed
        // without having looked at anything.
        QVERIFY(!disk.isEmpty());
        QVERIFY(!disk.contains(secretText.toUtf8()));
    }

    void settingsValueKinds()
    {
        useProfile("ann");
        const SettingsStorage store = MessagingCalls::settings(currentSession());
        // The rows cover the edges of each kind: an empty list, a number that needs more than 32
        // bits (1 << 40 is 1099511627776), a stored null_, and text with two-byte and four-byte
        // UTF-8 characters.
        const QList<std::pair<QString, SettingValue>> rows = {
            {"settings.spell_checker.text_replacement_entries", SettingValue::stringList({"teh", "the"})},
            {"settings.ui.secure_keyboard_allowed_languages", SettingValue::stringList({})},
            {"settings.desktop.minimize_to_system_tray", SettingValue::boolean(true)},
            {"settings.ui.text_size", SettingValue::string(QStringLiteral("1.25"))},
            {"settings.email.folder_list_width", SettingValue::integer(int64_t(1) << 40)},
            {"settings.email.default_font", SettingValue::null_()},
            {"settings.ui.theme", SettingValue::string(QString::fromUtf8("d\xc3\xa4rk \xf0\x9f\x8c\x99"))},
        };
        for (const auto& [name, value] : rows) {
            const SettingKey key = SettingKey::create(name);
            const std::optional<StoreSettingOperation> operation = key.withValue(value);
            QVERIFY2(operation.has_value(), qPrintable(name));
            itemsOf(SettingsStorageCalls::write(store, {*operation}));
            const ReadSettingValue read = firstOf(SettingsStorageCalls::read(store, key));
            // Whatever was written counts as stored, even null_ or an empty list. Only a reset
            // operation leads back to the default, so the flag cannot be worked out from the
            // value.
            QVERIFY2(!read.isDefault(), qPrintable(name));
            QVERIFY2(read.settingValue() == value, qPrintable(name + ": " + PrintedForm::of(read.settingValue())));
        }
        // Defaults the application leaves to the store are values.
        for (const char* name : {"settings.pinlock.type", "settings.advanced_settings.call_routing.stun_servers",
                                 "settings.email.default_text_size", "settings.attachments.auto_download.images"}) {
            const ReadSettingValue read = firstOf(SettingsStorageCalls::read(store, SettingKey::create(name)));
            QVERIFY2(read.isDefault() && !(read.settingValue() == SettingValue::null_()), name);
        }
    }

    // Writes dispatched one after the other without waiting are applied in
    // that order: the last one stays.
    void writesKeepTheirDispatchOrder()
    {
        useProfile("ann");
        const SettingsStorage store = MessagingCalls::settings(currentSession());
        const SettingKey width = SettingKey::create(QStringLiteral("settings.email.compose_window_width"));
        // Each probe sits behind a pointer, so it keeps its address while the vector grows and its
        // stream is running.
        std::vector<std::unique_ptr<StreamProbe<Done>>> writes;
        for (int64_t value = 1; value <= 40; ++value) {
            writes.push_back(std::make_unique<StreamProbe<Done>>(
                SettingsStorageCalls::write(store, {*width.withValue(SettingValue::integer(value))})));
        }
        // All 40 writes have to be done before the read; an earlier one could still see a smaller
        // number.
        for (auto& write : writes) {
            QVERIFY(write->waitDone());
        }
        QCOMPARE(firstOf(SettingsStorageCalls::read(store, width)).settingValue(), SettingValue::integer(40));
    }

    // An account has one session at a time, and the latest sign-in wins. Both probes stay open
    // across the profile switches, so each side can be seen losing the session in turn.
    void signingInElsewhereEndsTheFirstSession()
    {
        useProfile("ann");
        StreamProbe<OnlineState> online(OnlineCalls::getStream(MessagingCalls::online(currentSession())));
        QVERIFY(online.waitItems(1));
        QCOMPARE(online.items().last(), OnlineState::online);

        useProfile("ann-elsewhere");
        App::open(LocalAccounts::signIn("ann", "Ann-Pass"));
        StreamProbe<OnlineState> second(OnlineCalls::getStream(MessagingCalls::online(currentSession())));
        QVERIFY(second.waitItems(1));
        QCOMPARE(second.items().last(), OnlineState::online);
        // The first profile is moved to authFailure, and the directory
        // refuses it.
        QVERIFY(online.waitLast([](OnlineState s) { return s == OnlineState::authFailure; }));
        useProfile("ann");
        // The refusal arrives as the last item of the search, not as an exception, so callers have
        // to look at the result.
        QCOMPARE(resolveItems(QStringLiteral("ben")), QStringList({"pending", "authError"}));

        // Opening the first profile again takes the session back.
        App::open(LocalAccounts::signIn("ann", "Ann-Pass"));
        QVERIFY(second.waitLast([](OnlineState s) { return s == OnlineState::authFailure; }));
    }

    // Another process (another profile's application on the same service)
    // signs the account in: the first profile notices without any call of
    // its own.
    void signingInFromAnotherProcessEndsTheSession()
    {
        // Eve appears in no other test, so losing her session here disturbs none of them.
        useProfile("eve");
        App::open(LocalAccounts::signUp("eve", "Eve-Pass"));
        StreamProbe<OnlineState> online(OnlineCalls::getStream(MessagingCalls::online(currentSession())));
        QVERIFY(online.waitItems(1));
        QCOMPARE(online.items().last(), OnlineState::online);

        // The child gets a copy of this process's environment with four entries added. The first
        // of them makes the same executable sign in instead of running the tests again.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MERVANTA_SESSION_TEST_SIGN_IN", "eve");
        environment.insert("MERVANTA_SESSION_TEST_PASSWORD", "Eve-Pass");
        // The profile folder is the child's own while the service folder is shared: the sign-in
        // can reach this process only through the service.
        environment.insert("MERVANTA_PROFILE_DIR", m_people.profileDir("eve-other-process"));
        environment.insert("MERVANTA_SERVICE_DIR", m_people.accounts().serviceRoot());
        // Returns when the child has ended. 0 means that it opened the account; 1 stands for
        // another state and 2 for an exception, whose text the child prints.
        QCOMPARE(test::runProgram(QCoreApplication::applicationFilePath(), {}, environment, test::scaledTimeout(60000)), 0);

        QVERIFY(online.waitLast([](OnlineState s) { return s == OnlineState::authFailure; }));
    }

    void endedSessionRefusesItsHandles()
    {
        useProfile("dora");
        App::open(LocalAccounts::signUp("dora", "Dora-Pass"));
        // Taken before the sign-out and kept, because the calls at the end must go through the
        // handle of the ended session.
        const Messaging messaging = currentSession();
        StreamProbe<OnlineState> online(OnlineCalls::getStream(MessagingCalls::online(messaging)));
        QVERIFY(online.waitItems(1));
        itemsOf(App::signout(false));
        // Its live streams end; its getters fail.
        QVERIFY(online.waitDone());
        // The two fail in different ways: the settings getter throws GenericError, while reading
        // the user contact ends in CoreError. Code that handles a lost session has to expect both.
        QVERIFY_THROWS_EXCEPTION(GenericError, MessagingCalls::settings(messaging));
        QVERIFY_THROWS_EXCEPTION(CoreError, firstOf(MessagingCalls::userContact(messaging)));
    }
};

// With MERVANTA_SESSION_TEST_SIGN_IN set, the executable plays the other
// process of signingInFromAnotherProcessEndsTheSession: it signs that user in
// (with MERVANTA_SESSION_TEST_PASSWORD) on its own profile and opens the
// account.
static int signInAsAnotherProcess(const QString& user)
{
    try {
        // The child sets up the application itself, and has to do so before App::open; the second
        // callback has no providers to add.
        test::awaitTask(messagingAppInit(
            []() -> QCoro::Task<AppConfiguration> { co_return test::testConfiguration(); },
            [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        App::open(LocalAccounts::signIn(user, qEnvironmentVariable("MERVANTA_SESSION_TEST_PASSWORD")));
        // The result becomes the exit code, which the parent compares with 0, so a sign-in that
        // leaves the application in another state counts as a failure too.
        return App::state() == AppState::open ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

// Ties the variable to the function above: its value, "eve" in the test, is the user passed in.
// Without the variable the executable runs SessionTest as usual.
MERVANTA_TEST_CHILD_PROCESS("MERVANTA_SESSION_TEST_SIGN_IN", signInAsAnotherProcess)
MERVANTA_TEST_GUILESS_MAIN(SessionTest)

#include "session_test.moc"

// The profile header (actions by kind, editing, nickname and group rename
// with its outcomes), the user's avatar letter and thumbnail reference,
// the contact profile's rows, badge and clearing, and the profile page's
// failures.

#include "api/async/stream_state.h"
#include "api/errors/state_error.h"
#include "app/contacts/states/contact_profile_state.h"
#include "app/contacts/states/profile_info_state.h"
#include "app/contacts/states/profile_page_state.h"
#include "app/contacts/states/user_avatar_state.h"
#include "app/core/thumbnail_notifier.h"
#include "tests/support/core_event_log.h"
#include "tests/support/optional_text.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <stdexcept>

using namespace mervanta;
using mervanta::test::CoreEventLog;

namespace {

// Stands in for the commands behind the header. It records what was sent as plain text and answers
// a rename with a scripted list of results, so the tests can tell a command that was sent from a
// change made in the header alone.
class FakeHeaderCommands : public ProfileHeaderCommands {
public:
    QStringList sent;
    // Succeeds unless a test replaces the list before saving. A list without a final result plays
    // a rename that breaks off.
    QList<GroupResult> renameResults{GroupResult::pending, GroupResult::success};

    QCoro::Task<void> setNickname(QString nickname) override
    {
        sent << "nickname " + nickname;
        co_return;
    }
    QCoro::Task<void> setFavorite(bool favorite) override
    {
        // The bool is formatted as a number, so switching the favourite off reads "favorite 0".
        sent << QString("favorite %1").arg(favorite);
        co_return;
    }
    Stream<GroupResult> renameGroup(QString name) override
    {
        sent << "rename " + name;
        // The results are queued and the stream is closed before it is returned, so the header
        // sees the complete answer, including its end, once it listens.
        auto state = StreamState<GroupResult>::create();
        for (GroupResult result : renameResults)
            state->addItem(result);
        state->close();
        return Stream<GroupResult>(state);
    }
};

} // namespace

class ProfileStatesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    void headerActions_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("call");
        QTest::newRow("person") << false << false << true << true << true;
        QTest::newRow("active group") << true << false << true << false << true;
        QTest::newRow("inactive group: no edit, no call, never share") << true << true << false << false << false;
    }
    void headerActions()
    {
        QFETCH(bool, group);
        QFETCH(bool, inactive);
        QFETCH(bool, edit);
        QFETCH(bool, share);
        QFETCH(bool, call);
        ProfileInfoState header;
        // Passing the flags through setContact() and setInactive() separately mirrors the table:
        // the group flag alone removes sharing, and being inactive then also takes away editing
        // and calling.
        header.setContact(group, "Team", std::nullopt, "team", false, std::make_shared<FakeHeaderCommands>());
        header.setInactive(inactive);
        QCOMPARE(header.canEdit(), edit);
        QCOMPARE(header.showShare(), share);
        QCOMPARE(header.showCall(), call);
        header.startEdit();
        // startEdit() has to respect the same rule as canEdit(): for an inactive group the call is
        // made but editing does not begin.
        QCOMPARE(header.editing(), edit); // Favourite and Chat are always shown
    }

    void savingAnUnchangedNameSendsNothing()
    {
        auto commands = std::make_shared<FakeHeaderCommands>();
        // Persons and groups save through different commands, so both are tried. They share one
        // recorder, which lets a single check after the loop cover the two.
        for (bool group : {false, true}) {
            ProfileInfoState header;
            header.setContact(group, "Ann", QString("Annie"), "ann", false, commands);
            QCOMPARE(header.savedName(), QString("Annie"));
            header.startEdit();
            // Saving without a change still ends the editing; it just sends no command.
            header.saveEdit();
            QTRY_VERIFY(!header.editing());
        }
        QCOMPARE(commands->sent, QStringList());
    }

    void nicknameEditing()
    {
        auto commands = std::make_shared<FakeHeaderCommands>();
        ProfileInfoState header;
        header.setContact(false, "Ann", std::nullopt, "ann", false, commands);
        QSignalSpy copies(&header, &ProfileInfoState::copyRequested);
        // Copying works while the field is being read, not edited, so the two calls around
        // startEdit() give one signal.
        header.copyAliasFromField();
        header.startEdit();
        header.copyAliasFromField(); // not while editing
        QCOMPARE(copies.count(), 1);
        header.setText("Typed");
        // Cancelling throws the typed text away and brings back the shown name.
        header.cancelEdit();
        QCOMPARE(header.text(), QString("Ann"));
        header.startEdit();
        // An empty text differs from the saved "Ann", so it counts as a change and is sent, unlike
        // the unchanged name in the test before.
        header.setText("");
        header.saveEdit();
        QTRY_VERIFY(!header.editing());
        QCOMPARE(commands->sent, QStringList{"nickname "}); // the empty nickname is sent
        QCOMPARE(header.savedName(), QString());
    }

    // A rename that does not succeed brings back the old name.
    void groupRename_data()
    {
        QTest::addColumn<QList<GroupResult>>("results");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lastSheet");
        QTest::newRow("success") << QList<GroupResult>{GroupResult::pending, GroupResult::success} << "New"
                                 << "groupNameChangeSuccess";
        QTest::newRow("not a member") << QList<GroupResult>{GroupResult::pending, GroupResult::notAMember} << "Old"
                                      << "groupNameChangeError";
        // The stream closes after the pending result. The end without a final answer counts as a
        // failure, so the old name returns and the error sheet is shown.
        QTest::newRow("ends while pending") << QList<GroupResult>{GroupResult::pending} << "Old"
                                            << "groupNameChangeError";
    }
    void groupRename()
    {
        QFETCH(QList<GroupResult>, results);
        QFETCH(QString, name);
        QFETCH(QString, lastSheet);
        auto commands = std::make_shared<FakeHeaderCommands>();
        commands->renameResults = results;
        ProfileInfoState header;
        header.setContact(true, "Old", std::nullopt, "grp", false, commands);
        QSignalSpy sheets(&header, &ProfileInfoState::sheet);
        header.startEdit();
        header.setText("New");
        header.saveEdit();
        // The sheet's second argument is its text key. Waiting for the last sheet to match lets
        // earlier ones pass, and the check for an empty spy comes first because last() needs an
        // element.
        QTRY_VERIFY(!sheets.isEmpty() && sheets.last().at(1).toString() == lastSheet);
        QCOMPARE(commands->sent, QStringList{"rename New"});
        QCOMPARE(header.savedName(), name);
        QCOMPARE(header.text(), name);
    }

    void favoriteFlipsAfterTheCommand()
    {
        auto commands = std::make_shared<FakeHeaderCommands>();
        ProfileInfoState header;
        header.setContact(false, "Ann", std::nullopt, "ann", true, commands);
        // The contact begins as a favourite. The command carries the new value, and the flag is
        // waited for because it changes once the command is done.
        header.toggleFavorite();
        QTRY_VERIFY(!header.favorite());
        QCOMPARE(commands->sent, QStringList{"favorite 0"});
    }

    void avatarLetter_data()
    {
        // OptionalText keeps an absent text apart from an empty one, and the rows below depend on
        // that difference.
        QTest::addColumn<OptionalText>("initials");
        QTest::addColumn<OptionalText>("display");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("letter");
        QTest::newRow("initials JD") << OptionalText("JD") << OptionalText("Ann") << "ann" << "J";
        QTest::newRow("display name") << OptionalText() << OptionalText("ann Lee") << "zed" << "A";
        QTest::newRow("main alias") << OptionalText() << OptionalText() << "zed" << "Z";
        // Initials that are present but empty are taken as they are. They give "?" and do not fall
        // back to the display name "Ann"; absent ones do fall back, as the row "display name"
        // shows.
        QTest::newRow("empty label") << OptionalText("") << OptionalText("Ann") << "ann" << "?";
        QTest::newRow("nothing at all") << OptionalText() << OptionalText() << "" << "?";
    }
    void avatarLetter()
    {
        QFETCH(OptionalText, initials);
        QFETCH(OptionalText, display);
        QFETCH(QString, alias);
        QFETCH(QString, letter);
        QCOMPARE(userAvatarLetter(initials, display, alias), letter);
    }

    // One thumbnail reference at a time, and its picture shown once it
    // arrives (the letter until then).
    void avatarHoldsOneThumbnail()
    {
        QStringList calls;
        // Keeps each notifier by uid, so the test can deliver a picture later, even through one
        // the avatar has already given back.
        QHash<QString, std::shared_ptr<ThumbnailNotifier>> thumbnails;
        {
            // The inner scope destroys the avatar before the calls are compared, which makes its
            // final release of "u2" part of the list.
            UserAvatarState avatar;
            avatar.setThumbnails({[&](const QString& uid) {
                                      calls << "acquire " + uid;
                                      return thumbnails[uid] = std::make_shared<ThumbnailNotifier>();
                                  },
                                  [&calls](const QString& uid) { calls << "release " + uid; }});
            QSignalSpy pictures(&avatar, &UserAvatarState::pictureChanged);
            QVERIFY(!avatar.loaded());
            avatar.onUserContact("u1", QString("Ann"), "ann");
            avatar.onUserContact("u1", QString("Annie"), "ann"); // same uid: kept
            QCOMPARE(avatar.letter(), QString("A"));
            QCOMPARE(calls, QStringList{"acquire u1"});
            QVERIFY(avatar.picture().isEmpty());

            const RgbaImageProvider image(QByteArray(4, char(0xFF)), 1, 1);
            // The signal may have been sent before, for the contacts, so the test counts from
            // here: an arriving picture gives exactly one more.
            const int before = int(pictures.count());
            thumbnails["u1"]->setImage(image);
            QCOMPARE(pictures.count(), before + 1);
            QCOMPARE(avatar.picture(), image.source());

            avatar.onUserContact("u2", std::nullopt, "bob");
            QCOMPARE(avatar.letter(), QString("B"));
            // The new uid's thumbnail has no picture yet; the old one's no longer counts.
            QVERIFY(avatar.picture().isEmpty());
            // The old notifier is still alive in the hash. A picture set on it now must not show
            // up, which proves that the avatar stopped listening to it on the change of contact.
            thumbnails["u1"]->setImage(image);
            QVERIFY(avatar.picture().isEmpty());
        }
        // The old reference is released before the new one is taken, so the avatar holds no more
        // than one at any moment.
        QCOMPARE(calls, (QStringList{"acquire u1", "release u1", "acquire u2", "release u2"}));
    }

    void contactProfileRows()
    {
        ContactProfileState profile;
        profile.setContact("Num", {"12345"}, std::nullopt, false);
        QCOMPARE(profile.username(), QString()); // digits only are no user name
        QCOMPARE(profile.email(), QString());
        QVERIFY(!profile.keysAvailable());
        QCOMPARE(profile.badgeKey(), QString("cryptoLevelNiap"));
        QCOMPARE(profile.badgeColor(Qt::blue), QColor::fromRgba(0xFF81807F));
        QSignalSpy navigated(&profile, &ContactProfileState::navigate);
        profile.openCryptoLevel(); // the grey badge is still clickable
        QCOMPARE(navigated.count(), 1);

        // The badge's colour follows the contact that arrives later.
        profile.setPrimaryColour(Qt::blue);
        // badgeColour() uses the colour set through setPrimaryColour(), while badgeColor() takes
        // it as an argument. Without the higher level both give the same grey and ignore the
        // primary colour.
        QCOMPARE(profile.badgeColour(), QColor::fromRgba(0xFF81807F));
        QSignalSpy changed(&profile, &ContactProfileState::contactChanged);
        // The alias with an @ becomes the email address and the other one the user name, although
        // the address comes first in the list.
        profile.setContact("Bea", {"bea@x.org", "bea"}, QString("AB:CD"), true);
        QVERIFY(changed.count() > 0);
        QCOMPARE(profile.badgeColour(), QColor(Qt::blue));
        QCOMPARE(profile.username(), QString("bea"));
        QCOMPARE(profile.email(), QString("bea@x.org"));
        QCOMPARE(profile.badgeKey(), QString("cryptoLevelCnsa"));
        QCOMPARE(profile.badgeColor(Qt::blue), QColor(Qt::blue));
        QCOMPARE(profilePanelTitle("Members"), QString("MEMBERS"));
    }

    // A profile page that cannot show its contact keeps the reason and logs
    // it instead of staying blank: a route uid that names no identifier
    // (the chat's title once opened "/conversations/undefined/profile"), a
    // contact stream that fails.
    void profilePageKeepsWhyItHasNoContact_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("streamError");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("followed");
        // The last column counts how often the contact source is asked. A uid that cannot be read
        // is turned down before that, hence 0.
        QTest::newRow("no identifier") << "undefined" << "" << "\"undefined\" is no identifier" << 0;
        QTest::newRow("failing stream") << Uid(QUuid::createUuid()).toString() << "no user has this identifier"
                                        << "no user has this identifier" << 1;
    }
    void profilePageKeepsWhyItHasNoContact()
    {
        QFETCH(QString, uid);
        QFETCH(QString, streamError);
        QFETCH(QString, error);
        QFETCH(int, followed);
        ProfilePageState page;
        QStringList sources;
        page.setContactSource([&](const Uid& asked) {
            sources << asked.toString();
            // The stream already holds its error when the page gets it, so the failure reaches the
            // page as soon as it listens.
            auto state = StreamState<Contact>::create();
            state->addError(std::make_exception_ptr(std::runtime_error(streamError.toStdString())));
            return Stream<Contact>(state);
        });
        CoreEventLog::mark();
        page.setUid(uid);
        QTRY_COMPARE(page.error(), error);
        QVERIFY(!page.loaded());
        // Separates the two causes: the same kind of message is kept in both rows, but only a
        // readable uid leads to a lookup.
        QCOMPARE(sources.size(), followed);
        const QStringList logged = CoreEventLog::events().filter("profile_contact_failed");
        // The reason is logged exactly once, and the entry names the uid that was asked for, so a
        // blank page can be traced back to its route.
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(uid), qPrintable(logged.first()));
    }

    // "Conversation cleared" only once the core has cleared it.
    void clearingWaitsForTheResult()
    {
        ContactProfileState profile;
        QSignalSpy cleared(&profile, &ContactProfileState::cleared);
        QSignalSpy failed(&profile, &ContactProfileState::clearFailed);
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception then travels in the task to whoever awaits it instead of leaving the call
        // directly.
        profile.setClearConversation([]() -> QCoro::Task<void> {
            throw StateError(QStringLiteral("No element"));
            co_return;
        });
        profile.clearConversation();
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(failed.first().at(0).toString().contains("No element"));
        QCOMPARE(cleared.count(), 0);

        // The command is replaced on the same profile, which shows that a failed clearing does not
        // block the next one.
        profile.setClearConversation([]() -> QCoro::Task<void> { co_return; });
        profile.clearConversation();
        QTRY_COMPARE(cleared.count(), 1);
    }
};

MERVANTA_TEST_MAIN(ProfileStatesTest)
#include "tst_profile_states.moc"

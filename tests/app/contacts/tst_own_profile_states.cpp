// The own profile (initials, the display name saved as typed on focus loss
// and on closing, never before the own contact; aliases set once, with
// their result sheets; the account deletion mail), the picture page (rows
// per kind, deleting, storing a crop and every way storing can fail), the
// square cropper and the camera dialog over a fake camera.

#include "api/async/stream_state.h"
#include "app/contacts/states/profile_picture_picker_state.h"
#include "app/contacts/states/profile_picture_viewer_state.h"
#include "app/contacts/states/square_crop_state.h"
#include "app/contacts/states/user_contact_profile_state.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_service_core.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

using namespace mervanta;
using mervanta::test::CoreEventLog;
using mervanta::test::FakeServiceCore;

namespace own_profile_test {

// Turns each requested result sheet into one text line made of the state's name, a colon and the
// text, such as "failure: Network error". A test can then check state, wording, order and number
// of sheets with a single list comparison.
struct Sheets {
    QStringList shown;
    // The returned closure points back at this object, so the recorder must stay in place and
    // outlive the page state that holds the hook.
    std::function<void(const QString&, ActionResultState)> hook()
    {
        return [this](const QString& text, ActionResultState state) {
            shown << actionResultStateName(state) + ": " + text;
        };
    }
};

// Passing std::nullopt gives a contact without a display name, which is how the alias fallback is
// reached. The fixed uid and picture id come back in expected values: "uid-0" as the body of the
// deletion mail, the picture id in a profile saved after a name change.
OwnContact aliceContact(std::optional<QString> display = QStringLiteral("Alice"))
{
    return OwnContact{QStringLiteral("uid-0"), Profile{display, std::nullopt, QUuid::fromString(
                                                                                  QStringLiteral("{11111111-1111-4111-8111-111111111111}"))},
                      QStringLiteral("alice"), {QStringLiteral("alice"), QStringLiteral("alice@x.example")},
                      QStringLiteral("AB:CD")};
}

// An own profile page whose contact, aliases and commands are in the test's
// hands.
struct OwnPage {
    // Filled in by the followUserContact hook while the constructor runs, so a test can call it as
    // soon as the page exists. Each call hands the page one more contact snapshot.
    std::function<void(OwnContact)> pushContact;
    std::function<void(Aliases)> pushAliases;
    QList<Profile> profiles;
    QStringList aliasCalls;
    // The stream of the latest alias call. It is null until the first save and replaced by each
    // further one, so a test must save before it answers.
    std::shared_ptr<StreamState<SetAliasResult>> aliasAnswer;
    QList<QUrl> opened;
    bool canOpen = true;
    Sheets sheets;
    // Held by pointer so that a test can close the page early with reset() and then look at what
    // closing wrote into profiles. As the last member it is also destroyed first, while the lists
    // its hooks write to still exist.
    std::unique_ptr<UserContactProfileState> state = std::make_unique<UserContactProfileState>();

    OwnPage()
    {
        UserContactProfileState::Hooks hooks;
        hooks.followUserContact = [this](std::function<void(OwnContact)> on) {
            pushContact = on;
            return StreamSubscription();
        };
        hooks.followAliases = [this](std::function<void(Aliases)> on) {
            pushAliases = on;
            return StreamSubscription();
        };
        // QCoro tasks start running when called, so the profile is recorded before the hook
        // returns. The tests rely on this when they compare profiles right after a focus loss or a
        // reset(), without running the event loop.
        hooks.setProfile = [this](Profile profile) -> QCoro::Task<void> {
            profiles << profile;
            co_return;
        };
        // Builds both alias hooks from one body. The inner lambda stores the kind as a bare
        // pointer, which is fine for the two literals passed below but would dangle for a
        // temporary string. The stream it returns stays open and silent until the test answers.
        const auto alias = [this](const char* kind) {
            return [this, kind](QString value) {
                aliasCalls << QString::fromLatin1(kind) + " " + value;
                aliasAnswer = StreamState<SetAliasResult>::create();
                return Stream<SetAliasResult>(aliasAnswer);
            };
        };
        hooks.setHandle = alias("handle");
        hooks.setEmail = alias("email");
        hooks.sheet = sheets.hook();
        hooks.openUrl = [this](const QUrl& link) {
            opened << link;
            return canOpen;
        };
        // The hooks go in before start(), because the subscriptions that fill pushContact and
        // pushAliases are made through them.
        state->setHooks(std::move(hooks));
        state->start();
    }
    // Adds the results in order and leaves the stream open. The page therefore has to finish on
    // the deciding result itself and cannot lean on the stream's end.
    void answer(QList<SetAliasResult> results)
    {
        for (SetAliasResult result : results)
            aliasAnswer->addItem(result);
    }
};

// Encodes a picture whose pixels tell their own position: red is the column modulo 256, green the
// row modulo 256. PNG is lossless, so a cropped pixel still shows which column it came from;
// column 399, for example, has red 143.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 7, 255));
    QByteArray bytes;
    // QBuffer writes straight into bytes, so the array holds the whole picture once save()
    // returns. The format has to be named, as a buffer has no file suffix to derive it from.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture page over scripted storing.
struct PicturePage {
    FakeServiceCore core;
    ProfilePictureViewerState state;
    Sheets sheets;
    QStringList saved;
    QList<Image> images;
    // The stream of the latest storing request, left open so that the test decides how storing
    // goes on: items, an error or an early end. It is null until a picture has been uploaded.
    std::shared_ptr<StreamState<Attachment>> saving;
    QStringList groupPictures;
    std::shared_ptr<StreamState<GroupResult>> groupAnswer;
    QList<Profile> profiles;
    // When set, setProfile still records the profile and then throws, so a refused profile is
    // counted in profiles too.
    bool profileFails = false;
    std::function<void(OwnContact)> pushOwn;

    // The defaults give the own picture: no uid and no group flag. A uid with the flag set gives a
    // group, a uid without it another contact.
    explicit PicturePage(const QString& uid = {}, bool group = false)
    {
        ProfilePictureViewerState::Hooks hooks;
        hooks.followOwn = [this](std::function<void(OwnContact)> on) {
            pushOwn = on;
            return StreamSubscription();
        };
        // The name arrives inside the subscription call, so the page already has it when the
        // constructor returns and no test needs to push it.
        hooks.followPartner = [](Uid, std::function<void(QString)> on) {
            on(QStringLiteral("Trip"));
            return StreamSubscription();
        };
        hooks.saveImage = [this](QString name, Image image, EncryptionVersion version) {
            // The version is written by name, found by using the enum value as an index. A wrong
            // version then shows up in a failed comparison as readable text.
            saved << name + " " + QString::fromLatin1(EnumTraits<EncryptionVersion>::names[size_t(version)]);
            images << image;
            saving = StreamState<Attachment>::create();
            return Stream<Attachment>(saving);
        };
        hooks.setGroupPicture = [this](Uid, AttachmentReady picture) {
            // Records the label that stored() gave the attachment. Seeing "picture" here shows
            // that the group receives the very attachment that storing handed back.
            groupPictures << core.labelOf(picture);
            groupAnswer = StreamState<GroupResult>::create();
            return Stream<GroupResult>(groupAnswer);
        };
        hooks.setProfile = [this](Profile profile) -> QCoro::Task<void> {
            profiles << profile;
            // Thrown inside a coroutine, the exception is kept in the task and surfaces when the
            // page awaits it, not at the call of the hook.
            if (profileFails)
                throw std::runtime_error("profile refused");
            co_return;
        };
        hooks.sheet = sheets.hook();
        state.setHooks(std::move(hooks));
        // Uid and group flag are set before start(), so the page knows its kind when it begins to
        // follow a contact.
        state.setUid(uid);
        state.setGroupFlag(group);
        state.start();
        // Calling an empty std::function throws std::bad_function_call, so the own contact is
        // pushed only if the page asked to follow it.
        if (pushOwn)
            pushOwn(aliceContact());
    }
    // The page listens to a group's answer until it ends.
    ~PicturePage()
    {
        // Runs in the destructor's body, when the members still exist. The check covers pages that
        // never got as far as setting a group picture.
        if (groupAnswer)
            groupAnswer->close();
    }
    // A stored attachment that differs from call to call in its completion alone. Its fixed id is
    // the one the own profile must carry as picture id after a successful upload.
    Attachment stored(CompletionStatus completion)
    {
        return Attachment{Attachment::Stored{core.make<AttachmentReady>("picture"),
                                             QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}")),
                                             {},
                                             {},
                                             false,
                                             completion}};
    }
};

// A camera in memory: its cameras, ranges, and every request it was given.
class FakeProfileCamera : public ProfileCamera {
public:
    QList<CameraDescription> cameras;
    // Requests in the order they came in. Tests pick theirs out with filter() on words such as
    // "switch", "point" or "zoom", so a new entry must not contain one of these words by accident.
    // Closing, the orientation lock, exposure mode and offset and focus mode leave no entry.
    QStringList calls;
    // The zoom range reported to the dialog. The pinch test expects factors outside 1 to 4 to end
    // at these limits.
    double minimumZoom = 1;
    double maximumZoom = 4;
    bool captureFails = false;

    QCoro::Task<QList<CameraDescription>> availableCameras() override { co_return cameras; }
    QCoro::Task<void> open(CameraDescription camera, bool) override
    {
        calls << "open " + camera.name;
        co_return;
    }
    void close() override {}
    QCoro::Task<void> switchTo(CameraDescription camera) override
    {
        calls << "switch " + camera.name;
        co_return;
    }
    double minExposureOffset() override { return 0; }
    double maxExposureOffset() override { return 0; }
    double minZoom() override { return minimumZoom; }
    double maxZoom() override { return maximumZoom; }
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override
    {
        calls << QStringLiteral("flash %1").arg(int(mode));
        co_return;
    }
    QCoro::Task<void> setExposureMode(CameraExposureMode) override { co_return; }
    QCoro::Task<void> setExposureOffset(double) override { co_return; }
    QCoro::Task<void> setExposurePoint(std::optional<QPointF> point) override
    {
        calls << QStringLiteral("exposure point %1,%2").arg(point->x()).arg(point->y());
        co_return;
    }
    QCoro::Task<void> setFocusMode(CameraFocusMode) override { co_return; }
    QCoro::Task<void> setFocusPoint(std::optional<QPointF> point) override
    {
        calls << QStringLiteral("focus point %1,%2").arg(point->x()).arg(point->y());
        co_return;
    }
    QCoro::Task<void> setZoom(double zoom) override
    {
        // QString::arg writes a whole double without decimals, so a zoom of 4.0 is logged as "zoom
        // 4".
        calls << QStringLiteral("zoom %1").arg(zoom);
        co_return;
    }
    QCoro::Task<void> lockOrientation() override { co_return; }
    QCoro::Task<void> unlockOrientation() override { co_return; }
    QCoro::Task<QByteArray> takePicture() override
    {
        // Logged before the failure is raised, so a failed attempt leaves an entry as well.
        calls << "take";
        if (captureFails)
            throw CameraError(QStringLiteral("captureFailed"), QStringLiteral("no picture"));
        co_return QByteArray("jpeg bytes");
    }
};

// The dialog state together with the fake it drives. The camera is shared, so a test can change
// its behaviour, such as captureFails, while the dialog is running.
struct CameraDialog {
    std::shared_ptr<FakeProfileCamera> camera = std::make_shared<FakeProfileCamera>();
    ProfilePicturePickerState state;

    explicit CameraDialog(int cameras)
    {
        // Ids and names count from 1, while currentCamera() is an index from 0: "camera 3" is
        // index 2. The list is filled before start() so that the dialog finds the cameras when it
        // asks for them.
        for (int i = 1; i <= cameras; ++i)
            camera->cameras << CameraDescription{QString::number(i), QStringLiteral("camera %1").arg(i)};
        state.setCamera(camera);
        state.start();
    }
};

} // namespace own_profile_test

using namespace own_profile_test;

class OwnProfileStateTest : public QObject {
    Q_OBJECT

private slots:
    // The event log has to be recording before a test reads it. Tests that check events call
    // mark() just before the action in question and read events() afterwards.
    void initTestCase() { CoreEventLog::start(); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << "alice" << "A";
        // Brackets are no initials: "(Bob) Smith" gives B and S, not an opening bracket.
        QTest::newRow("brackets and two words") << "(Bob) Smith" << "BS";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("blanks only") << "   " << "?";
        // Runs of blanks make no empty words, and the third word is dropped: "ann", "b" and "cole"
        // give A and B, in upper case.
        QTest::newRow("three words, runs of blanks") << "  ann  b   cole " << "AB";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(userProfileInitials(name), initials);
    }

    // Untrimmed, on focus loss and on closing; never before the own contact,
    // never an unchanged name.
    void displayNameIsSavedAsTyped()
    {
        OwnPage page;
        // Text typed before the first contact must not be sent on focus loss. The profile is set
        // as a whole, and its other parts are not known yet.
        page.state->setNameText(QStringLiteral(" typed early "));
        page.state->setNameFocused(true);
        page.state->setNameFocused(false);
        QVERIFY(page.profiles.isEmpty());

        // The field does not have the focus here, so the arriving contact replaces the early text
        // with its own name.
        page.pushContact(aliceContact());
        QCOMPARE(page.state->nameText(), QStringLiteral("Alice"));
        // Focus in and out without typing leaves the name equal to the contact's, so nothing may
        // be sent.
        page.state->setNameFocused(true);
        page.state->setNameFocused(false);
        QVERIFY(page.profiles.isEmpty());

        page.state->setNameFocused(true);
        page.state->setNameText(QStringLiteral("  Alice B  "));
        // A snapshot while the field has the focus leaves the text alone.
        page.pushContact(aliceContact());
        QCOMPARE(page.state->nameText(), QStringLiteral("  Alice B  "));
        page.state->setNameFocused(false);
        QCOMPARE(page.profiles.size(), 1);
        QCOMPARE(page.profiles[0].display.value_or("-"), QStringLiteral("  Alice B  "));
        // A saved name must carry the rest of the profile along. Leaving out the picture id here
        // would remove the user's picture with a change of name.
        QVERIFY(!page.profiles[0].otherText.has_value());
        QVERIFY(page.profiles[0].picture == aliceContact().profile.picture);

        // An emptied name is a real change and is saved by closing the page, with no focus loss
        // before it. The fallback "-" below keeps an empty display name apart from an absent one.
        page.state->setNameText(QString());
        page.state.reset();
        QCOMPARE(page.profiles.size(), 2);
        QCOMPARE(page.profiles[1].display.value_or("-"), QString());
    }

    // Without a display name, both name and initials come from the main alias: "alice" and "A".
    // The aliases are listed one per line.
    void nameFallsBackToTheMainAlias()
    {
        OwnPage page;
        page.pushContact(aliceContact(std::nullopt));
        QCOMPARE(page.state->name(), QStringLiteral("alice"));
        QCOMPARE(page.state->initials(), QStringLiteral("A"));
        QCOMPARE(page.state->aliasesText(), QStringLiteral("alice\nalice@x.example"));
    }

    void confirmButtonFollowsTheText()
    {
        OwnPage page;
        // Here the email address is absent and the handle is set, so one field is read-only and
        // the other open, and both rules can be checked on one page.
        page.pushAliases(Aliases{std::nullopt, QStringLiteral("alice")});
        QVERIFY(!page.state->handleEditable());
        QCOMPARE(page.state->handleText(), QStringLiteral("alice"));
        // Text that differs from the alias is not enough to show the button; the field must be
        // editable too.
        page.state->setHandleText(QStringLiteral("other"));
        QVERIFY(!page.state->showHandleConfirm());

        QVERIFY(page.state->emailEditable());
        // Blanks alone count as no text, so the button stays hidden, whereas blanks around an
        // address do not hide it.
        page.state->setEmailText(QStringLiteral("   "));
        QVERIFY(!page.state->showEmailConfirm());
        page.state->setEmailText(QStringLiteral(" a@b.example "));
        QVERIFY(page.state->showEmailConfirm());
    }

    // alreadySet counts as saved (read-only, no sheet); conflict keeps the
    // field editable with its sheet; a failing call shows nothing.
    void aliasSaveOutcomes_data()
    {
        QTest::addColumn<bool>("handle");
        QTest::addColumn<int>("result"); // -1: the stream fails
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("handle, already set") << true << int(SetAliasResult::alreadySet) << true << QString();
        QTest::newRow("email, success") << false << int(SetAliasResult::success) << true << QString();
        QTest::newRow("email, conflict") << false << int(SetAliasResult::conflict) << false
                                         << "failure: Email address is already in use";
        QTest::newRow("handle, conflict") << true << int(SetAliasResult::conflict) << false
                                          << "failure: Username is already in use";
        // Conflict and invalid input have a text that names the kind of alias, so the rows take
        // care to pair each result with its own field. The io error's text names neither.
        QTest::newRow("email, invalid") << false << int(SetAliasResult::invalidAlias) << false
                                        << "failure: Enter a valid email address";
        QTest::newRow("handle, io error") << true << int(SetAliasResult::ioError) << false << "failure: Network error";
        QTest::newRow("call fails") << false << -1 << false << QString();
    }
    void aliasSaveOutcomes()
    {
        QFETCH(bool, handle);
        QFETCH(int, result);
        QFETCH(bool, saved);
        QFETCH(QString, sheet);
        OwnPage page;
        // With no alias set yet both fields are editable, which saving needs.
        page.pushAliases(Aliases{});
        if (handle) {
            page.state->setHandleText(QStringLiteral(" newname "));
            page.state->saveHandle();
        } else {
            page.state->setEmailText(QStringLiteral(" new@x.example "));
            page.state->saveEmail();
        }
        // The command gets the trimmed text: " newname " is sent as "newname". The field itself
        // keeps the blanks, as the last comparison shows.
        QCOMPARE(page.aliasCalls, QStringList({handle ? "handle newname" : "email new@x.example"}));
        QVERIFY(page.state->busy());
        // Processing is an interim result. The page stays busy and waits for the next item on the
        // same stream.
        page.answer({SetAliasResult::processing});
        QVERIFY(page.state->busy());
        // For the row with -1 the stream itself fails. The page must still leave the busy state,
        // and the field stays editable for another try.
        if (result < 0)
            page.aliasAnswer->addError(std::make_exception_ptr(std::runtime_error("offline")));
        else
            page.answer({SetAliasResult(result)});
        QTRY_VERIFY(!page.state->busy());
        // A saved alias makes its field read-only, hence the negation.
        QCOMPARE(handle ? page.state->handleEditable() : page.state->emailEditable(), !saved);
        QCOMPARE(page.sheets.shown, sheet.isEmpty() ? QStringList() : QStringList({sheet}));
        // The typed text stays in the field.
        QCOMPARE(handle ? page.state->handleText() : page.state->emailText(),
                 handle ? QStringLiteral(" newname ") : QStringLiteral(" new@x.example "));
    }

    void accountDeletionLink()
    {
        // The qualified name is needed because this slot has the same name and hides the free
        // function inside the class. Full encoding keeps the blanks of the subject as %20 in the
        // text; QUrl's default form would show them decoded.
        QCOMPARE(mervanta::accountDeletionLink(QStringLiteral("help@x.example"), QStringLiteral("0a1b-2c"))
                     .toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:help@x.example?subject=Request%20Account%20Termination&body=0a1b-2c"));
        OwnPage page;
        page.pushContact(aliceContact());
        page.state->setSupportAddress(QStringLiteral("help@x.example"));
        page.state->requestAccountDeletion();
        QCOMPARE(page.opened.size(), 1);
        QCOMPARE(page.opened[0].toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:help@x.example?subject=Request%20Account%20Termination&body=uid-0"));
        // The sheet is expected here with openUrl reporting success, which is the page's default
        // through canOpen.
        QCOMPARE(page.sheets.shown, QStringList({"success: Feedback submitted successfully!"}));
    }

    // No address is built in: with none configured nothing opens, and that
    // is logged.
    void accountDeletionWithoutAnAddress()
    {
        QCOMPARE(UserContactProfileState::configuredSupportAddress(), QString());
        OwnPage page;
        page.pushContact(aliceContact());
        CoreEventLog::mark();
        page.state->requestAccountDeletion();
        QVERIFY(page.opened.isEmpty());
        QVERIFY(page.sheets.shown.isEmpty());
        // Both events are looked for in the joined text, so their order is not checked: the
        // request is logged even though no mail can be opened.
        const QString events = CoreEventLog::events().join('\n');
        QVERIFY(events.contains("account_termination_requested"));
        QVERIFY(events.contains("account_termination_no_address"));
    }
};

// An upload has two stages. The image is first stored as an attachment, reported through the
// saving stream; the result then goes either into the own profile or to the group, which answers
// on a stream of its own. The tests steer both stages by hand and watch the busy flag and the
// sheets.
class ProfilePictureStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    void rowsPerKind()
    {
        PicturePage own;
        QVERIFY(own.state.canEdit() && own.state.ownPicture());
        QCOMPARE(own.state.name(), QStringLiteral("Alice"));
        // Group and contact are built alike apart from the uid and the flag, so it is the flag
        // that makes the picture editable.
        PicturePage group(FakeServiceCore::uidOf(50).toString(), true);
        QVERIFY(group.state.canEdit() && !group.state.ownPicture());
        QCOMPARE(group.state.name(), QStringLiteral("Trip"));
        PicturePage contact(FakeServiceCore::uidOf(3).toString(), false);
        QVERIFY(!contact.state.canEdit());
        // A contact's picture takes no new one.
        contact.state.uploadPicture(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(contact.saved.isEmpty());
    }

    void deletingKeepsTheName()
    {
        // Deleting sends a whole profile without a picture. The name pushed by the constructor has
        // to be in it, or deleting the picture would clear the display name as well.
        PicturePage own;
        own.state.deletePicture();
        QTRY_COMPARE(own.profiles.size(), 1);
        QCOMPARE(own.profiles[0].display.value_or("-"), QStringLiteral("Alice"));
        QVERIFY(!own.profiles[0].picture.has_value());
    }

    // The crop's RGBA pixels with its own size, as "profilePic.png" in
    // scoreV3File; the stored id becomes the picture id.
    void ownPictureIsStoredAndSet()
    {
        PicturePage own;
        // The source format differs from the expected one on purpose. On a little-endian machine
        // ARGB32 lies in memory as blue, green, red, alpha, so copying the raw bytes would give 1e
        // 14 0a ff instead of 0a 14 1e ff.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 30, 255));
        // The last pixel is almost transparent. Premultiplied by its alpha of 4, the colours 1, 2
        // and 3 would round to 0, so finding them unchanged shows that the pixels are passed on
        // straight.
        picture.setPixelColor(2, 1, QColor(1, 2, 3, 4));
        own.state.uploadPicture(picture);
        QVERIFY(own.state.busy());
        QCOMPARE(own.saved, QStringList({"profilePic.png scoreV3File"}));
        const Image& image = own.images.first();
        QCOMPARE(image.width, 3u);
        QCOMPARE(image.height, 2u);
        QCOMPARE(image.pixels.size(), qsizetype(3 * 2 * 4));
        QCOMPARE(image.pixels.left(4), QByteArray("\x0a\x14\x1e\xff", 4));
        QCOMPARE(image.pixels.right(4), QByteArray("\x01\x02\x03\x04", 4));
        // Pending states are skipped.
        own.saving->addItem(Attachment{Attachment::Pending{1, 2}});
        // Being stored is not enough: this item already has an id, but its completion is still
        // pending, so neither the profile nor the busy flag may change.
        own.saving->addItem(own.stored(CompletionStatus{CompletionStatus::Pending{}}));
        QVERIFY(own.state.busy());
        own.saving->addItem(own.stored(CompletionStatus{CompletionStatus::Completed{}}));
        QTRY_VERIFY(!own.state.busy());
        // Compared without waiting: by the time the busy flag falls, the profile has been sent.
        // Success shows no sheet for the own picture, unlike for a group.
        QCOMPARE(own.profiles.size(), 1);
        QCOMPARE(own.profiles[0].display.value_or("-"), QStringLiteral("Alice"));
        QVERIFY(own.profiles[0].picture == QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}")));
        QVERIFY(own.sheets.shown.isEmpty());
    }

    void groupPictureSheets()
    {
        PicturePage group(FakeServiceCore::uidOf(50).toString(), true);
        group.state.uploadPicture(QImage(5, 5, QImage::Format_RGB32));
        group.saving->addItem(group.stored(CompletionStatus{CompletionStatus::Completed{}}));
        // For a group the busy flag falls once the picture is stored and handed over, before the
        // group has answered. From then on the sheets report the progress.
        QTRY_VERIFY(!group.state.busy());
        QCOMPARE(group.groupPictures, QStringList({"picture"}));
        group.groupAnswer->addItem(GroupResult::pending);
        group.groupAnswer->addItem(GroupResult::success);
        QTRY_COMPARE(group.sheets.shown, QStringList({"processing: Updating group members",
                                                      "success: Group picture updated successfully!"}));
    }

    // Every way storing can fail clears the busy flag and shows a sheet.
    void storingFailures_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("group, stream error") << true << "error"
                                             << "failure: An error occurred while updating the group picture.";
        QTest::newRow("group, error completion") << true << "completion"
                                                 << "failure: An error occurred while updating the group picture.";
        QTest::newRow("group, ends without") << true << "end"
                                             << "failure: An error occurred while updating the group picture.";
        // Sheets for the own picture carry the reason of the failure, while those for a group have
        // one fixed text whatever went wrong.
        QTest::newRow("own, stream error") << false << "error" << "failure: An error occurred: disk full";
        QTest::newRow("own, error completion") << false << "completion"
                                               << "failure: An error occurred: storing failed (status 7)";
        QTest::newRow("own, ends without") << false << "end"
                                           << "failure: An error occurred: the picture was not stored";
        QTest::newRow("own, profile refused") << false << "profile" << "failure: An error occurred: profile refused";
    }
    void storingFailures()
    {
        QFETCH(bool, group);
        QFETCH(QString, how);
        QFETCH(QString, sheet);
        PicturePage page(group ? FakeServiceCore::uidOf(50).toString() : QString(), group);
        // In the "profile" case storing succeeds, through the last branch below, and the failure
        // comes from the step after it.
        page.profileFails = how == "profile";
        page.state.uploadPicture(QImage(2, 2, QImage::Format_RGB32));
        if (how == "error")
            page.saving->addError(std::make_exception_ptr(std::runtime_error("disk full")));
        else if (how == "completion")
            page.saving->addItem(page.stored(CompletionStatus{CompletionStatus::Error{7}}));
        else if (how == "end")
            page.saving->close();
        else
            page.saving->addItem(page.stored(CompletionStatus{CompletionStatus::Completed{}}));
        QTRY_VERIFY(!page.state.busy());
        QCOMPARE(page.sheets.shown, QStringList({sheet}));
        // A picture that failed to be stored must not reach the group.
        QVERIFY(page.groupPictures.isEmpty());
    }

    // The crop is square, from the picture's own pixels, and its frame never
    // leaves the picture.
    void cropIsSquare()
    {
        SquareCropState crop;
        QVERIFY(crop.loadBytes(pngOf(400, 200)));
        // The smallest scale at which a 400 by 200 picture still fills a frame of 100 is 100 / 200
        // = 0.5. At that scale the frame covers 100 / 0.5 = 200 pixels of the picture each way.
        crop.setFrameSize(100);
        QCOMPARE(crop.scale(), 0.5);
        QCOMPARE(crop.cropped().size(), QSize(200, 200));
        // Panned far to the left: the frame stops at the picture's right edge.
        crop.pan(-10000, 0);
        const QImage right = crop.cropped();
        QCOMPARE(right.size(), QSize(200, 200));
        // With the frame stopped at the right edge the crop covers columns 200 to 399, so its
        // column 199 is the picture's column 399, whose red value is 143.
        QCOMPARE(right.pixelColor(199, 0).red(), 399 % 256);
        // Zoomed in: a smaller square of the picture.
        crop.zoomBy(2);
        // Zooming by 2 takes the scale from 0.5 to 1, so the frame of 100 now covers 100 pixels of
        // the picture.
        QCOMPARE(crop.cropped().size(), QSize(100, 100));
        // A scale of 1 times 0.01 would leave the frame partly empty, so the scale stops at the
        // minimum.
        crop.zoomBy(0.01);
        QCOMPARE(crop.scale(), crop.minimumScale());
        QVERIFY(!crop.loadBytes(QByteArray("not a picture")));
    }
};

class ProfilePicturePickerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }

    void switchingCameras()
    {
        CameraDialog one(1);
        QTRY_VERIFY(one.state.initialized());
        QVERIFY(!one.state.canSwitch());

        CameraDialog three(3);
        QTRY_VERIFY(three.state.initialized());
        QVERIFY(three.state.canSwitch());
        // The dialog begins at index 0, so two switches lead to index 2 and the third wraps round
        // to 0.
        three.state.switchCamera();
        three.state.switchCamera();
        QCOMPARE(three.state.currentCamera(), 2);
        three.state.switchCamera();
        QCOMPARE(three.state.currentCamera(), 0);
        // The index changes at once, while the requests to the camera may follow later, so the
        // calls are waited for. The filter leaves out the entry for opening the first camera.
        QTRY_COMPARE(three.camera->calls.filter("switch"),
                     QStringList({"switch camera 2", "switch camera 3", "switch camera 1"}));
    }

    // No camera: "Loading camera" stays, nothing can be used.
    void withoutACamera()
    {
        CameraDialog none(0);
        // Lets events queued by start() run first; otherwise the checks below could pass merely
        // because nothing had happened yet.
        QTest::qWait(0);
        QVERIFY(!none.state.initialized());
        QVERIFY(!none.state.hasController());
        QVERIFY(!none.state.canSwitch());
        QSignalSpy captured(&none.state, &ProfilePicturePickerState::captured);
        none.state.capture();
        none.state.setFlash(0);
        QTest::qWait(0);
        QCOMPARE(captured.count(), 0);
        // An empty log also rules out an attempt to open a camera, besides showing that capture()
        // and setFlash() asked for nothing.
        QVERIFY(none.camera->calls.isEmpty());
        QVERIFY(!none.state.exposureSliderEnabled());
    }

    void tapSetsExposureAndFocusPoints()
    {
        CameraDialog dialog(1);
        QTRY_VERIFY(dialog.state.initialized());
        // The tap is given in pixels with the size of the preview, and the camera gets fractions
        // of it: 320 / 640 and 240 / 480 are both 0.5. Exposure is set before focus.
        dialog.state.tapAt(320, 240, 640, 480);
        QTRY_COMPARE(dialog.camera->calls.filter("point"),
                     QStringList({"exposure point 0.5,0.5", "focus point 0.5,0.5"}));
    }

    // Only two fingers zoom, within the camera's range.
    void pinchZoom()
    {
        CameraDialog dialog(1);
        QTRY_VERIFY(dialog.state.initialized());
        // Three fingers are down, so the update by 2 must change neither the scale nor the camera.
        // Lifting one leaves two, and the same gesture then zooms without a new scaleStart().
        for (int i = 0; i < 3; ++i)
            dialog.state.pointerDown();
        dialog.state.scaleStart();
        dialog.state.scaleUpdate(2);
        QTest::qWait(0);
        QVERIFY(dialog.camera->calls.filter("zoom").isEmpty());
        QCOMPARE(dialog.state.currentScale(), 1.0);
        dialog.state.pointerUp();
        // A factor of 10 on a scale of 1 is held at the camera's maximum of 4, and the later 0.1
        // at its minimum of 1. The camera is sent the limited values.
        dialog.state.scaleUpdate(10);
        QCOMPARE(dialog.state.currentScale(), 4.0);
        dialog.state.scaleUpdate(0.1);
        QCOMPARE(dialog.state.currentScale(), 1.0);
        QTRY_COMPARE(dialog.camera->calls.filter("zoom"), QStringList({"zoom 4", "zoom 1"}));
    }

    void optionRows()
    {
        CameraDialog dialog(1);
        // One row is open at a time: opening "exposure" closes "flash", and toggling the open row
        // leaves none. Rows do not depend on the camera being ready, so nothing is waited for.
        dialog.state.toggleRow("flash");
        dialog.state.toggleRow("exposure");
        QCOMPARE(dialog.state.openRow(), QStringLiteral("exposure"));
        dialog.state.toggleRow("exposure");
        QCOMPARE(dialog.state.openRow(), QString());
    }

    // A picture goes out once, then the dialog closes; a failed one hands on
    // nothing and keeps it open.
    void capturing()
    {
        CameraDialog dialog(1);
        QTRY_VERIFY(dialog.state.initialized());
        QSignalSpy captured(&dialog.state, &ProfilePicturePickerState::captured);
        QSignalSpy closing(&dialog.state, &ProfilePicturePickerState::closeRequested);
        dialog.camera->captureFails = true;
        CoreEventLog::mark();
        dialog.state.capture();
        // The wait comes before the two zero counts, so they are checked after the attempt has
        // ended and not while it is still running.
        QTRY_VERIFY(!dialog.state.takingPicture());
        QCOMPARE(captured.count(), 0);
        QCOMPARE(closing.count(), 0);
        QTRY_VERIFY(CoreEventLog::events().join('\n').contains("profile_picture_camera_error"));
        dialog.camera->captureFails = false;
        // The same dialog is used again, which shows that a failed attempt leaves it ready for the
        // next one.
        dialog.state.capture();
        QTRY_COMPARE(captured.count(), 1);
        QCOMPARE(captured.first().first().toByteArray(), QByteArray("jpeg bytes"));
        QCOMPARE(closing.count(), 1);
    }
};

MERVANTA_TEST_MAIN(OwnProfileStateTest)
MERVANTA_TEST_MAIN(ProfilePictureStateTest)
MERVANTA_TEST_MAIN(ProfilePicturePickerTest)
#include "tst_own_profile_states.moc"

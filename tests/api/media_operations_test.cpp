// Every operation of attachments, transfer progress, the phone, devices and
// surfaces, mail, contents files, the calendar and the voice-note player
// against the local core library: function id, call kind and argument bytes
// as the core library receives them. The one owned handle argument (the
// camera of selectVideo) is followed through its move.

#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/attachment_progress_hub_calls.h"
#include "api/attachments/attachment_ready_calls.h"
#include "api/attachments/attachment_worker_calls.h"
#include "api/attachments/mimetype.h"
#include "api/calendar/calendar_list_calls.h"
#include "api/calls/phone_state_calls.h"
#include "api/devices/audio_device_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/devices/video_device_calls.h"
#include "api/errors/disposed_handle_error.h"
#include "api/errors/generic_error.h"
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folders_calls.h"
#include "api/player/player_calls.h"
#include "api/player/player_state_calls.h"
#include "api/player/recorder_state_calls.h"
#include "api/startup/messaging_app_init.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/operation_check.h"
#include "tests/support/test_configuration.h"
#include "tests/support/wire_args.h"
#include "tests/support/test_registry.h"
#include "tests/support/wire_codec.h"

#include <QtTest>

#include <vector>

using namespace mervanta;
using namespace mervanta::test;
using namespace mervanta::test::samples;

namespace {

// The two instants are pinned to UTC so that the expected numbers don't depend on the machine's
// time zone. They reach the core as microseconds since the epoch: one second becomes i64 1000000
// and two seconds 2000000, as the calendar rows expect.
const QDateTime oneSecond = QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc());
const QDateTime twoSeconds = QDateTime::fromSecsSinceEpoch(2, QTimeZone::utc());

// Runs the rows in order and stops at the first one that fails, so a failure report points at one
// operation instead of a run of follow-on errors.
void checkAll(const std::vector<Operation>& ops)
{
    for (const auto& op : ops) {
        check(op);
        // A failed QVERIFY or QCOMPARE only returns from the function it stands in, so a failure
        // inside check would not end this loop by itself. Asking Qt Test for the state of the
        // current test function is what stops the remaining rows.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

// Reads one counter out of a two-level JSON object, first by group such as "retains" or
// "releases", then by handle type. A missing group turns into an empty object and a missing key
// into 0, so a type that was never counted compares equal to 0 without special handling.
int handleCountIn(const QJsonObject& handles, const char* group, const char* suffix)
{
    return handles.value(QLatin1String(group)).toObject().value(QLatin1String(suffix)).toInt();
}
} // namespace

// Qt Test runs the private slots as test functions, in the order they are declared. Each one
// creates its own handles, but all of them talk to the same LocalCore, so a test that counts
// dispatches or handles has to reset it first. The class lives in a .cpp file and has Q_OBJECT,
// which is why the .moc file is included at the end.
class MediaOperationsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test function, and runs none of the others if
    // it fails.
    void initTestCase()
    {
        // The order matters: initialisation is awaited to its end, then the core is given time to
        // go idle, so that startup work does not overlap with the calls the first table makes and
        // checks.
        test::awaitTask(messagingAppInit(&test::testAppCfg, &test::testInitProviders));
        LocalCore::waitIdle();
    }

    // Covers files and media types. Paths and names travel as text, while raw bytes travel as an
    // i32 count followed by the bytes, so the three bytes 01 02 03 of saveBytes are expected as
    // i32 3 and then 010203.
    void attachments()
    {
        const auto list = testHandle<AttachmentList>();
        const auto ready = testHandle<AttachmentReady>();
        const auto worker = testHandle<AttachmentWorker>();
        const auto hub = testHandle<AttachmentProgressHub>();
        // Four bytes of pixel data for a picture of 1 by 1. On the wire this is the byte count i32
        // 4, then 7f7f7f7f, then the two dimensions as u32. The encryption version that follows
        // belongs to the call and not to the image.
        const Image image{QByteArray(4, char(0x7f)), 1, 1};
        // A Mimetype has no handle: it crosses as its two numbers, each an i64. The values differ
        // so that sending them in the wrong order would show up in the bytes. They are only
        // carried through here, and no row asks what type they stand for.
        const Mimetype png{1, 2};
        using AL = AttachmentListCalls;
        // This enumerator is expected as i32 1 in all three save calls, so renumbering the
        // enumeration on either side would break those rows.
        constexpr auto v3 = EncryptionVersion::scoreV3File;
        // Each row holds a label, the function id, the call wrapped by its kind, and the expected
        // argument bytes. The wrapper is part of the check: fileLength must be a synchronous call,
        // while length on the same list must be an asynchronous one. Arguments are written in the
        // order the core reads them, so readAll and export expect the list handle before the ready
        // one. When adding a row, choose values that differ between neighbouring arguments of one
        // type, as thumbnail does with 250 and 128.
        checkAll({
            {"AttachmentList.save", fn::AttachmentList_save, streamCall<Attachment>([=] { return AL::save(list, "/tmp/a.txt", v3); }),
             WireArgs().handle(list).text("/tmp/a.txt").i32(1)},
            {"AttachmentList.saveBytes", fn::AttachmentList_saveBytes,
             streamCall<Attachment>([=] { return AL::saveBytes(list, "VN_vn.opus", QByteArray("\x01\x02\x03"), v3); }),
             WireArgs().handle(list).text("VN_vn.opus").i32(3).hex("010203").i32(1)},
            {"AttachmentList.saveImage", fn::AttachmentList_saveImage,
             streamCall<Attachment>([=] { return AL::saveImage(list, "profilePic.png", image, v3); }),
             WireArgs().handle(list).text("profilePic.png").i32(4).hex("7f7f7f7f").u32(1).u32(1).i32(1)},
            {"AttachmentList.getById", fn::AttachmentList_getById, streamCall<Attachment>([=] { return AL::getById(list, idA); }),
             WireArgs().handle(list).hex(uuidA)},
            {"AttachmentList.readAll", fn::AttachmentList_readAll, streamCall<ReadAll>([=] { return AL::readAll(list, ready); }),
             WireArgs().handle(list).handle(ready)},
            {"AttachmentList.export", fn::AttachmentList_export,
             streamCall<ExportProgress>([=] { return AL::exportTo(list, ready, "/tmp/o"); }),
             WireArgs().handle(list).handle(ready).text("/tmp/o")},
            {"AttachmentList.fileLength", fn::AttachmentList_fileLength, syncCall<int64_t>([=] { return AL::fileLength(list, ready); }),
             WireArgs().handle(list).handle(ready)},
            {"AttachmentList.length", fn::AttachmentList_length, asyncCall<int64_t>([=] { return AL::length(list); }),
             WireArgs().handle(list)},
            {"AttachmentReady.setPaused", fn::AttachmentReady_setPaused,
             streamCall<Done>([=] { return AttachmentReadyCalls::setPaused(ready, true); }),
             WireArgs().handle(ready).boolean(true)},
            {"AttachmentReady.thumbnail", fn::AttachmentReady_thumbnail,
             streamCall<std::optional<Image>>([=] { return AttachmentReadyCalls::thumbnail(ready, 250, 128); }),
             WireArgs().handle(ready).u32(250).u32(128)},
            {"Mimetype.new", fn::Mimetype_new, syncCall<Mimetype>([] { return Mimetype::create("image/png"); }),
             WireArgs().text("image/png")},
            {"Mimetype.main", fn::Mimetype_main, syncCall<QString>([=] { return png.main(); }), WireArgs().i64(1).i64(2)},
            {"Mimetype.sub", fn::Mimetype_sub, syncCall<QString>([=] { return png.sub(); }), WireArgs().i64(1).i64(2)},
            {"Mimetype.isAudio", fn::Mimetype_isAudio, syncCall<bool>([=] { return png.isAudio(); }), WireArgs().i64(1).i64(2)},
            {"Mimetype.isImage", fn::Mimetype_isImage, syncCall<bool>([=] { return png.isImage(); }), WireArgs().i64(1).i64(2)},
            {"Mimetype.isVideo", fn::Mimetype_isVideo, syncCall<bool>([=] { return png.isVideo(); }), WireArgs().i64(1).i64(2)},
            {"Mimetype.toString", fn::Mimetype_toString, syncCall<QString>([=] { return png.toString(); }), WireArgs().i64(1).i64(2)},
            {"AttachmentWorker.getStream", fn::AttachmentWorker_getStream,
             streamCall<AttachmentWorkerState>([=] { return AttachmentWorkerCalls::getStream(worker); }),
             WireArgs().handle(worker)},
            {"AttachmentProgressHub.observe", fn::AttachmentProgressHub_observe,
             streamCall<int32_t>([=] { return AttachmentProgressHubCalls::observe(hub, idA); }),
             WireArgs().handle(hub).hex(uuidA)},
        });
    }

    // Covers the phone. Most calls here are synchronous and take nothing but the phone handle;
    // selectVideo is the exception that answers through a stream.
    void phone()
    {
        const auto phone = testHandle<PhoneState>();
        const auto contact = testHandle<Contact>();
        const auto audio = testHandle<AudioDevice>();
        const auto camera = testHandle<VideoDevice>();
        // Expected bytes for the rows whose only argument is the phone. It is const and shared, so
        // rows with further arguments start a new WireArgs instead of appending to this one.
        const WireArgs self = WireArgs().handle(phone);
        using PS = PhoneStateCalls;
        // For calls that have no result to compare, the lambda uses the comma operator: it makes
        // the call, drops what it gives and returns Unit{}, so that syncCall<Unit> has a value to
        // work with. The whole table, expected bytes included, is built before checkAll runs the
        // first call, so the camera of selectVideo is encoded for comparison while it has not yet
        // been moved.
        checkAll({
            {"PhoneState.state", fn::PhoneState_state, syncCall<CallState>([=] { return PS::state(phone); }), self},
            {"PhoneState.hasCall", fn::PhoneState_hasCall, syncCall<bool>([=] { return PS::hasCall(phone); }), self},
            // The contact borrowed, then a single zero byte for the absent camera.
            {"PhoneState.makeCall", fn::PhoneState_makeCall, syncCall<Unit>([=] { return PS::makeCall(phone, contact), Unit{}; }),
             WireArgs().handle(phone).handle(contact).u8(0)},
            {"PhoneState.answer", fn::PhoneState_answer, syncCall<Unit>([=] { return PS::answer(phone), Unit{}; }), self},
            {"PhoneState.reject", fn::PhoneState_reject, syncCall<Unit>([=] { return PS::reject(phone), Unit{}; }), self},
            {"PhoneState.setMutedAudio", fn::PhoneState_setMutedAudio, syncCall<Unit>([=] { return PS::setMutedAudio(phone, true), Unit{}; }),
             WireArgs().handle(phone).boolean(true)},
            {"PhoneState.audioDevices", fn::PhoneState_audioDevices, syncCall<QList<AudioDevice>>([=] { return PS::audioDevices(phone); }),
             self},
            {"PhoneState.currentAudioDevice", fn::PhoneState_currentAudioDevice,
             syncCall<std::optional<AudioDevice>>([=] { return PS::currentAudioDevice(phone); }), self},
            {"PhoneState.selectDevice", fn::PhoneState_selectDevice, syncCall<Unit>([=] { return PS::selectDevice(phone, audio), Unit{}; }),
             WireArgs().handle(phone).handle(audio)},
            {"PhoneState.conferenceMembers", fn::PhoneState_conferenceMembers,
             syncCall<QList<ConferenceMember>>([=] { return PS::conferenceMembers(phone); }), self},
            {"PhoneState.selectVideo", fn::PhoneState_selectVideo, streamCall<Done>([=] { return PS::selectVideo(phone, camera); }),
             WireArgs().handle(phone).handle(camera)},
        });
    }

    // Each operation here takes a single handle, so what the rows tell apart is the function id,
    // the call kind and the result type. A surface gives its texture id at once but reports its
    // size as a stream of integer pairs, since a size can arrive more than once.
    void devicesAndSurfaces()
    {
        const auto audio = testHandle<AudioDevice>();
        const auto camera = testHandle<VideoDevice>();
        const auto surface = testHandle<RenderWidget>();
        checkAll({
            {"AudioDevice.id", fn::AudioDevice_id, syncCall<int64_t>([=] { return AudioDeviceCalls::id(audio); }),
             WireArgs().handle(audio)},
            {"AudioDevice.kind", fn::AudioDevice_kind, syncCall<DeviceKind>([=] { return AudioDeviceCalls::kind(audio); }),
             WireArgs().handle(audio)},
            {"AudioDevice.name", fn::AudioDevice_name, syncCall<QString>([=] { return AudioDeviceCalls::name(audio); }),
             WireArgs().handle(audio)},
            {"VideoDevice.id", fn::VideoDevice_id, syncCall<int64_t>([=] { return VideoDeviceCalls::id(camera); }),
             WireArgs().handle(camera)},
            {"VideoDevice.name", fn::VideoDevice_name, syncCall<QString>([=] { return VideoDeviceCalls::name(camera); }),
             WireArgs().handle(camera)},
            {"RenderWidget.textureId", fn::RenderWidget_textureId, syncCall<int64_t>([=] { return RenderWidgetCalls::textureId(surface); }),
             WireArgs().handle(surface)},
            {"RenderWidget.size", fn::RenderWidget_size,
             streamCall<std::pair<int32_t, int32_t>>([=] { return RenderWidgetCalls::size(surface); }),
             WireArgs().handle(surface)},
        });
    }

    // Follows one camera through a selectVideo call that fails, then tries to use it again. It
    // shows that handing over the camera is final even when the core answers with an error.
    void selectVideoMovesTheCamera()
    {
        const auto phone = testHandle<PhoneState>();
        {
            // The camera lives in an inner block so that its destructor has already run when the
            // releases are counted after the block. Counting while it was still alive would miss a
            // release made on destruction.
            const auto camera = testHandle<VideoDevice>();
            LocalCore::reset();
            // The error is set up after the reset and before the call, so the request is really
            // sent and then fails in the core. That separates this case from the later ones, which
            // are refused on the application's side.
            LocalCore::fault(fn::PhoneState_selectVideo.id, QStringLiteral("error"), QStringLiteral("no camera"));
            auto first = PhoneStateCalls::selectVideo(phone, camera);
            // Checked before the result is awaited: the move happens when the call is made, not
            // when it succeeds. The camera is const and passed without std::move, so being moved
            // is a state recorded by the handle and not a C++ move of the object.
            QVERIFY(camera.isMoved());
            QVERIFY_THROWS_EXCEPTION(GenericError, test::awaitTask(first.first()));

            // Used again, as owned or borrowed: refused before anything is
            // sent, and the snapshot is not retained for a call that never
            // happens.
            LocalCore::reset();
            // The earlier error did not give the camera back, so the second attempt throws
            // DisposedHandleError straight from the call, with no stream to await. That differs
            // from the first attempt, whose GenericError only came out of the awaited result.
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, (void)PhoneStateCalls::selectVideo(phone, camera));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, VideoDeviceCalls::id(camera));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, VideoDeviceCalls::name(camera));
            // These checks depend on the second reset, because the first selectVideo did reach the
            // core and its dispatch would otherwise still be listed. An empty list for all three
            // ids shows that each refusal happened before sending.
            QVERIFY(dispatchesOf(fn::PhoneState_selectVideo.id).isEmpty());
            QVERIFY(dispatchesOf(fn::VideoDevice_id.id).isEmpty());
            QVERIFY(dispatchesOf(fn::VideoDevice_name.id).isEmpty());
            // The phone is valid and comes before the camera in the argument list, so encoding it
            // first and only then noticing the moved camera could leave a retain behind. A count
            // of 0 rules that out.
            QCOMPARE(handleCountIn(LocalCore::handles(), "retains", "PhoneState"), 0);
        }
        // The moved camera is never released by the application.
        QCOMPARE(handleCountIn(LocalCore::handles(), "releases", "VideoDevice"), 0);
    }

    // Covers mail folders. Several operations appear twice under one function id, with a suffix in
    // the label, because their bytes change shape with the input: create with and without a
    // thread, getEmailList for a built-in and a user folder, setFolder with and without a tag.
    void mail()
    {
        const auto folders = testHandle<EmailFolders>();
        const WireArgs self = WireArgs().handle(folders);
        const EmailFolder inbox{EmailFolder::Inbox{}};
        // A user folder is numbered differently in two encodings. As an EmailFolder it is i32 6
        // followed by "Work"; as an EmailFolderTag it is i32 2 followed by "Work", after a
        // presence byte of 1. The inbox is i32 0 as a folder but has no tag at all, so setFolder
        // sends a single 0 byte for it.
        const EmailFolder work{EmailFolder::Other{"Work"}};
        // In the editFields row this becomes uuidA, then a list of one (i32 1 and uuidReversed),
        // two empty lists (i32 0 each) and the text "S". The expected bytes show uuidA twice in a
        // row: first as the id of the mail being edited, then as the first field. An empty list
        // still sends its count.
        const EmailFields fields{Uid(idA), {Uid(idReversed)}, {}, {}, "S"};
        using EF = EmailFoldersCalls;
        // Builds a new WireArgs on each use for the rows that take the folders handle and one mail
        // id. It captures by reference, which is fine because it is only called while this
        // function runs.
        auto withId = [&] { return WireArgs().handle(folders).hex(uuidA); };
        checkAll({
            {"EmailFolders.accessContents", fn::EmailFolders_accessContents,
             streamCall<std::optional<EmailFile>>([=] { return EF::accessContents(folders, idA); }), withId()},
            {"EmailFolders.addFolder", fn::EmailFolders_addFolder, streamCall<Done>([=] { return EF::addFolder(folders, "Work"); }),
             WireArgs().handle(folders).text("Work")},
            // No thread id: a false presence flag, then the subject.
            {"EmailFolders.create", fn::EmailFolders_create, streamCall<QUuid>([=] { return EF::create(folders, std::nullopt, "Hi"); }),
             WireArgs().handle(folders).u8(0).text("Hi")},
            {"EmailFolders.create(reply)", fn::EmailFolders_create, streamCall<QUuid>([=] { return EF::create(folders, idReversed, "Re"); }),
             WireArgs().handle(folders).u8(1).hex(uuidReversed).text("Re")},
            {"EmailFolders.editFields", fn::EmailFolders_editFields, streamCall<Done>([=] { return EF::editFields(folders, idA, fields); }),
             WireArgs().handle(folders).hex(uuidA).hex(uuidA).i32(1).hex(uuidReversed).i32(0).i32(0).text("S")},
            {"EmailFolders.getByIndex", fn::EmailFolders_getByIndex,
             syncCall<std::optional<EmailFolderEntry>>([=] { return EF::getByIndex(folders, 3); }),
             WireArgs().handle(folders).i64(3)},
            {"EmailFolders.getEmailById", fn::EmailFolders_getEmailById,
             streamCall<std::optional<Email>>([=] { return EF::getEmailById(folders, idA); }), withId()},
            // The inbox is its tag alone; a user folder adds its name.
            {"EmailFolders.getEmailList(inbox)", fn::EmailFolders_getEmailList,
             streamCall<QList<Email>>([=] { return EF::getEmailList(folders, inbox); }),
             WireArgs().handle(folders).i32(0)},
            {"EmailFolders.getEmailList(user)", fn::EmailFolders_getEmailList,
             streamCall<QList<Email>>([=] { return EF::getEmailList(folders, work); }),
             WireArgs().handle(folders).i32(6).text("Work")},
            {"EmailFolders.getThreadById", fn::EmailFolders_getThreadById, streamCall<EmailThread>([=] { return EF::getThreadById(folders, idReversed); }),
             WireArgs().handle(folders).hex(uuidReversed)},
            {"EmailFolders.getThreadList", fn::EmailFolders_getThreadList, streamCall<QList<EmailThread>>([=] {
                 // Trash is a built-in folder, so its tag i32 5 stands alone with no name after
                 // it.
                 return EF::getThreadList(folders, EmailFolder{EmailFolder::Trash{}});
             }),
             WireArgs().handle(folders).i32(5)},
            {"EmailFolders.length", fn::EmailFolders_length, syncCall<int64_t>([=] { return EF::length(folders); }), self},
            {"EmailFolders.remove", fn::EmailFolders_remove, streamCall<Done>([=] { return EF::remove(folders, idA); }), withId()},
            {"EmailFolders.removeFolder", fn::EmailFolders_removeFolder, streamCall<Done>([=] { return EF::removeFolder(folders, "Work"); }),
             WireArgs().handle(folders).text("Work")},
            {"EmailFolders.renameFolder", fn::EmailFolders_renameFolder, streamCall<bool>([=] { return EF::renameFolder(folders, "Old", "New"); }),
             WireArgs().handle(folders).text("Old").text("New")},
            {"EmailFolders.sendDraft", fn::EmailFolders_sendDraft, streamCall<Done>([=] { return EF::sendDraft(folders, idA); }), withId()},
            // No tag: a false presence flag and nothing more.
            {"EmailFolders.setFolder(no tag)", fn::EmailFolders_setFolder,
             streamCall<Done>([=] { return EF::setFolder(folders, idA, EmailFolderTag::forFolder(inbox)); }),
             WireArgs().handle(folders).hex(uuidA).u8(0)},
            {"EmailFolders.setFolder(user)", fn::EmailFolders_setFolder,
             streamCall<Done>([=] { return EF::setFolder(folders, idA, EmailFolderTag::forFolder(work)); }),
             WireArgs().handle(folders).hex(uuidA).u8(1).i32(2).text("Work")},
            {"EmailFolders.setRead", fn::EmailFolders_setRead, streamCall<Done>([=] { return EF::setRead(folders, idA, true); }),
             WireArgs().handle(folders).hex(uuidA).boolean(true)},
        });
    }

    // Covers the file that holds a mail's parts. Part numbers are u64 and start at 0, unlike the
    // folder index of getByIndex, which is an i64. Bytes again carry an i32 count: "hi" is
    // expected as 2 and 6869, "<p>" as 3 and 3c703e. A path, a file name or a media type goes as
    // text instead.
    void contentsFiles()
    {
        const auto file = testHandle<EmailFile>();
        using FC = EmailFileCalls;
        checkAll({
            {"EmailFile.appendPart", fn::EmailFile_appendPart, streamCall<PartResult>([=] { return FC::appendPart(file, "/tmp/p"); }),
             WireArgs().handle(file).text("/tmp/p")},
            {"EmailFile.appendPartBytes", fn::EmailFile_appendPartBytes,
             streamCall<PartResult>([=] { return FC::appendPartBytes(file, "a.txt", "text/plain", "hi"); }),
             WireArgs().handle(file).text("a.txt").text("text/plain").i32(2).hex("6869")},
            {"EmailFile.exportPart", fn::EmailFile_exportPart, streamCall<PartResult>([=] { return FC::exportPart(file, 2, "/tmp/x"); }),
             WireArgs().handle(file).u64(2).text("/tmp/x")},
            {"EmailFile.parts", fn::EmailFile_parts, streamCall<QList<EmailPart>>([=] { return FC::parts(file); }),
             WireArgs().handle(file)},
            {"EmailFile.readPart", fn::EmailFile_readPart, streamCall<ReadAll>([=] { return FC::readPart(file, 0); }),
             WireArgs().handle(file).u64(0)},
            {"EmailFile.removePart", fn::EmailFile_removePart, streamCall<PartResult>([=] { return FC::removePart(file, 1); }),
             WireArgs().handle(file).u64(1)},
            {"EmailFile.replacePart0Bytes", fn::EmailFile_replacePart0Bytes,
             streamCall<PartResult>([=] { return FC::replacePart0Bytes(file, "<p>"); }),
             WireArgs().handle(file).i32(3).hex("3c703e")},
        });
    }

    // Covers the calendar. Its accessContents streams an optional EmailFile, the same type the
    // mail folders give, so the operations on such a file serve both.
    void calendar()
    {
        const auto calendar = testHandle<CalendarList>();
        using CL = CalendarListCalls;
        // The two entries differ in their optional string to cover both encodings. Without it, the
        // title is followed by a single 0 byte; with "R", by a 1 byte and the text. The start and
        // end times follow in both cases, and the edited entry puts its id first.
        const AddCalendarEntry added{"T", std::nullopt, oneSecond, twoSeconds};
        const CalendarEntry edited{idA, "T", QStringLiteral("R"), oneSecond, twoSeconds};
        checkAll({
            {"CalendarList.accessContents", fn::CalendarList_accessContents,
             streamCall<std::optional<EmailFile>>([=] { return CL::accessContents(calendar, idA); }),
             WireArgs().handle(calendar).hex(uuidA)},
            {"CalendarList.addEntry", fn::CalendarList_addEntry, streamCall<QUuid>([=] { return CL::addEntry(calendar, added); }),
             WireArgs().handle(calendar).text("T").u8(0).i64(1000000).i64(2000000)},
            {"CalendarList.editEntry", fn::CalendarList_editEntry, streamCall<Done>([=] { return CL::editEntry(calendar, edited); }),
             WireArgs().handle(calendar).hex(uuidA).text("T").u8(1).text("R").i64(1000000).i64(2000000)},
            {"CalendarList.getEntries", fn::CalendarList_getEntries,
             streamCall<QList<CalendarEntry>>([=] { return CL::getEntries(calendar, oneSecond, twoSeconds); }),
             WireArgs().handle(calendar).i64(1000000).i64(2000000)},
            {"CalendarList.removeEntry", fn::CalendarList_removeEntry, streamCall<Done>([=] { return CL::removeEntry(calendar, idA); }),
             WireArgs().handle(calendar).hex(uuidA)},
        });
    }

    // Covers playback and recording. Positions and durations are microseconds on both the playing
    // and the recording side.
    void voiceNotes()
    {
        const auto player = testHandle<Player>();
        const auto playback = testHandle<PlayerState>();
        const auto recording = testHandle<RecorderState>();
        // Traced into the playAudio row: after tag 3 come the ready handle, uuidA, the name, i64 9
        // and the media type pair 3 and 4. The optional media info then gives a presence byte 1,
        // tag 1 for a voice note and u64 1500. The last three values are the direction as i32 1,
        // the false flag and the completed status as i32 1. Adding or reordering a field in any
        // nested type shifts everything after it, so this row must change along with it.
        Attachment::Stored voiceNote{
            testHandle<AttachmentReady>(),
            idA,
            {"VN_vn.opus", 9, {3, 4}, AttachmentMediaInfo{AttachmentMediaInfo::VoiceNote{1500}}},
            AttachmentDirection::download,
            false,
            CompletionStatus{CompletionStatus::Completed{}}};
        using std::chrono::microseconds;
        // The expected bytes of playAudio take the handle from voiceNote itself, so both sides
        // refer to the same attachment. In the seek row, 1'500'000 microseconds, which is 1.5
        // seconds, is expected unchanged as an i64.
        checkAll({
            // The stored variant: tag 3, then its six fields.
            {"Player.playAudio", fn::Player_playAudio,
             streamCall<PlayerState>([=] { return PlayerCalls::playAudio(player, voiceNote); }),
             WireArgs()
                 .handle(player)
                 .i32(3)
                 .handle(voiceNote.attachment)
                 .hex(uuidA)
                 .text("VN_vn.opus")
                 .i64(9)
                 .i64(3)
                 .i64(4)
                 .u8(1)
                 .i32(1)
                 .u64(1500)
                 .i32(1)
                 .boolean(false)
                 .i32(1)},
            {"Player.recordAudio", fn::Player_recordAudio, streamCall<RecorderState>([=] { return PlayerCalls::recordAudio(player); }),
             WireArgs().handle(player)},
            {"PlayerState.duration", fn::PlayerState_duration, syncCall<microseconds>([=] { return PlayerStateCalls::duration(playback); }),
             WireArgs().handle(playback)},
            {"PlayerState.ended", fn::PlayerState_ended, syncCall<bool>([=] { return PlayerStateCalls::ended(playback); }),
             WireArgs().handle(playback)},
            {"PlayerState.paused", fn::PlayerState_paused, syncCall<bool>([=] { return PlayerStateCalls::paused(playback); }),
             WireArgs().handle(playback)},
            {"PlayerState.position", fn::PlayerState_position, syncCall<microseconds>([=] { return PlayerStateCalls::position(playback); }),
             WireArgs().handle(playback)},
            {"PlayerState.seek", fn::PlayerState_seek,
             syncCall<Unit>([=] { return PlayerStateCalls::seek(playback, microseconds(1'500'000)), Unit{}; }),
             WireArgs().handle(playback).i64(1'500'000)},
            {"PlayerState.setPaused", fn::PlayerState_setPaused,
             syncCall<Unit>([=] { return PlayerStateCalls::setPaused(playback, true), Unit{}; }),
             WireArgs().handle(playback).boolean(true)},
            {"RecorderState.done", fn::RecorderState_done,
             syncCall<std::optional<QByteArray>>([=] { return RecorderStateCalls::done(recording); }),
             WireArgs().handle(recording)},
            {"RecorderState.duration", fn::RecorderState_duration,
             syncCall<microseconds>([=] { return RecorderStateCalls::duration(recording); }),
             WireArgs().handle(recording)},
            {"RecorderState.finish", fn::RecorderState_finish, syncCall<Unit>([=] { return RecorderStateCalls::finish(recording), Unit{}; }),
             WireArgs().handle(recording)},
        });
    }
};

MERVANTA_TEST_GUILESS_MAIN(MediaOperationsTest)
#include "media_operations_test.moc"

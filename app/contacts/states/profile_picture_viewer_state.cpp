/*
 * Runs the profile picture page: follows contact snapshots to show a name, and turns a chosen
 * image into a stored attachment that becomes the group's or the user's picture. The constructor
 * fills the hooks with calls into the core and the result sheets, leaving pickFile unset. The uid
 * or route must be set before start(), which reads the uid just once. An upload runs from
 * uploadCrop through uploadPicture into runUpload, a detached coroutine that can outlive the page
 * and therefore works on copies and a guarded pointer. Meanwhile the busy flag shuts out another
 * upload, a selection and a deletion.
 */
#include "app/contacts/states/profile_picture_viewer_state.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/contacts/engine/signed_in_messaging.h"
#include "app/contacts/states/square_crop_state.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/services/binding_service_core.h"
#include "app/services/group_service.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QPointer>
#include <QTimer>

namespace mervanta {

namespace {

void logViewerEvent(const QString& event)
{
    LogService::instance().logEvent(event, LogCategory::userAction, QStringLiteral("profile_picture_viewer"));
}

// How storing the picture ended: the stored attachment, or why not.
struct SaveEnd {
    std::optional<Attachment::Stored> stored;
    QString failure;
};

} // namespace

Image rgbaImageOf(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Image out;
    out.width = uint32_t(rgba.width());
    out.height = uint32_t(rgba.height());
    // Copying row by row leaves out any padding at the end of a scan line. A picture of 100 by 50
    // pixels gives rows of 400 bytes and 20000 bytes in all.
    const qsizetype row = qsizetype(rgba.width()) * 4;
    out.pixels.reserve(row * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        out.pixels.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), row);
    return out;
}

ProfilePictureViewerState::ProfilePictureViewerState(QObject* parent) : QObject(parent)
{
    m_hooks.followOwn = [](std::function<void(OwnContact)> onContact) {
        // Without a signed-in session the subscription is empty and no contact ever arrives, so
        // loaded() stays false and the own name stays empty. A stream error is swallowed below,
        // which leaves the last snapshot on show.
        const std::optional<Messaging> messaging = signedInMessaging();
        if (!messaging)
            return StreamSubscription();
        return MessagingCalls::userContact(*messaging)
            .listen(
                [onContact](UserContact contact) {
                    onContact(OwnContact{UserContactCalls::uid(contact).toString(), UserContactCalls::profile(contact),
                                         UserContactCalls::mainAlias(contact), UserContactCalls::aliases(contact),
                                         UserContactCalls::certificate(contact)});
                },
                [](std::exception_ptr) {});
    };
    m_hooks.followPartner = [](Uid uid, std::function<void(QString)> onName) {
        const MessagingSession* session = CoreService::instance().session();
        if (!session)
            return StreamSubscription();
        return ContactListCalls::getByUid(session->contactList(), uid)
            .listen([onName](Contact contact) { onName(ContactCalls::display(contact)); }, [](std::exception_ptr) {});
    };
    m_hooks.saveImage = [](QString name, Image image, EncryptionVersion version) {
        return AttachmentListCalls::saveImage(CoreService::instance().getAttachmentList(), name, image, version);
    };
    m_hooks.setGroupPicture = [](Uid group, AttachmentReady picture) {
        return GroupService(BindingServiceCore::ofCoreService()).editGroupProfilePicture(group, picture);
    };
    // This lambda is a coroutine, so its exceptions come out where the task is awaited, not where
    // the hook is called. It captures nothing and takes the profile by value, so nothing it uses
    // depends on the page still being there.
    m_hooks.setProfile = [](Profile profile) -> QCoro::Task<void> {
        const std::optional<Messaging> messaging = signedInMessaging();
        if (!messaging)
            throw std::runtime_error("no session is open");
        // Takes the first snapshot as the contact to change, then waits for the first item of the
        // change itself; an error in either step reaches the awaiting caller.
        const UserContact contact = co_await MessagingCalls::userContact(*messaging).first();
        co_await UserContactCalls::setProfile(contact, profile).first();
    };
    m_hooks.sheet = [](const QString& text, ActionResultState state) { showActionResults(text, state); };
}

ProfilePictureViewerState::~ProfilePictureViewerState() = default;

void ProfilePictureViewerState::start()
{
    // The streams can deliver after the page is gone, so the callbacks hold a guarded pointer and
    // do nothing once it is null.
    QPointer<ProfilePictureViewerState> self(this);
    if (m_hooks.followOwn)
        m_ownStream = m_hooks.followOwn([self](OwnContact contact) {
            if (!self)
                return;
            self->m_own = contact;
            emit self->contactChanged();
        });
    // No partner to follow before the core library is there (views made in
    // tests).
    std::optional<Uid> partner;
    try {
        // Every non-empty uid is followed, a group's as well as a contact's. An empty one, or one
        // that does not parse, leaves partner unset, and just the own contact is followed.
        if (!m_uid.isEmpty())
            partner = Uid::parse(m_uid);
    } catch (const std::exception&) {
    }
    if (partner && m_hooks.followPartner)
        m_partnerStream = m_hooks.followPartner(*partner, [self](QString name) {
            if (!self)
                return;
            self->m_partnerName = name;
            emit self->contactChanged();
        });
}

void ProfilePictureViewerState::setUid(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit uidChanged();
}

void ProfilePictureViewerState::setRoute(RoutePage* route)
{
    if (route == m_route)
        return;
    m_route = route;
    // A null route keeps the uid and the group flag of the route before it.
    if (route) {
        setUid(route->parameters().value(QStringLiteral("uid")).toString());
        setGroupFlag(route->extra().toBool());
    }
    // Emitted even when the setters above found nothing new, because the route property shares
    // this signal and has itself changed.
    emit uidChanged();
}

void ProfilePictureViewerState::setGroupFlag(bool group)
{
    if (group == m_groupFlag)
        return;
    m_groupFlag = group;
    emit uidChanged();
}

QString ProfilePictureViewerState::name() const
{
    if (!ownPicture())
        return m_partnerName;
    if (!m_own)
        return {};
    // The main alias stands in when the profile has no display name. Before the first own snapshot
    // the name is empty.
    return m_own->profile.display.value_or(m_own->mainAlias);
}

void ProfilePictureViewerState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ProfilePictureViewerState::deletePicture()
{
    // The own contact must have arrived first, because the new profile is built from its display
    // name; without it the name would be lost along with the picture.
    if (!ownPicture() || !m_own || m_busy)
        return;
    logViewerEvent(QStringLiteral("profile_picture_deleted"));
    // The name stays as it is; the picture id goes.
    const Profile profile{m_own->profile.display, std::nullopt, std::nullopt};
    DetachedTask::start(m_hooks.setProfile(profile));
}

void ProfilePictureViewerState::selectImage()
{
    if (m_busy || !canEdit())
        return;
    logViewerEvent(QStringLiteral("profile_picture_select_gallery"));
    if (!m_hooks.pickFile) {
        emit fileDialogRequested();
        return;
    }
    QPointer<ProfilePictureViewerState> self(this);
    m_hooks.pickFile([self](QUrl file) {
        // An empty URL means that no file was chosen and ends the selection without a signal.
        if (self && !file.isEmpty())
            emit self->fileChosen(file);
    });
}

void ProfilePictureViewerState::takePictureChosen()
{
    logViewerEvent(QStringLiteral("profile_picture_take_photo"));
}

void ProfilePictureViewerState::noImageCaptured()
{
    logViewerEvent(QStringLiteral("no_image_captured"));
}

void ProfilePictureViewerState::uploadCrop(SquareCropState* crop)
{
    if (crop)
        uploadPicture(crop->cropped());
}

void ProfilePictureViewerState::uploadPicture(const QImage& image)
{
    // A null image covers a cropper that holds no picture. canEdit() refuses a contact's page: uid
    // set, group flag off.
    if (image.isNull() || m_busy || !canEdit())
        return;
    // Set before the coroutine starts, so a second call is already turned away while the first one
    // is still storing.
    setBusy(true);
    // The pixels are converted here and passed by value, so the coroutine owns its copy and does
    // not need the caller's image after its first suspension.
    DetachedTask::start(runUpload(rgbaImageOf(image)));
}

QCoro::Task<void> ProfilePictureViewerState::runUpload(Image image)
{
    QPointer<ProfilePictureViewerState> self(this);
    const auto texts = onboardingCatalogue(this);
    // The page may go while the picture is stored.
    const Hooks hooks = m_hooks;
    // Copied on its own because the group result callbacks below capture it and can run after this
    // coroutine and its hooks copy have ended.
    const auto sheet = hooks.sheet;
    // Decided before the first suspension, so a uid that changes while the picture is being stored
    // cannot redirect it to another target.
    const std::optional<Uid> group = ownPicture() ? std::nullopt : Uid::parse(m_uid);
    // Capturing by reference works because the lambda is called just within this coroutine, whose
    // frame holds everything it refers to. The own picture's sheet carries the reason; the group's
    // is a fixed text.
    const auto failed = [&](const QString& why) {
        if (group)
            sheet(texts->groupPictureChangeError(), ActionResultState::failure);
        else
            sheet(texts->errorMessage(why), ActionResultState::failure);
    };

    // Follows the save stream to its first completed attachment; an error
    // item, an error completion, a stream error or an end without one is a
    // failure.
    SaveEnd end;
    try {
        Stream<Attachment> saving = hooks.saveImage(QStringLiteral("profilePic.png"), image,
                                                      EncryptionVersion::scoreV3File);
        // Turns the stream's callbacks into one awaitable result. The callbacks share it by value,
        // and the first outcome wins: each of them checks isCompleted() before completing, so
        // later items, errors or the end of the stream change nothing.
        auto result = Completer<SaveEnd>::create();
        StreamSubscription subscription = saving.listen(
            [result](Attachment item) {
                if (result->isCompleted())
                    return;
                if (const auto* error = std::get_if<Attachment::Error>(&item.value)) {
                    result->complete({std::nullopt, error->message});
                } else if (const Attachment::Stored* stored = item.stored()) {
                    // A stored item whose completion is neither completed nor an error is passed
                    // over, and the wait goes on. For example, an unfinished item followed by a
                    // completed one yields the second.
                    if (stored->completion.isCompleted())
                        result->complete({*stored, {}});
                    else if (const auto* failure = std::get_if<CompletionStatus::Error>(&stored->completion.value))
                        result->complete({std::nullopt, QStringLiteral("storing failed (status %1)").arg(failure->status)});
                }
            },
            [result](std::exception_ptr error) {
                if (!result->isCompleted())
                    result->complete({std::nullopt, failureText(error)});
            },
            [result] {
                if (!result->isCompleted())
                    result->complete({std::nullopt, QStringLiteral("the picture was not stored")});
            });
        // The subscription is a local of this block, so it is held until the result is there.
        end = co_await result->wait();
    } catch (...) {
        // Catches what saveImage, listen or the wait throws, so those failures join the same path
        // as the ones reported by the stream.
        end = {std::nullopt, failureText(std::current_exception())};
    }

    if (!end.stored) {
        failed(end.failure);
    } else if (group) {
        // The group's results come as sheets later; storing is done.
        try {
            Stream<GroupResult> results = hooks.setGroupPicture(*group, end.stored->attachment);
            // The subscription has to outlast this coroutine, which does not wait for the group's
            // results. The end and error callbacks hold it through the shared pointer, a cycle
            // that lasts until cancel() is called on it.
            auto holder = std::make_shared<StreamSubscription>();
            *holder = results.listen(
                [texts, sheet](GroupResult result) {
                    // Can run more than once: a pending result shows a processing sheet, and a
                    // later success or failure shows its own.
                    if (result == GroupResult::success)
                        sheet(texts->groupPictureChangeSuccess(), ActionResultState::success);
                    else if (result == GroupResult::pending)
                        sheet(texts->groupMemberChangePending(), ActionResultState::processing);
                    else
                        sheet(texts->groupPictureChangeError(), ActionResultState::failure);
                },
                [texts, sheet, holder](std::exception_ptr) {
                    sheet(texts->groupPictureChangeError(), ActionResultState::failure);
                    // Cancelling is put off to the next event loop turn, so the subscription is
                    // not torn down inside its own callback, and holder has been assigned even if
                    // listen() reports at once.
                    QTimer::singleShot(0, [holder] { holder->cancel(); });
                },
                [holder] { QTimer::singleShot(0, [holder] { holder->cancel(); }); });
        } catch (...) {
            sheet(texts->groupPictureChangeError(), ActionResultState::failure);
        }
    } else {
        QString failure;
        bool set = false;
        try {
            std::optional<QString> display;
            if (self && self->m_own)
                display = self->m_own->profile.display;
            co_await hooks.setProfile(Profile{display, std::nullopt, end.stored->id});
            // Reached just when the await did not throw. A success shows no sheet for the own
            // picture, unlike the group's.
            set = true;
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (!set)
            failed(failure);
    }
    // For a group this comes as soon as its results are being listened to, not when they arrive,
    // so the page is free again while a change is still pending.
    if (self)
        self->setBusy(false);
}

} // namespace mervanta

#include "moc_profile_picture_viewer_state.cpp"

#pragma once

// The profile picture page of the user, a group or a contact: the name it
// shows, which rows it offers (the user's own: delete, select, take; a
// group's: select, take; a contact's: none), and storing a new square
// picture: its RGBA pixels are stored as an attachment, which then becomes
// the group's picture or the user's picture id. The busy flag covers the
// storing and clears on every path; every failure shows a sheet.

#include "api/async/stream.h"
#include "api/async/stream_subscription.h"
#include "api/attachments/attachment.h"
#include "api/attachments/encryption_version.h"
#include "api/attachments/image.h"
#include "api/contacts/profile.h"
#include "api/contacts/uid.h"
#include "api/groups/group_result.h"
#include "app/contacts/states/square_crop_state.h"
#include "app/contacts/states/user_contact_profile_state.h"
#include "app/routing/route_page.h"
#include "app/widgets/action_result_state.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

// A picture's pixels as the core stores them: straight RGBA rows with no
// padding, with the picture's own width and height.
Image rgbaImageOf(const QImage& image);

class ProfilePictureViewerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The partner's uid text; empty for the user's own picture.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    // The route's extra: true for a group.
    Q_PROPERTY(bool groupFlag READ groupFlag WRITE setGroupFlag NOTIFY uidChanged)
    // The page's route: its "uid" parameter and its extra (the group flag).
    Q_PROPERTY(mervanta::RoutePage* route READ route WRITE setRoute NOTIFY uidChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY uidChanged)
    Q_PROPERTY(bool ownPicture READ ownPicture NOTIFY uidChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY contactChanged)
    Q_PROPERTY(QString name READ name NOTIFY contactChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Hooks {
        std::function<StreamSubscription(std::function<void(OwnContact)>)> followOwn;
        // The partner's display name at every snapshot.
        std::function<StreamSubscription(Uid, std::function<void(QString)>)> followPartner;
        std::function<Stream<Attachment>(QString name, Image image, EncryptionVersion version)> saveImage;
        std::function<Stream<GroupResult>(Uid group, AttachmentReady picture)> setGroupPicture;
        // Sends the own profile and waits for its first item.
        std::function<QCoro::Task<void>(Profile)> setProfile;
        std::function<void(const QString& text, ActionResultState state)> sheet;
        // The image file picker; without one the view opens its file dialog.
        std::function<void(std::function<void(QUrl)> chosen)> pickFile;
    };

    explicit ProfilePictureViewerState(QObject* parent = nullptr);
    ~ProfilePictureViewerState() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // Follows the own contact and, for a partner, the partner.
    Q_INVOKABLE void start();

    QString uid() const { return m_uid; }
    void setUid(const QString& uid);
    bool groupFlag() const { return m_groupFlag; }
    void setGroupFlag(bool group);
    RoutePage* route() const { return m_route; }
    void setRoute(RoutePage* route);
    bool canEdit() const { return m_uid.isEmpty() || m_groupFlag; }
    bool ownPicture() const { return m_uid.isEmpty(); }
    bool loaded() const { return m_own.has_value(); }
    QString name() const;
    bool busy() const { return m_busy; }

    // "Delete profile picture": the own profile keeps its name and loses
    // its picture id.
    Q_INVOKABLE void deletePicture();
    // "Select image": the file picker (the view's dialog unless a picker is
    // set); a chosen file comes back through fileChosen.
    Q_INVOKABLE void selectImage();
    // "Take picture" was chosen (logged; the view opens the camera).
    Q_INVOKABLE void takePictureChosen();
    // The camera gave nothing.
    Q_INVOKABLE void noImageCaptured();
    // The cropper's square result: stored, then set as the picture. Ignored
    // while a picture is being stored.
    Q_INVOKABLE void uploadCrop(mervanta::SquareCropState* crop);
    void uploadPicture(const QImage& image);

signals:
    // Open the file dialog for one image file.
    void fileDialogRequested();
    // A picture file to crop.
    void fileChosen(const QUrl& file);
    void uidChanged();
    void contactChanged();
    void busyChanged();

private:
    QCoro::Task<void> runUpload(Image image);
    void setBusy(bool busy);

    QString m_uid;
    bool m_groupFlag = false;
    QPointer<RoutePage> m_route;
    std::optional<OwnContact> m_own;
    QString m_partnerName;
    bool m_busy = false;
    Hooks m_hooks;
    StreamSubscription m_ownStream;
    StreamSubscription m_partnerStream;
};

} // namespace mervanta

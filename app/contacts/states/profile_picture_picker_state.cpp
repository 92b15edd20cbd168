/*
 * Drives a camera dialog: start() lists the cameras and opens the first, the setters send modes,
 * points and zoom to it, and capture() hands on the picture and asks to close. Most camera calls
 * pass through runMode, which logs a CameraError, rethrows it and announces modesChanged on
 * success. Coroutines hold their own shared pointer to the camera and check a QPointer to this
 * object after waiting, as the dialog can close at any moment. A camera given by setCamera has to
 * be in place before the video sink is set and before start().
 */
#include "app/contacts/states/profile_picture_picker_state.h"

#include "api/async/detached_task.h"
#include "app/contacts/engine/contacts_media.h"
#include "app/core/log_service.h"
#include "app/platform/unavailable_camera.h"

#include <QPointer>

#include <algorithm>

namespace mervanta {

namespace {

// The system's cameras through the media library, opened when the dialog is.
std::shared_ptr<ProfileCamera> systemCamera()
{
    QString error;
    if (const ContactsMedia* media = ContactsMedia::get(&error))
        return media->createCamera();
    // Without it the dialog lists no camera.
    return std::make_shared<UnavailableCamera>(QStringLiteral("The camera library is not available: ") + error);
}

} // namespace

ProfilePicturePickerState::ProfilePicturePickerState(QObject* parent)
    : QObject(parent), m_camera(systemCamera())
{
}

ProfilePicturePickerState::~ProfilePicturePickerState()
{
    // Closed explicitly, because a coroutine still waiting may share the camera and keep the
    // object alive beyond this dialog. The check covers a null pointer given to setCamera.
    if (m_camera)
        m_camera->close();
}

void ProfilePicturePickerState::setVideoSink(QObject* sink)
{
    if (sink == m_videoSink)
        return;
    m_videoSink = sink;
    // The sink reaches the camera only here, so a camera set later does not learn of it.
    if (m_camera)
        m_camera->setPreview(sink);
    emit videoSinkChanged();
}

void ProfilePicturePickerState::logCameraError(const CameraError& error) const
{
    LogService::instance().logEvent(QStringLiteral("profile_picture_camera_error"), LogCategory::error, std::nullopt,
                                    {{QStringLiteral("code"), error.code()},
                                     {QStringLiteral("message"), error.description()}});
}

void ProfilePicturePickerState::start()
{
    DetachedTask::start(initializeCameras());
}

QCoro::Task<void> ProfilePicturePickerState::initializeCameras()
{
    // With an empty list nothing is opened: m_current stays -1 and there is no controller. A
    // CameraError from the listing is logged and goes no further.
    QPointer<ProfilePicturePickerState> self(this);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    try {
        const QList<CameraDescription> cameras = co_await camera->availableCameras();
        if (!self)
            co_return;
        self->m_cameras = cameras;
        emit self->cameraChanged();
        if (!cameras.isEmpty())
            co_await self->initializeController(cameras.first());
    } catch (const CameraError& error) {
        if (self)
            self->logCameraError(error);
    }
}

QCoro::Task<void> ProfilePicturePickerState::initializeController(CameraDescription description)
{
    QPointer<ProfilePicturePickerState> self(this);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    // These fields are set and announced before the wait, so the view drops the old preview while
    // the camera opens. A description outside the list gives -1.
    m_current = int(m_cameras.indexOf(description));
    m_hasController = true;
    m_initialized = false;
    emit cameraChanged();
    try {
        co_await camera->open(description, m_audio);
        if (!self)
            co_return;
        // The ranges are read only after open() has finished. If it throws a CameraError,
        // m_hasController stays true but m_initialized stays false, which keeps capture() blocked.
        self->m_minExposure = camera->minExposureOffset();
        self->m_maxExposure = camera->maxExposureOffset();
        self->m_maxZoom = camera->maxZoom();
        self->m_minZoom = camera->minZoom();
        self->m_initialized = true;
        emit self->rangesChanged();
    } catch (const CameraError& error) {
        if (self)
            self->logCameraError(error);
    }
    if (self)
        emit self->cameraChanged();
}

void ProfilePicturePickerState::selectCamera(int index)
{
    if (index < 0 || index >= m_cameras.size())
        return;
    const CameraDescription description = m_cameras.at(index);
    if (!m_hasController) {
        DetachedTask::start(initializeController(description));
        return;
    }
    // The index moves at once, before the camera has finished switching.
    m_current = index;
    emit cameraChanged();
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    DetachedTask::start(runMode([camera, description]() { return camera->switchTo(description); }));
}

void ProfilePicturePickerState::switchCamera()
{
    // At least two cameras are certain past this check, so the modulo below does not divide by
    // zero. With three cameras, index 2 leads to (2 + 1) % 3 = 0.
    if (!canSwitch())
        return;
    // The camera after the current one; one not in the list gives the first.
    const int next = m_current < 0 ? 0 : (m_current + 1) % int(m_cameras.size());
    selectCamera(next);
}

void ProfilePicturePickerState::toggleRow(const QString& row)
{
    // One string holds the open row, so two cannot be open together. With "flash" open, "focus"
    // replaces it and "flash" again clears it.
    m_openRow = m_openRow == row ? QString() : row;
    emit openRowChanged();
}

void ProfilePicturePickerState::closeRows()
{
    if (m_openRow.isEmpty())
        return;
    m_openRow.clear();
    emit openRowChanged();
}

// A mode setter: a camera error is logged and goes on to the global error
// handling, as every other failure.
QCoro::Task<void> ProfilePicturePickerState::runMode(std::function<QCoro::Task<void>()> step)
{
    QPointer<ProfilePicturePickerState> self(this);
    try {
        // The step is a by-value parameter and so stays in this frame until the wait ends. The
        // mode lambdas are coroutines that read their captures after their own wait, and those
        // captures live in this step.
        co_await step();
    } catch (const CameraError& error) {
        if (self)
            self->logCameraError(error);
        throw;
    }
    // The step has already stored its new mode here, so listeners read the new value.
    if (self)
        emit self->modesChanged();
}

void ProfilePicturePickerState::setFlash(int mode)
{
    // The range is checked before the cast, so that only the four known flash modes can reach the
    // camera.
    if (!m_hasController || mode < 0 || mode > 3)
        return;
    const auto flash = CameraFlashMode(mode);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    QPointer<ProfilePicturePickerState> self(this);
    DetachedTask::start(runMode([camera, flash, self]() -> QCoro::Task<void> {
        co_await camera->setFlashMode(flash);
        // Stored only after the camera has taken the mode; if the call throws, the old value
        // stays.
        if (self)
            self->m_flash = flash;
    }));
}

void ProfilePicturePickerState::setExposure(int mode)
{
    // Two modes exist here, 0 and 1; the new one is stored after the camera's answer, as for the
    // flash.
    if (!m_hasController || mode < 0 || mode > 1)
        return;
    const auto exposure = CameraExposureMode(mode);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    QPointer<ProfilePicturePickerState> self(this);
    DetachedTask::start(runMode([camera, exposure, self]() -> QCoro::Task<void> {
        co_await camera->setExposureMode(exposure);
        if (self)
            self->m_exposure = exposure;
    }));
}

void ProfilePicturePickerState::setFocus(int mode)
{
    if (!m_hasController || mode < 0 || mode > 1)
        return;
    const auto focus = CameraFocusMode(mode);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    QPointer<ProfilePicturePickerState> self(this);
    DetachedTask::start(runMode([camera, focus, self]() -> QCoro::Task<void> {
        co_await camera->setFocusMode(focus);
        if (self)
            self->m_focus = focus;
    }));
}

void ProfilePicturePickerState::resetExposurePoint()
{
    if (!m_hasController)
        return;
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    // An empty optional sends no point, where tapAt sends one.
    DetachedTask::start(runMode([camera]() { return camera->setExposurePoint(std::nullopt); }));
}

void ProfilePicturePickerState::resetFocusPoint()
{
    if (!m_hasController)
        return;
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    DetachedTask::start(runMode([camera]() { return camera->setFocusPoint(std::nullopt); }));
}

void ProfilePicturePickerState::setOffset(double offset)
{
    // Stored and announced first, so the slider follows the finger without waiting for the camera,
    // even when there is no controller. The value is not clamped here; the caller keeps it within
    // the range.
    m_exposureOffset = offset;
    emit rangesChanged();
    if (!m_hasController)
        return;
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    DetachedTask::start(runMode([camera, offset]() { return camera->setExposureOffset(offset); }));
}

void ProfilePicturePickerState::toggleAudio()
{
    m_audio = !m_audio;
    emit modesChanged();
    // The controller switches to its own camera; the flag serves the next
    // controller made.
    if (m_hasController)
        selectCamera(m_current);
}

void ProfilePicturePickerState::toggleOrientation()
{
    if (!m_hasController)
        return;
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    QPointer<ProfilePicturePickerState> self(this);
    const bool lock = !m_orientationLocked;
    // Runs outside runMode because a CameraError ends here after logging and is not passed on. The
    // values are parameters and not captures, since the closure is gone while the coroutine waits.
    DetachedTask::start([](std::shared_ptr<ProfileCamera> camera, bool lock,
                           QPointer<ProfilePicturePickerState> self) -> QCoro::Task<void> {
        try {
            if (lock)
                co_await camera->lockOrientation();
            else
                co_await camera->unlockOrientation();
        } catch (const CameraError& error) {
            if (self)
                self->logCameraError(error);
            co_return;
        }
        if (!self)
            co_return;
        // Changed only after the camera has obeyed, so a failed call leaves the shown state alone.
        self->m_orientationLocked = lock;
        emit self->modesChanged();
    }(camera, lock, self));
}

void ProfilePicturePickerState::pointerDown()
{
    ++m_pointers;
}

void ProfilePicturePickerState::pointerUp()
{
    // Kept at zero or above. A release without a press would otherwise give -1, and the next two
    // fingers would count as 1, so the pinch would be ignored.
    m_pointers = std::max(0, m_pointers - 1);
}

void ProfilePicturePickerState::scaleStart()
{
    // The scale passed to scaleUpdate is relative to the start of the gesture, so the zoom at that
    // moment is its base.
    m_baseScale = m_currentScale;
}

void ProfilePicturePickerState::scaleUpdate(double scale)
{
    // Only a two-finger pinch zooms.
    if (m_pointers != 2 || !m_hasController)
        return;
    // With a base of 2 and a scale of 1.5 the zoom is 3, or 2.5 where the range ends at 2.5. The
    // inner max keeps the upper bound from falling below the lower one, for which std::clamp is
    // undefined.
    m_currentScale = std::clamp(m_baseScale * scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
    emit rangesChanged();
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    const double zoom = m_currentScale;
    DetachedTask::start(runMode([camera, zoom]() { return camera->setZoom(zoom); }));
}

void ProfilePicturePickerState::tapAt(double x, double y, double width, double height)
{
    if (!m_hasController || width <= 0 || height <= 0)
        return;
    // Turns view coordinates into fractions of the preview: (150, 400) in 300 by 800 gives (0.5,
    // 0.5). The check above rules out a division by zero.
    const QPointF point(x / width, y / height);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    DetachedTask::start(runMode([camera, point]() -> QCoro::Task<void> {
        // One after the other: if setting the exposure point throws, the focus point is not sent.
        co_await camera->setExposurePoint(point);
        co_await camera->setFocusPoint(point);
    }));
}

void ProfilePicturePickerState::capture()
{
    // One picture at a time: runCapture sets m_taking before its first wait, so a second press is
    // ignored until the first is done.
    if (!m_initialized || m_taking)
        return;
    DetachedTask::start(runCapture());
}

QCoro::Task<void> ProfilePicturePickerState::runCapture()
{
    QPointer<ProfilePicturePickerState> self(this);
    const std::shared_ptr<ProfileCamera> camera = m_camera;
    m_taking = true;
    emit cameraChanged();
    // Stays empty after a CameraError, which tells a failed capture from a picture with no bytes.
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await camera->takePicture();
    } catch (const CameraError& error) {
        if (self)
            self->logCameraError(error);
    }
    if (!self)
        co_return;
    // Reset after a logged CameraError too, so the user can try again.
    self->m_taking = false;
    emit self->cameraChanged();
    // A failed capture hands nothing on and leaves the dialog open.
    if (!bytes)
        co_return;
    emit self->captured(*bytes);
    // A handler of captured may have destroyed the dialog, so the pointer is checked again.
    if (self)
        emit self->closeRequested();
}

} // namespace mervanta

#include "moc_profile_picture_picker_state.cpp"

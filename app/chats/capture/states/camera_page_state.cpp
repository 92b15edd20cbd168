/*
 * Drives the camera page: it lists the cameras, opens the first one, passes settings and gestures
 * to it, and hands a finished picture or video to the confirmation page. componentComplete()
 * starts the listing, which leads to initializeController(). Most requests run as detached
 * coroutines that hold the controller by shared pointer and the page by QPointer, and compare the
 * controller after an await before storing state. m_recording is what the page shows and
 * m_controllerRecording what was asked of the camera. The facility factory and the camera list are
 * shared by all pages of the process.
 */
#include "app/chats/capture/states/camera_page_state.h"

#include "api/async/detached_task.h"
#include "api/errors/state_error.h"
#include "app/chats/capture/engine/capture_extras.h"
#include "app/platform/unavailable_camera.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/utils/private_staging_folder.h"
#include "app/utils/utils_event_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>

namespace mervanta {

namespace {

CameraPageState::FacilityFactory& factorySlot()
{
    static CameraPageState::FacilityFactory factory;
    return factory;
}

// Outlives the page: initializeCameras() replaces it after each successful listing, and
// switchCamera() picks from it.
QList<CameraDescription>& cameraList()
{
    static QList<CameraDescription> list;
    return list;
}

// A settings request: a camera error is logged and passed on.
QCoro::Task<void> loggedSetting(QCoro::Task<void> request)
{
    try {
        co_await std::move(request);
    } catch (const CameraError& error) {
        UtilsEventLog::log(QString::fromLatin1("camera_error"), LogCategory::error, std::nullopt,
                           {{QString::fromLatin1("code"), error.code()},
                            {QString::fromLatin1("message"), error.description()}});
        // Passed on so that the awaiting setter stops before it stores a setting the camera
        // refused.
        throw;
    }
}

} // namespace

CameraPageState::CameraPageState(QObject* parent) : QObject(parent)
{
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &CameraPageState::applicationStateChanged);
    }
}

CameraPageState::~CameraPageState()
{
    // Closing the page stops the timer and releases the camera; a recording
    // is not stopped otherwise and no file is deleted.
    stopRecordingTimer();
    if (m_controller)
        m_controller->close();
}

void CameraPageState::setFacilityFactory(FacilityFactory factory)
{
    factorySlot() = std::move(factory);
}

const QList<CameraDescription>& CameraPageState::cameras()
{
    return cameraList();
}

void CameraPageState::forgetCamerasForTest()
{
    cameraList().clear();
}

// Null when no factory is set or the factory makes nothing. The callers differ:
// initializeCameras() throws then, while initializeController() falls back to UnavailableCamera.
// The pointer is shared because running coroutines keep the controller alive across their awaits.
std::shared_ptr<CameraFacility> CameraPageState::makeFacility() const
{
    if (const FacilityFactory& factory = factorySlot()) {
        if (std::unique_ptr<CameraFacility> made = factory())
            return std::shared_ptr<CameraFacility>(std::move(made));
    }
    return nullptr;
}

void CameraPageState::setRoute(RoutePage* route)
{
    if (m_route == route)
        return;
    m_route = route;
    const QString uid = route ? route->parameters().value(QStringLiteral("contactUid")).toString() : QString();
    // The router let only identifiers through; without the core library to
    // read one the page has no contact.
    std::optional<Uid> contact;
    try {
        contact = uid.isEmpty() ? std::nullopt : Uid::parse(uid);
    } catch (const std::exception&) {
        contact.reset();
    }
    const QVariant extra = route ? route->extra() : QVariant();
    std::optional<ConversationItem> replyTo;
    // The reply is taken over just for a valid contact, so a route without one drops it.
    if (contact && extra.canConvert<CameraExtra>())
        replyTo = extra.value<CameraExtra>().replyTo;
    setPage(contact, replyTo);
}

void CameraPageState::setPage(std::optional<Uid> contact, std::optional<ConversationItem> replyTo)
{
    m_contact = contact;
    m_replyTo = std::move(replyTo);
    emit routeChanged();
}

// QML calls this once the initial properties are set; m_started keeps a second call from listing
// the cameras again.
void CameraPageState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    DetachedTask::start(initializeCameras());
}

// Minutes wrap at 60 and hours are not shown: 3725 s is 62 minutes and 5 seconds, which gives
// "02:05".
QString CameraPageState::formatDuration(std::chrono::seconds duration)
{
    const qint64 total = duration.count();
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// Tries 1 to 17 significant digits until the text reads back as the same value, so 0.5 stays
// "0.5". A whole number gets a decimal part: 2 gives "2" and then "2.0". The tests for e, n and i
// keep ".0" off exponents, nan and inf; nan equals nothing, so it leaves the loop with its first
// text.
QString CameraPageState::offsetText(double value)
{
    QString text = QString::number(value, 'g', 17);
    // The shortest form that reads back as the same value.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString shorter = QString::number(value, 'g', precision);
        if (shorter.toDouble() == value) {
            text = shorter;
            break;
        }
    }
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString CameraPageState::timerText() const
{
    return formatDuration(m_recording ? m_duration : std::chrono::seconds(0));
}

QCoro::Task<void> CameraPageState::initializeCameras()
{
    QPointer<CameraPageState> self(this);
    const std::shared_ptr<CameraFacility> lister = makeFacility();
    // Without a camera facility nothing answers the listing: a failure that
    // is no camera error, as on a platform without a camera implementation.
    if (!lister)
        throw StateError(QString::fromLatin1("No camera implementation is available"));
    QList<CameraDescription> listed;
    try {
        listed = co_await lister->availableCameras();
    } catch (const CameraError& error) {
        logError(error.code(), error.description());
        co_return;
    }
    // Stored before the page is checked, so the list is kept even if the page closed during the
    // listing.
    cameraList() = listed;
    if (!self)
        co_return;
    emit self->controllerChanged();
    if (!listed.isEmpty())
        co_await self->initializeController(listed.first());
}

// Makes a fresh controller for the camera and resets what belonged to the previous one. It serves
// the first start, the return of the application and a selection without a controller. A camera
// error is logged and leaves m_initialized false, while the signals at the end still tell the
// view.
QCoro::Task<void> CameraPageState::initializeController(CameraDescription camera)
{
    QPointer<CameraPageState> self(this);
    std::shared_ptr<CameraFacility> made = makeFacility();
    const std::shared_ptr<CameraFacility> controller =
        made ? std::move(made) : std::make_shared<UnavailableCamera>(QString::fromLatin1("No camera is available"));
    m_controller = controller;
    m_controllerCamera = camera;
    m_initialized = false;
    m_released = false;
    m_controllerRecording = false;
    m_takingPicture = false;
    // A new controller knows no video sink yet, so the one kept by setPreview() is handed over
    // before opening.
    if (m_preview)
        controller->setPreview(m_preview);
    emit controllerChanged();
    try {
        co_await controller->open(camera, m_sound);
        // Another call may have put in a newer controller during the await; this one must not
        // overwrite its ranges.
        if (!self || self->m_controller != controller)
            co_return;
        self->m_initialized = true;
        self->m_minExposure = controller->minExposureOffset();
        self->m_maxExposure = controller->maxExposureOffset();
        self->m_maxZoom = controller->maxZoom();
        self->m_minZoom = controller->minZoom();
        // The zoom is carried over from the previous camera, so it must be fitted to the new
        // range: 8 becomes 5 if the camera ends at 5.
        self->m_zoom = std::clamp(self->m_zoom, self->m_minZoom, self->m_maxZoom);
    } catch (const CameraError& error) {
        logError(error.code(), error.description());
    }
    if (self) {
        emit self->rangesChanged();
        emit self->controllerChanged();
    }
}

void CameraPageState::closePage()
{
    // Pops just when this page is on top, as the pop would otherwise hit another page. closed() is
    // emitted either way.
    if (m_route && m_route->router() && m_route->router()->rootNavigator()->topPage() == m_route)
        m_route->router()->pop();
    emit closed();
}

// A tap closes the row only if it is the open one and has fully opened. During its opening, `next`
// equals the open row and the tap changes nothing. A tap on another row switches to that row.
void CameraPageState::toggleRow(int row, bool fullyOpen)
{
    const int next = m_openRow == row && fullyOpen ? int(NoRow) : row;
    if (next == m_openRow)
        return;
    m_openRow = next;
    emit openRowChanged();
}

void CameraPageState::closeOpenRows()
{
    if (m_openRow == NoRow)
        return;
    m_openRow = NoRow;
    emit openRowChanged();
}

void CameraPageState::setFlashMode(int mode)
{
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller)
        return;
    QPointer<CameraPageState> self(this);
    // The lambda takes its values as parameters and captures nothing: parameters are kept in the
    // coroutine's frame, whereas captures would die with the temporary lambda at the first
    // suspension. The other setting methods follow the same pattern.
    DetachedTask::start([](std::shared_ptr<CameraFacility> controller, QPointer<CameraPageState> self,
                           CameraFlashMode flash) -> QCoro::Task<void> {
        QCoro::Task<void> request = loggedSetting(controller->setFlashMode(flash));
        co_await std::move(request);
        // Stored after the camera has agreed, and just if it is still the page's controller, so
        // the view does not show a mode of a replaced one.
        if (self && self->m_controller == controller) {
            self->m_flash = flash;
            // Out-of-range numbers from the view are pulled in before the cast: 7 becomes 3 and -1
            // becomes 0.
            emit self->controllerChanged();
        }
    }(controller, self, CameraFlashMode(std::clamp(mode, 0, 3))));
}

void CameraPageState::setExposureMode(int mode)
{
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller)
        return;
    QPointer<CameraPageState> self(this);
    DetachedTask::start([](std::shared_ptr<CameraFacility> controller, QPointer<CameraPageState> self,
                           CameraExposureMode exposure) -> QCoro::Task<void> {
        QCoro::Task<void> request = loggedSetting(controller->setExposureMode(exposure));
        co_await std::move(request);
        if (self && self->m_controller == controller) {
            self->m_exposure = exposure;
            emit self->controllerChanged();
        }
    }(controller, self, mode == 0 ? CameraExposureMode::autoExposure : CameraExposureMode::locked));
}

void CameraPageState::setFocusMode(int mode)
{
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller)
        return;
    QPointer<CameraPageState> self(this);
    DetachedTask::start([](std::shared_ptr<CameraFacility> controller, QPointer<CameraPageState> self,
                           CameraFocusMode focus) -> QCoro::Task<void> {
        QCoro::Task<void> request = loggedSetting(controller->setFocusMode(focus));
        co_await std::move(request);
        if (self && self->m_controller == controller) {
            self->m_focus = focus;
            emit self->controllerChanged();
        }
    }(controller, self, mode == 0 ? CameraFocusMode::autoFocus : CameraFocusMode::locked));
}

// Unlike the modes, the value is shown at once and not after the camera's answer, so the slider
// follows the finger. A refusal is logged and the shown value stays.
void CameraPageState::setExposureOffset(double value)
{
    if (!m_controller)
        return;
    m_exposureOffset = value;
    emit rangesChanged();
    DetachedTask::start(loggedSetting(m_controller->setExposureOffset(value)));
}

void CameraPageState::resetExposureOffset()
{
    // The slider and the current offset stay as they were.
    if (m_controller)
        DetachedTask::start(m_controller->setExposureOffset(0.0));
}

// Sends no point where viewFinderTap() sends a fraction of the finder. The request does not go
// through loggedSetting(), so an error passes on without that log entry.
void CameraPageState::resetExposurePoint()
{
    if (m_controller)
        DetachedTask::start(m_controller->setExposurePoint(std::nullopt));
}

void CameraPageState::resetFocusPoint()
{
    if (m_controller)
        DetachedTask::start(m_controller->setFocusPoint(std::nullopt));
}

// Sound is an argument of open() and select(), so a change selects the current camera again.
// Without a camera the flag waits for the next opening.
void CameraPageState::toggleSound()
{
    m_sound = !m_sound;
    emit controllerChanged();
    if (m_controller && m_controllerCamera)
        DetachedTask::start(selectCamera(*m_controllerCamera));
}

void CameraPageState::toggleOrientationLock()
{
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller)
        return;
    QPointer<CameraPageState> self(this);
    DetachedTask::start([](std::shared_ptr<CameraFacility> controller, QPointer<CameraPageState> self,
                           bool lock) -> QCoro::Task<void> {
        // An error ends here after logging, unlike in the mode setters, and the shown lock state
        // stays as it was.
        try {
            if (lock)
                co_await controller->lockOrientation();
            else
                co_await controller->unlockOrientation();
        } catch (const CameraError& error) {
            logError(error.code(), error.description());
            co_return;
        }
        if (self && self->m_controller == controller) {
            self->m_orientationLocked = lock;
            emit self->controllerChanged();
        }
    }(controller, self, !m_orientationLocked));
}

void CameraPageState::switchCamera()
{
    if (!switchEnabled())
        return;
    const QList<CameraDescription>& list = cameras();
    // An unknown camera gives -1 and leads to the first entry. Otherwise the next one is taken
    // with wrap-around: from index 2 of 3, (2 + 1) % 3 is 0. Neither branch works on an empty
    // list, so one must not get this far.
    const qsizetype at = m_controllerCamera ? list.indexOf(*m_controllerCamera) : -1;
    const CameraDescription next = at < 0 ? list.first() : list[(at + 1) % list.size()];
    DetachedTask::start(selectCamera(next));
}

// With a controller, the same one changes its camera and its object stays in place; without one, a
// new controller is set up. toggleSound() also comes through here, so it logs a switch too.
QCoro::Task<void> CameraPageState::selectCamera(CameraDescription camera)
{
    logMedia("camera_switched");
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller) {
        co_await initializeController(camera);
        co_return;
    }
    QPointer<CameraPageState> self(this);
    // Not handled here: a failure reaches the global error hook.
    co_await controller->select(camera, m_sound);
    if (self && self->m_controller == controller) {
        self->m_controllerCamera = camera;
        emit self->controllerChanged();
    }
}

void CameraPageState::pointerDown()
{
    ++m_pointers;
}

void CameraPageState::pointerUp()
{
    // An up without a matching down must not push the count below zero, or later pinches would
    // miss the count of 2 that scaleUpdate() needs.
    m_pointers = std::max(0, m_pointers - 1);
}

// The camera takes points as fractions of the finder: a tap at (90, 160) in 360x640 becomes (0.25,
// 0.25). A side of 0 is turned away before the division.
void CameraPageState::viewFinderTap(double x, double y, double width, double height)
{
    if (!m_controller || width <= 0 || height <= 0)
        return;
    const QPointF point(x / width, y / height);
    DetachedTask::start(m_controller->setExposurePoint(point));
    DetachedTask::start(m_controller->setFocusPoint(point));
}

void CameraPageState::scaleStart()
{
    // The scale in scaleUpdate() is multiplied with this fixed start. Using the live zoom instead
    // would compound the factor at every update.
    m_pinchStartZoom = m_zoom;
}

void CameraPageState::scaleUpdate(double scale)
{
    if (!m_controller || m_pointers != 2)
        return;
    // From a start of 2 in a range of 1 to 8, scale 1.5 gives 3 and scale 5 gives 10, cut to 8.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    m_zoom = std::clamp(m_pinchStartZoom * scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
    emit rangesChanged();
    DetachedTask::start(m_controller->setZoom(m_zoom));
}

// Takes a picture, or starts or stops a recording, by mode and state. m_recording changes at once,
// without waiting for the camera, so the next tap already takes the other branch.
void CameraPageState::shutterTap()
{
    if (!ready())
        return;
    if (!m_videoMode) {
        DetachedTask::start(takePictureAndHandOver());
    } else if (m_recording) {
        DetachedTask::start(stopRecordingAndHandOver());
        m_recording = false;
        emit captureChanged();
    } else {
        DetachedTask::start(startRecordingRequested());
        m_recording = true;
        emit captureChanged();
    }
}

// Turns to video mode even from picture mode, and the mode stays after the press. m_longPress is
// set just when this press starts the recording, so holding during one started by a tap does not
// make the release stop it.
void CameraPageState::longPressStart()
{
    m_videoMode = true;
    if (!m_recording) {
        m_longPress = true;
        DetachedTask::start(startRecordingRequested());
        m_recording = true;
    }
    emit captureChanged();
}

void CameraPageState::longPressEnd()
{
    if (!m_longPress || !m_recording)
        return;
    m_longPress = false;
    DetachedTask::start(stopRecordingAndHandOver());
    m_recording = false;
    emit captureChanged();
}

void CameraPageState::chooseVideoMode(bool video)
{
    if (!ready() || m_videoMode == video)
        return;
    m_videoMode = video;
    emit captureChanged();
}

void CameraPageState::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_controller || !m_initialized)
        return;
    // m_released makes a repeated inactive state close the camera once.
    if (state == Qt::ApplicationInactive && !m_released) {
        // Released, but still the page's controller until the return.
        m_controller->close();
        m_released = true;
        emit controllerChanged();
    } else if (state == Qt::ApplicationActive && m_released && m_controllerCamera) {
        // The return sets up a new controller for the same camera instead of reusing the closed
        // one; initializeController() clears m_released.
        DetachedTask::start(initializeController(*m_controllerCamera));
    }
}

void CameraPageState::setPreview(QObject* videoSink)
{
    // Kept even without a controller, because initializeController() gives it to each one it
    // makes.
    m_preview = videoSink;
    if (m_controller)
        m_controller->setPreview(videoSink);
}

QCoro::Task<void> CameraPageState::takePictureAndHandOver()
{
    logMedia("photo_captured");
    const std::shared_ptr<CameraFacility> controller = m_controller;
    // A tap during a running capture ends here, though its event has already been logged.
    if (!ready() || m_takingPicture)
        co_return;
    QPointer<CameraPageState> self(this);
    m_takingPicture = true;
    QByteArray picture;
    try {
        picture = co_await controller->takePicture();
    } catch (const CameraError& error) {
        logError(error.code(), error.description());
        if (self)
            self->m_takingPicture = false;
        co_return;
    }
    if (!self)
        co_return;
    // Cleared before the file is made and handed over, so the page can take another picture if it
    // stays open.
    self->m_takingPicture = false;
    const QString name = QString::fromLatin1("IMG_") + QDateTime::currentDateTime().toString(QString::fromLatin1("yyyyMMdd_HHmmss"))
                         + QString::fromLatin1(".jpg");
    const QString file = self->newCaptureFile(name, picture);
    self->handOver(QString::fromLatin1("/confirm-image"), file);
}

QCoro::Task<void> CameraPageState::startRecordingRequested()
{
    logMedia("video_recording_started");
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!ready() || m_controllerRecording)
        co_return;
    QPointer<CameraPageState> self(this);
    const QString name = QString::fromLatin1("VID_") + QDateTime::currentDateTime().toString(QString::fromLatin1("yyyyMMdd_HHmmss"))
                         + QString::fromLatin1(".mp4");
    // Makes an empty file first, so the camera gets a path to record into; a camera error removes
    // it again.
    const QString path = newCaptureFile(name, QByteArray());
    // Set before the await, so a second start is turned away and a stop finds a recording while
    // the camera is still starting.
    m_controllerRecording = true;
    try {
        co_await controller->startRecording(path);
    } catch (const CameraError& error) {
        logError(error.code(), error.description());
        if (self && self->m_controller == controller)
            self->m_controllerRecording = false;
        QFile::remove(path);
        co_return;
    }
    // The time counts from the camera's answer, not from the tap.
    if (self && self->m_controller == controller)
        self->startRecordingTimer();
}

QCoro::Task<void> CameraPageState::stopRecordingAndHandOver()
{
    logMedia("video_recording_stopped");
    const std::shared_ptr<CameraFacility> controller = m_controller;
    if (!controller || !m_controllerRecording)
        co_return;
    QPointer<CameraPageState> self(this);
    stopRecordingTimer();
    // Cleared before the await, so a second stop during it returns early. It stays cleared if the
    // camera fails, and no file is handed over then.
    m_controllerRecording = false;
    QString file;
    try {
        file = co_await controller->stopRecording();
    } catch (const CameraError& error) {
        logError(error.code(), error.description());
        co_return;
    }
    if (self && !file.isEmpty())
        self->handOver(QString::fromLatin1("/confirm-video"), file);
}

// Without a folder of its own the page stages the file in the private folder. Otherwise it writes
// into m_fileFolder, where an existing file of the same name is emptied first.
QString CameraPageState::newCaptureFile(const QString& name, const QByteArray& bytes) const
{
    if (m_fileFolder.isEmpty())
        return PrivateStagingFolder::instance().stage(name, bytes);
    const QString path = QDir(m_fileFolder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Builds the location from the kind and the contact, such as "/confirm-image/" followed by the
// identifier, or "/confirm-image" alone without a contact. A function in m_handOver takes
// precedence over the router, which replaces this page just while it is on top. The signal is sent
// in each case.
void CameraPageState::handOver(const QString& kindPath, const QString& file)
{
    const QString location = kindPath + contactPath();
    const QVariant extra = QVariant::fromValue(ConfirmMediaExtra{file, m_replyTo});
    if (m_handOver)
        m_handOver(location, extra);
    else if (m_route && m_route->router() && m_route->router()->rootNavigator()->topPage() == m_route)
        m_route->router()->replace(location, extra);
    emit handedOver(location);
}

QString CameraPageState::contactPath() const
{
    return m_contact ? QStringLiteral("/") + m_contact->toString() : QString();
}

void CameraPageState::startRecordingTimer()
{
    // Cancels a pending shot first, so two chains of ticks cannot run side by side and count
    // double.
    stopRecordingTimer();
    m_duration = std::chrono::seconds(0);
    m_timer = Clock::instance().singleShot(std::chrono::seconds(1), this, [this] { tick(); });
    emit captureChanged();
}

// Also sets the duration back to 0. It does not signal, so callers that change what is shown emit
// captureChanged() themselves.
void CameraPageState::stopRecordingTimer()
{
    if (m_timer)
        Clock::instance().cancel(*m_timer);
    m_timer.reset();
    m_duration = std::chrono::seconds(0);
}

// The timer fires once, so each tick sets up the next. The duration is the number of ticks, not a
// measured time.
void CameraPageState::tick()
{
    m_duration += std::chrono::seconds(1);
    m_timer = Clock::instance().singleShot(std::chrono::seconds(1), this, [this] { tick(); });
    emit captureChanged();
}

void CameraPageState::logMedia(const char* event) const
{
    UtilsEventLog::log(QString::fromLatin1(event), LogCategory::media, QStringLiteral("camera"), {});
}

void CameraPageState::logError(const QString& code, const QString& message)
{
    UtilsEventLog::log(QStringLiteral("camera_error"), LogCategory::error, std::nullopt,
                       {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

} // namespace mervanta

#include "moc_camera_page_state.cpp"

#pragma once

// The chat's camera page: the cameras listed once per page and shared by
// every page, a controller (one camera facility per controller, made by the
// facility factory) created for the first camera, its exposure and zoom
// ranges, the flash, exposure and focus settings with their rows (at most
// one open), sound and orientation lock, camera switching, pinch zoom with
// exactly two pointers, taps that set the exposure and focus points, the
// release and re-initialisation when the application leaves and comes back,
// and capture: the shutter (tap and long press), the photo/video selector,
// the one-second recording timer, and the hand-over of the captured file to
// the confirmation page, which replaces this one. Camera errors are logged
// as "camera_error"; a listing that fails otherwise (no camera facility at
// all) reaches the global error hook and leaves the page loading.

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "app/core/clock.h"
#include "app/platform/camera_facility.h"
#include "app/routing/route_page.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class CameraPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(mervanta::RoutePage* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY controllerChanged)
    Q_PROPERTY(bool hasController READ hasController NOTIFY controllerChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY controllerChanged)
    Q_PROPERTY(bool soundOn READ soundOn NOTIFY controllerChanged)
    Q_PROPERTY(bool orientationLocked READ orientationLocked NOTIFY controllerChanged)
    Q_PROPERTY(int flashMode READ flashMode NOTIFY controllerChanged)
    Q_PROPERTY(int exposureMode READ exposureMode NOTIFY controllerChanged)
    Q_PROPERTY(int focusMode READ focusMode NOTIFY controllerChanged)
    Q_PROPERTY(double minExposureOffset READ minExposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(double maxExposureOffset READ maxExposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(double exposureOffset READ exposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(double minZoom READ minZoom NOTIFY rangesChanged)
    Q_PROPERTY(double maxZoom READ maxZoom NOTIFY rangesChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY rangesChanged)
    Q_PROPERTY(int openRow READ openRow NOTIFY openRowChanged)
    Q_PROPERTY(bool videoMode READ videoMode NOTIFY captureChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY captureChanged)
    Q_PROPERTY(QString timerText READ timerText NOTIFY captureChanged)

public:
    // The settings rows.
    enum Row { NoRow = 0, FlashRow = 1, ExposureRow = 2, FocusRow = 3 };
    Q_ENUM(Row)

    using FacilityFactory = std::function<std::unique_ptr<CameraFacility>()>;

    explicit CameraPageState(QObject* parent = nullptr);
    ~CameraPageState() override;

    // How the page gets a camera facility: one for listing, then one per
    // controller. The shell installs the media library's; without one the
    // cameras cannot be listed.
    static void setFacilityFactory(FacilityFactory factory);
    // The cameras of the latest listing, shared by every page.
    static const QList<CameraDescription>& cameras();
    static void forgetCamerasForTest();

    RoutePage* route() const { return m_route; }
    void setRoute(RoutePage* route);
    // What the route gives, set directly (tests).
    void setPage(std::optional<Uid> contact, std::optional<ConversationItem> replyTo);
    // Where the page's captured files go (the private staging folder by
    // default) and where a hand-over is sent (the router by default).
    void setHandOver(std::function<void(QString location, QVariant extra)> handOver) { m_handOver = std::move(handOver); }
    void setFileFolder(QString folder) { m_fileFolder = std::move(folder); }

    int cameraCount() const { return int(cameras().size()); }
    bool hasController() const { return m_controller != nullptr; }
    bool ready() const { return m_controller && m_initialized; }
    bool switchEnabled() const { return cameras().size() >= 2 && m_controller; }
    bool soundOn() const { return m_sound; }
    bool orientationLocked() const { return m_orientationLocked; }
    int flashMode() const { return int(m_flash); }
    int exposureMode() const { return int(m_exposure); }
    int focusMode() const { return int(m_focus); }
    double minExposureOffset() const { return m_minExposure; }
    double maxExposureOffset() const { return m_maxExposure; }
    double exposureOffset() const { return m_exposureOffset; }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    double zoom() const { return m_zoom; }
    int openRow() const { return m_openRow; }
    bool videoMode() const { return m_videoMode; }
    bool recording() const { return m_recording; }
    QString timerText() const;
    std::chrono::seconds recordingDuration() const { return m_duration; }
    CameraFacility* controller() const { return m_controller.get(); }
    std::optional<CameraDescription> controllerCamera() const { return m_controllerCamera; }

    // The recording timer's text: minutes and seconds, two digits each,
    // hours left out.
    static QString formatDuration(std::chrono::seconds duration);
    // The settings rows' numbers: the shortest text that reads back as the
    // same double, whole numbers with ".0".
    Q_INVOKABLE static QString offsetText(double value);

    // Lists the cameras and opens the first (the page's start).
    QCoro::Task<void> initializeCameras();
    QCoro::Task<void> initializeController(CameraDescription camera);

    Q_INVOKABLE void closePage();
    // The button of `row`; `fullyOpen` tells whether its animation is at 1.
    Q_INVOKABLE void toggleRow(int row, bool fullyOpen);
    Q_INVOKABLE void closeOpenRows();
    Q_INVOKABLE void setFlashMode(int mode);
    Q_INVOKABLE void setExposureMode(int mode);
    Q_INVOKABLE void setFocusMode(int mode);
    Q_INVOKABLE void setExposureOffset(double value);
    Q_INVOKABLE void resetExposureOffset();
    Q_INVOKABLE void resetExposurePoint();
    Q_INVOKABLE void resetFocusPoint();
    Q_INVOKABLE void toggleSound();
    Q_INVOKABLE void toggleOrientationLock();
    Q_INVOKABLE void switchCamera();
    QCoro::Task<void> selectCamera(CameraDescription camera);
    // The preview: pointers going down and up, a tap at (x, y) of a preview
    // `width` × `height`, and the pinch.
    Q_INVOKABLE void pointerDown();
    Q_INVOKABLE void pointerUp();
    Q_INVOKABLE void viewFinderTap(double x, double y, double width, double height);
    Q_INVOKABLE void scaleStart();
    Q_INVOKABLE void scaleUpdate(double scale);
    // Capture.
    Q_INVOKABLE void shutterTap();
    Q_INVOKABLE void longPressStart();
    Q_INVOKABLE void longPressEnd();
    Q_INVOKABLE void chooseVideoMode(bool video);
    // The application became inactive (true) or was resumed (false).
    void applicationStateChanged(Qt::ApplicationState state);
    // Where the preview goes (the view's video sink).
    Q_INVOKABLE void setPreview(QObject* videoSink);

    // The capture steps as tasks (tests): they end when the camera has.
    QCoro::Task<void> takePictureAndHandOver();
    QCoro::Task<void> startRecordingRequested();
    QCoro::Task<void> stopRecordingAndHandOver();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void controllerChanged();
    void rangesChanged();
    void openRowChanged();
    void captureChanged();
    // The page closes (Back).
    void closed();
    // The captured file went to the confirmation page at `location`.
    void handedOver(const QString& location);

private:
    // The factory's facility; none without a factory or when it makes none.
    std::shared_ptr<CameraFacility> makeFacility() const;
    QString contactPath() const;
    void logMedia(const char* event) const;
    static void logError(const QString& code, const QString& message);
    void handOver(const QString& kindPath, const QString& file);
    void startRecordingTimer();
    void stopRecordingTimer();
    void tick();
    QString newCaptureFile(const QString& name, const QByteArray& bytes) const;

    QPointer<RoutePage> m_route;
    std::optional<Uid> m_contact;
    std::optional<ConversationItem> m_replyTo;
    std::function<void(QString, QVariant)> m_handOver;
    QString m_fileFolder;
    bool m_started = false;

    std::shared_ptr<CameraFacility> m_controller;
    std::optional<CameraDescription> m_controllerCamera;
    bool m_initialized = false;
    bool m_released = false;
    bool m_takingPicture = false;
    bool m_controllerRecording = false;
    QObject* m_preview = nullptr;

    bool m_sound = true;
    bool m_orientationLocked = false;
    CameraFlashMode m_flash = CameraFlashMode::off;
    CameraExposureMode m_exposure = CameraExposureMode::autoExposure;
    CameraFocusMode m_focus = CameraFocusMode::autoFocus;
    double m_minExposure = 0;
    double m_maxExposure = 0;
    double m_exposureOffset = 0;
    double m_minZoom = 1;
    double m_maxZoom = 1;
    double m_zoom = 1;
    double m_pinchStartZoom = 1;
    int m_pointers = 0;
    int m_openRow = NoRow;

    bool m_videoMode = false;
    bool m_recording = false;
    bool m_longPress = false;
    std::chrono::seconds m_duration{0};
    std::optional<Clock::TimerId> m_timer;
};

} // namespace mervanta

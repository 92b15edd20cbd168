#pragma once

// The camera dialog that takes a new profile or group picture: lists the
// cameras and opens the first, offers switching (with two or more), the
// flash, exposure and focus modes, the exposure offset (its slider only
// when the camera reports a range), audio and the capture orientation
// lock, zooms by a two-finger pinch within the camera's range, points
// exposure and focus where the preview is tapped, and hands the taken
// picture's bytes on before it closes. Without a camera it stays at
// "Loading camera" with every control off but back.

#include "app/contacts/engine/profile_camera.h"

#include <QByteArray>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

class ProfilePicturePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasController READ hasController NOTIFY cameraChanged)
    // The preview shows once the controller is initialised.
    Q_PROPERTY(bool initialized READ initialized NOTIFY cameraChanged)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY cameraChanged)
    Q_PROPERTY(int currentCamera READ currentCamera NOTIFY cameraChanged)
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY cameraChanged)
    Q_PROPERTY(bool takingPicture READ takingPicture NOTIFY cameraChanged)
    // 0 off, 1 auto, 2 always, 3 torch.
    Q_PROPERTY(int flashMode READ flashMode NOTIFY modesChanged)
    // 0 auto, 1 locked.
    Q_PROPERTY(int exposureMode READ exposureMode NOTIFY modesChanged)
    Q_PROPERTY(int focusMode READ focusMode NOTIFY modesChanged)
    Q_PROPERTY(bool orientationLocked READ orientationLocked NOTIFY modesChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled NOTIFY modesChanged)
    Q_PROPERTY(double minExposureOffset READ minExposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(double maxExposureOffset READ maxExposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(double exposureOffset READ exposureOffset NOTIFY rangesChanged)
    Q_PROPERTY(bool exposureSliderEnabled READ exposureSliderEnabled NOTIFY rangesChanged)
    Q_PROPERTY(double minZoom READ minZoom NOTIFY rangesChanged)
    Q_PROPERTY(double maxZoom READ maxZoom NOTIFY rangesChanged)
    Q_PROPERTY(double currentScale READ currentScale NOTIFY rangesChanged)
    // The option row shown: "", "flash", "exposure" or "focus".
    Q_PROPERTY(QString openRow READ openRow NOTIFY openRowChanged)
    // A VideoOutput's videoSink for the preview.
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit ProfilePicturePickerState(QObject* parent = nullptr);
    ~ProfilePicturePickerState() override;

    // The camera facility (Qt Multimedia unless a test gives another).
    void setCamera(std::shared_ptr<ProfileCamera> camera) { m_camera = std::move(camera); }

    bool hasController() const { return m_hasController; }
    bool initialized() const { return m_initialized; }
    int cameraCount() const { return int(m_cameras.size()); }
    int currentCamera() const { return m_current; }
    bool canSwitch() const { return m_cameras.size() >= 2 && m_hasController; }
    bool takingPicture() const { return m_taking; }
    int flashMode() const { return int(m_flash); }
    int exposureMode() const { return int(m_exposure); }
    int focusMode() const { return int(m_focus); }
    bool orientationLocked() const { return m_orientationLocked; }
    bool audioEnabled() const { return m_audio; }
    double minExposureOffset() const { return m_minExposure; }
    double maxExposureOffset() const { return m_maxExposure; }
    double exposureOffset() const { return m_exposureOffset; }
    bool exposureSliderEnabled() const { return m_minExposure != m_maxExposure; }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    double currentScale() const { return m_currentScale; }
    QString openRow() const { return m_openRow; }
    QObject* videoSink() const { return m_videoSink; }
    void setVideoSink(QObject* sink);

    // Lists the cameras and opens the first one.
    Q_INVOKABLE void start();
    Q_INVOKABLE void switchCamera();
    // The flash, exposure or focus button: opens its row and closes the
    // others, or closes its row when it is open.
    Q_INVOKABLE void toggleRow(const QString& row);
    Q_INVOKABLE void closeRows();
    Q_INVOKABLE void setFlash(int mode);
    Q_INVOKABLE void setExposure(int mode);
    Q_INVOKABLE void setFocus(int mode);
    Q_INVOKABLE void resetExposurePoint();
    Q_INVOKABLE void resetFocusPoint();
    Q_INVOKABLE void setOffset(double offset);
    Q_INVOKABLE void toggleAudio();
    Q_INVOKABLE void toggleOrientation();
    // Preview gestures.
    Q_INVOKABLE void pointerDown();
    Q_INVOKABLE void pointerUp();
    Q_INVOKABLE void scaleStart();
    Q_INVOKABLE void scaleUpdate(double scale);
    Q_INVOKABLE void tapAt(double x, double y, double width, double height);
    // The capture button.
    Q_INVOKABLE void capture();

signals:
    void cameraChanged();
    void modesChanged();
    void rangesChanged();
    void openRowChanged();
    void videoSinkChanged();
    // The picture's bytes, then the dialog closes.
    void captured(const QByteArray& bytes);
    void closeRequested();

private:
    QCoro::Task<void> initializeCameras();
    QCoro::Task<void> initializeController(CameraDescription camera);
    QCoro::Task<void> runCapture();
    QCoro::Task<void> runMode(std::function<QCoro::Task<void>()> step);
    void selectCamera(int index);
    void logCameraError(const CameraError& error) const;

    std::shared_ptr<ProfileCamera> m_camera;
    QList<CameraDescription> m_cameras;
    int m_current = -1;
    bool m_hasController = false;
    bool m_initialized = false;
    bool m_taking = false;
    CameraFlashMode m_flash = CameraFlashMode::autoFlash;
    CameraExposureMode m_exposure = CameraExposureMode::autoExposure;
    CameraFocusMode m_focus = CameraFocusMode::autoFocus;
    bool m_orientationLocked = false;
    bool m_audio = true;
    double m_minExposure = 0;
    double m_maxExposure = 0;
    double m_exposureOffset = 0;
    double m_minZoom = 1;
    double m_maxZoom = 1;
    double m_currentScale = 1;
    double m_baseScale = 1;
    int m_pointers = 0;
    QString m_openRow;
    QObject* m_videoSink = nullptr;
};

} // namespace mervanta

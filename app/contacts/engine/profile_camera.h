#pragma once

// The camera facility the profile picture picker uses: list the cameras,
// open one (a controller), read its exposure offset and zoom ranges, set
// its modes and points, zoom, lock the capture orientation and take a
// picture as encoded JPEG bytes in memory. Failures are CameraError
// exceptions. The Qt Multimedia form is QtProfileCamera; tests use a fake.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace mervanta {

struct CameraDescription {
    QString id;
    QString name;
    friend bool operator==(const CameraDescription&, const CameraDescription&) = default;
};

class CameraError : public std::runtime_error {
public:
    CameraError(QString code, const QString& description)
        : std::runtime_error(description.toStdString()), m_code(std::move(code)), m_description(description)
    {
    }
    QString code() const { return m_code; }
    QString description() const { return m_description; }

private:
    QString m_code;
    QString m_description;
};

enum class CameraFlashMode { off, autoFlash, always, torch };
enum class CameraExposureMode { autoExposure, locked };
enum class CameraFocusMode { autoFocus, locked };

class ProfileCamera {
public:
    virtual ~ProfileCamera() = default;

    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // Opens a controller for the camera (medium resolution, JPEG, with or
    // without audio), replacing any open one.
    virtual QCoro::Task<void> open(CameraDescription camera, bool audio) = 0;
    virtual void close() = 0;
    // The open controller switches to another camera.
    virtual QCoro::Task<void> switchTo(CameraDescription camera) = 0;
    virtual double minExposureOffset() = 0;
    virtual double maxExposureOffset() = 0;
    virtual double minZoom() = 0;
    virtual double maxZoom() = 0;
    virtual QCoro::Task<void> setFlashMode(CameraFlashMode mode) = 0;
    virtual QCoro::Task<void> setExposureMode(CameraExposureMode mode) = 0;
    virtual QCoro::Task<void> setExposureOffset(double offset) = 0;
    // A point of the preview in 0..1 coordinates, or none to reset.
    virtual QCoro::Task<void> setExposurePoint(std::optional<QPointF> point) = 0;
    virtual QCoro::Task<void> setFocusMode(CameraFocusMode mode) = 0;
    virtual QCoro::Task<void> setFocusPoint(std::optional<QPointF> point) = 0;
    virtual QCoro::Task<void> setZoom(double zoom) = 0;
    virtual QCoro::Task<void> lockOrientation() = 0;
    virtual QCoro::Task<void> unlockOrientation() = 0;
    // The picture's encoded bytes; never written to a file.
    virtual QCoro::Task<QByteArray> takePicture() = 0;
    // Where the preview goes (a VideoOutput's sink), for the real camera.
    virtual void setPreview(QObject* videoSink) { Q_UNUSED(videoSink); }
};

} // namespace mervanta

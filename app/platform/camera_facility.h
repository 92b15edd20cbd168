#pragma once

// The camera facility the profile picture picker and the chat's camera page
// use: list the cameras, open one (a controller), read its exposure offset
// and zoom ranges, set its modes and points, zoom, lock the capture
// orientation, take a picture as encoded JPEG bytes in memory, and record a
// video into a file. Failures are CameraError exceptions; what a camera does
// not support fails as one. The Qt Multimedia form lives in the media
// library opened on demand (mervanta_contacts_media); tests use fakes.

#include <QByteArray>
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

class CameraFacility {
public:
    virtual ~CameraFacility() = default;

    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // Opens a controller for the camera (medium resolution, JPEG, with or
    // without sound for recordings), replacing any open one.
    virtual QCoro::Task<void> open(CameraDescription camera, bool audio) = 0;
    // Releases the controller; the camera is closed.
    virtual void close() = 0;
    // The open controller switches to another camera.
    virtual QCoro::Task<void> switchTo(CameraDescription camera) = 0;
    // The open controller re-opens with that camera and sound setting,
    // keeping its resolution and picture format; a recording moves along.
    virtual QCoro::Task<void> select(CameraDescription camera, bool audio)
    {
        Q_UNUSED(audio);
        co_await switchTo(std::move(camera));
    }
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
    // Starts recording a video into the file at `path`.
    virtual QCoro::Task<void> startRecording(QString path)
    {
        Q_UNUSED(path);
        throw CameraError(QString::fromLatin1("recordingUnsupported"),
                          QString::fromLatin1("This camera cannot record videos"));
        co_return;
    }
    // Stops the recording; the recorded file's path.
    virtual QCoro::Task<QString> stopRecording()
    {
        throw CameraError(QString::fromLatin1("notRecording"), QString::fromLatin1("No video is being recorded"));
        co_return QString();
    }
    // Where the preview goes (a VideoOutput's sink), for the real camera.
    virtual void setPreview(QObject* videoSink) { Q_UNUSED(videoSink); }
};

} // namespace mervanta

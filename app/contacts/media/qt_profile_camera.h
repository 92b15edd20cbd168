#pragma once

// The camera facility on Qt Multimedia: a QCamera in a capture session
// with a QImageCapture whose pictures stay in memory and are encoded as
// JPEG bytes, and a QMediaRecorder (with the default microphone when sound
// is on) for videos. Qt 6.4's camera reports no exposure offset range (it
// stays 0..0) and sets no exposure point; locking the capture orientation
// only keeps the state.

#include "app/contacts/engine/profile_camera.h"

#include <QAudioInput>
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QPointer>

#include <memory>

namespace mervanta {

class QtProfileCamera : public ProfileCamera {
public:
    QtProfileCamera();
    ~QtProfileCamera() override;

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    QCoro::Task<void> open(CameraDescription camera, bool audio) override;
    void close() override;
    QCoro::Task<void> switchTo(CameraDescription camera) override;
    double minExposureOffset() override { return 0; }
    double maxExposureOffset() override { return 0; }
    double minZoom() override;
    double maxZoom() override;
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override;
    QCoro::Task<void> setExposureMode(CameraExposureMode mode) override;
    QCoro::Task<void> setExposureOffset(double offset) override;
    QCoro::Task<void> setExposurePoint(std::optional<QPointF> point) override;
    QCoro::Task<void> setFocusMode(CameraFocusMode mode) override;
    QCoro::Task<void> setFocusPoint(std::optional<QPointF> point) override;
    QCoro::Task<void> setZoom(double zoom) override;
    QCoro::Task<void> lockOrientation() override { co_return; }
    QCoro::Task<void> unlockOrientation() override { co_return; }
    QCoro::Task<QByteArray> takePicture() override;
    QCoro::Task<void> select(CameraDescription camera, bool audio) override;
    QCoro::Task<void> startRecording(QString path) override;
    QCoro::Task<QString> stopRecording() override;
    void setPreview(QObject* videoSink) override;

private:
    QCamera* requireCamera() const;

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_capture;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QAudioInput> m_audioInput;
    bool m_audio = true;
    QPointer<QObject> m_preview;
};

} // namespace mervanta

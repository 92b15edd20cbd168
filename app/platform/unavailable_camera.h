#pragma once

#include "app/platform/camera_facility.h"

namespace mervanta {

// The camera facility of a system without a camera implementation (the
// media library could not be opened): it lists no camera, and every request
// that needs an open camera fails as the camera error "cameraUnavailable"
// with the reason given. Closing and the orientation lock need no camera
// and do nothing.
class UnavailableCamera final : public CameraFacility {
public:
    explicit UnavailableCamera(QString reason);

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    QCoro::Task<void> open(CameraDescription camera, bool audio) override;
    void close() override {}
    QCoro::Task<void> switchTo(CameraDescription camera) override;
    double minExposureOffset() override { return 0; }
    double maxExposureOffset() override { return 0; }
    double minZoom() override { return 1; }
    double maxZoom() override { return 1; }
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override;
    QCoro::Task<void> setExposureMode(CameraExposureMode mode) override;
    QCoro::Task<void> setExposureOffset(double offset) override;
    QCoro::Task<void> setExposurePoint(std::optional<QPointF> point) override;
    QCoro::Task<void> setFocusMode(CameraFocusMode mode) override;
    QCoro::Task<void> setFocusPoint(std::optional<QPointF> point) override;
    QCoro::Task<void> setZoom(double zoom) override;
    QCoro::Task<void> lockOrientation() override;
    QCoro::Task<void> unlockOrientation() override;
    QCoro::Task<QByteArray> takePicture() override;

private:
    [[noreturn]] void fail() const;

    QString m_reason;
};

} // namespace mervanta

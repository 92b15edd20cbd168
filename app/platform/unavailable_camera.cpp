#include "app/platform/unavailable_camera.h"

namespace mervanta {

UnavailableCamera::UnavailableCamera(QString reason) : m_reason(std::move(reason)) {}

QCoro::Task<QList<CameraDescription>> UnavailableCamera::availableCameras()
{
    co_return {};
}

QCoro::Task<void> UnavailableCamera::open(CameraDescription, bool)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::switchTo(CameraDescription)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setFlashMode(CameraFlashMode)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setExposureMode(CameraExposureMode)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setExposureOffset(double)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setExposurePoint(std::optional<QPointF>)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setFocusMode(CameraFocusMode)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setFocusPoint(std::optional<QPointF>)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::setZoom(double)
{
    fail();
    co_return;
}

QCoro::Task<void> UnavailableCamera::lockOrientation()
{
    co_return;
}

QCoro::Task<void> UnavailableCamera::unlockOrientation()
{
    co_return;
}

QCoro::Task<QByteArray> UnavailableCamera::takePicture()
{
    fail();
    co_return {};
}

void UnavailableCamera::fail() const
{
    throw CameraError(QStringLiteral("cameraUnavailable"), m_reason);
}

} // namespace mervanta

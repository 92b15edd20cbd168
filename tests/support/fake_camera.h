/*
 * Plays a camera facility whose behaviour is set in a CameraWorld and whose requests are read back
 * as text from that world's calls. The fakes hold the world by reference, so it must outlive them,
 * and a test can follow the order of requests across several fakes. The coroutines never wait, and
 * scripted failures surface as CameraError when the returned task is awaited.
 */
#pragma once

// A scriptable camera facility in memory (there is no camera on CI): every
// fake made shares one world with the camera list, the failures to script
// and every request, each written as "#<number of the fake> <request>".

#include "app/platform/camera_facility.h"

#include <QStringList>

namespace mervanta::test {

// What the fake cameras share: the list, the script and every request.
struct CameraWorld {
    QList<CameraDescription> cameras;
    QStringList calls;
    bool listFails = false;
    bool openFails = false;
    bool startFails = false;
    double minZoom = 1;
    double maxZoom = 4;
    QString recordingPath;
    int made = 0;
};

class FakeCamera : public CameraFacility {
public:
    // Counting up before use numbers the fakes from 1, in the order they are made on this world.
    explicit FakeCamera(CameraWorld& world) : m_world(world), m_number(++world.made) {}

    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        // Listing the cameras leaves no entry in calls, whether it fails or not.
        if (m_world.listFails)
            throw CameraError(QStringLiteral("listFailed"), QStringLiteral("no list"));
        // A copy: QCoro 0.6 moves from an lvalue given to co_return.
        co_return QList<CameraDescription>(m_world.cameras);
    }
    QCoro::Task<void> open(CameraDescription camera, bool audio) override
    {
        record(QStringLiteral("open %1 %2").arg(camera.name, audio ? "sound" : "mute"));
        // Checked after the entry is written, so a refused open still shows in calls.
        if (m_world.openFails)
            throw CameraError(QStringLiteral("cameraNotReady"), QStringLiteral("busy"));
        co_return;
    }
    void close() override { record(QStringLiteral("close")); }
    QCoro::Task<void> switchTo(CameraDescription camera) override
    {
        record("switch " + camera.name);
        co_return;
    }
    QCoro::Task<void> select(CameraDescription camera, bool audio) override
    {
        record(QStringLiteral("select %1 %2").arg(camera.name, audio ? "sound" : "mute"));
        co_return;
    }
    // The range is reported but not enforced: setExposureOffset() logs whatever it is given, as
    // setZoom() does.
    double minExposureOffset() override { return -2; }
    double maxExposureOffset() override { return 2; }
    double minZoom() override { return m_world.minZoom; }
    double maxZoom() override { return m_world.maxZoom; }
    QCoro::Task<void> setFlashMode(CameraFlashMode mode) override
    {
        record(QStringLiteral("flash %1").arg(int(mode)));
        co_return;
    }
    // Accepted without an entry, as are the focus mode and the orientation lock, so a test cannot
    // see these requests in calls.
    QCoro::Task<void> setExposureMode(CameraExposureMode) override { co_return; }
    QCoro::Task<void> setExposureOffset(double offset) override
    {
        record(QStringLiteral("offset %1").arg(offset));
        co_return;
    }
    QCoro::Task<void> setExposurePoint(std::optional<QPointF> point) override
    {
        // A point at 0.25, 0.5 on the first fake gives "#1 exposure point 0.25,0.5"; an empty
        // optional is logged as none.
        record(point ? QStringLiteral("exposure point %1,%2").arg(point->x()).arg(point->y())
                     : QStringLiteral("exposure point none"));
        co_return;
    }
    QCoro::Task<void> setFocusMode(CameraFocusMode) override { co_return; }
    QCoro::Task<void> setFocusPoint(std::optional<QPointF> point) override
    {
        record(point ? QStringLiteral("focus point %1,%2").arg(point->x()).arg(point->y())
                     : QStringLiteral("focus point none"));
        co_return;
    }
    QCoro::Task<void> setZoom(double zoom) override
    {
        record(QStringLiteral("zoom %1").arg(zoom));
        co_return;
    }
    QCoro::Task<void> lockOrientation() override { co_return; }
    QCoro::Task<void> unlockOrientation() override { co_return; }
    QCoro::Task<QByteArray> takePicture() override
    {
        record(QStringLiteral("take"));
        co_return QByteArray("jpeg bytes");
    }
    QCoro::Task<void> startRecording(QString path) override
    {
        record(QStringLiteral("record"));
        // A failed start keeps the earlier recordingPath, since the path is stored only after this
        // check.
        if (m_world.startFails)
            throw CameraError(QStringLiteral("recordingFailed"), QStringLiteral("no encoder"));
        m_world.recordingPath = path;
        co_return;
    }
    QCoro::Task<QString> stopRecording() override
    {
        record(QStringLiteral("stop"));
        // The temporary keeps the world's recordingPath from being moved out, so the test can
        // still read it after the stop.
        co_return QString(m_world.recordingPath);
    }

private:
    // The number goes in first and the call last, so a percent sign in a camera's name is not
    // taken for a placeholder.
    void record(const QString& call) { m_world.calls << QStringLiteral("#%1 %2").arg(m_number).arg(call); }

    CameraWorld& m_world;
    int m_number;
};

// A camera of the list, its id made from its name.
inline CameraDescription camera(const QString& name)
{
    return CameraDescription{name + "-id", name};
}

} // namespace mervanta::test

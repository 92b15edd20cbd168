// The camera facility of a system without a camera implementation: it lists
// no camera; every request that needs one fails as "cameraUnavailable" with
// the reason it was made with; closing and the orientation lock do nothing.

#include "app/platform/unavailable_camera.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <functional>

using namespace mervanta;
using namespace mervanta::test;

using CameraRequest = std::function<QCoro::Task<void>(UnavailableCamera&)>;
// A test data column needs a metatype. The macro specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CameraRequest)

namespace {

const CameraDescription kCamera{QStringLiteral("front-id"), QStringLiteral("front")};

// Awaits the picture and drops any result, so that the request fits the Task<void> signature
// shared by the rows. The camera is held by reference and must outlive the task.
QCoro::Task<void> pictureTaken(UnavailableCamera& camera)
{
    co_await camera.takePicture();
}

} // namespace

class TestUnavailableCamera : public QObject {
    Q_OBJECT

private slots:
    void listsNoCamera()
    {
        UnavailableCamera camera(QStringLiteral("no library"));
        QVERIFY(awaitTask(camera.availableCameras()).isEmpty());
        camera.close();
        // awaitTask() passes on a task's failure, as the failure test below relies on, so an
        // orientation request that threw would fail this test.
        awaitTask(camera.lockOrientation());
        awaitTask(camera.unlockOrientation());
    }

    void requestsFailAsCameraUnavailable_data()
    {
        QTest::addColumn<CameraRequest>("request");
        QTest::newRow("open") << CameraRequest([](UnavailableCamera& c) { return c.open(kCamera, true); });
        QTest::newRow("switch") << CameraRequest([](UnavailableCamera& c) { return c.switchTo(kCamera); });
        QTest::newRow("select") << CameraRequest([](UnavailableCamera& c) { return c.select(kCamera, false); });
        QTest::newRow("flash")
            << CameraRequest([](UnavailableCamera& c) { return c.setFlashMode(CameraFlashMode::torch); });
        QTest::newRow("exposure point")
            << CameraRequest([](UnavailableCamera& c) { return c.setExposurePoint(QPointF(0.5, 0.5)); });
        QTest::newRow("focus mode")
            << CameraRequest([](UnavailableCamera& c) { return c.setFocusMode(CameraFocusMode::locked); });
        QTest::newRow("zoom") << CameraRequest([](UnavailableCamera& c) { return c.setZoom(2); });
        QTest::newRow("picture") << CameraRequest(pictureTaken);
    }
    void requestsFailAsCameraUnavailable()
    {
        QFETCH(CameraRequest, request);
        UnavailableCamera camera(QStringLiteral("no library"));
        try {
            // The request is both made and awaited inside the try block, so it may throw straight
            // away or through its task. An exception of another type is not caught here and fails
            // the test.
            awaitTask(request(camera));
            QFAIL("the request did not fail");
        } catch (const CameraError& error) {
            QCOMPARE(error.code(), QStringLiteral("cameraUnavailable"));
            // The description must be the constructor's text unchanged, since that is how the
            // caller learns why there is no camera.
            QCOMPARE(error.description(), QStringLiteral("no library"));
        }
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestUnavailableCamera)
#include "tst_unavailable_camera.moc"

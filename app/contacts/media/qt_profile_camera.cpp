/*
 * Drives one camera through a Qt capture session and hands back pictures as JPEG bytes and videos
 * as file paths. open() builds the session, camera and image capture that the other calls work on,
 * and close() takes them down; the settings go through requireCamera(), which throws when no
 * camera is open. The recorder is made anew for a video and kept after it stops, so that its
 * file's location can still be read. While a coroutine here waits, close() or another open() may
 * run, so the members are compared with the pointers taken before the wait.
 */
#include "app/contacts/media/qt_profile_camera.h"
#include "app/core/signal_within.h"

#include <QBuffer>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoSink>

#include <chrono>

namespace mervanta {

namespace {

// The longest wait for the camera to start, and also for a recording to start or to stop.
constexpr std::chrono::seconds kCameraStart{10};

// Compares ids in the text form availableCameras() gives out. The devices are listed afresh, so a
// camera unplugged since then gives an empty result.
std::optional<QCameraDevice> deviceOf(const CameraDescription& camera)
{
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(device.id()) == camera.id)
            return device;
    }
    return std::nullopt;
}

} // namespace

QtProfileCamera::QtProfileCamera() = default;

QtProfileCamera::~QtProfileCamera()
{
    // Stops the recorder and the camera in close()'s order, before the members are destroyed in
    // reverse order of declaration.
    close();
}

QCoro::Task<QList<CameraDescription>> QtProfileCamera::availableCameras()
{
    QList<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        cameras << CameraDescription{QString::fromUtf8(device.id()), device.description()};
    co_return cameras;
}

QCoro::Task<void> QtProfileCamera::open(CameraDescription camera, bool audio)
{
    // Comes before the device lookup, so the earlier camera and its recording are gone even when
    // the new camera is not found.
    close();
    m_audio = audio;
    const std::optional<QCameraDevice> device = deviceOf(camera);
    if (!device)
        throw CameraError(QStringLiteral("cameraNotFound"), QStringLiteral("The camera is not available"));
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(*device);
    m_capture = std::make_unique<QImageCapture>();
    m_capture->setQuality(QImageCapture::NormalQuality);
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_session->setCamera(m_camera.get());
    m_session->setImageCapture(m_capture.get());
    // A sink given to setPreview() before open(), or during an earlier session, is attached here;
    // the QPointer is null if that sink has since been destroyed.
    if (auto* sink = qobject_cast<QVideoSink*>(m_preview.data()))
        m_session->setVideoSink(sink);
    QCamera* opened = m_camera.get();
    opened->start();
    // A camera that is already active has no change left to signal, so waiting for one would only
    // run into the time limit.
    if (!opened->isActive()) {
        co_await signalWithin(opened, &QCamera::activeChanged, kCameraStart);
        if (m_camera.get() != opened || !opened->isActive())
            throw CameraError(QStringLiteral("cameraNotReady"),
                              opened->errorString().isEmpty() ? QStringLiteral("The camera did not start")
                                                              : opened->errorString());
    }
}

// Does nothing when no camera is open. The recorder is stopped while the camera still runs, and
// the session goes last because the other objects are attached to it. m_preview is kept for the
// next open().
void QtProfileCamera::close()
{
    if (m_recorder)
        m_recorder->stop();
    if (m_camera)
        m_camera->stop();
    m_recorder.reset();
    m_audioInput.reset();
    m_capture.reset();
    m_camera.reset();
    m_session.reset();
}

QCoro::Task<void> QtProfileCamera::switchTo(CameraDescription camera)
{
    // Looked up before requireCamera(), so a missing device is reported as cameraNotFound even
    // when no camera is open.
    const std::optional<QCameraDevice> device = deviceOf(camera);
    if (!device)
        throw CameraError(QStringLiteral("cameraNotFound"), QStringLiteral("The camera is not available"));
    // Changes the device inside the existing QCamera, so the session, preview and image capture
    // stay attached.
    requireCamera()->setCameraDevice(*device);
    co_return;
}

QCamera* QtProfileCamera::requireCamera() const
{
    if (!m_camera)
        throw CameraError(QStringLiteral("noController"), QStringLiteral("No camera is open"));
    return m_camera.get();
}

// Without a camera both zoom limits are 1.0, a range that allows no zooming.
double QtProfileCamera::minZoom()
{
    return m_camera ? double(m_camera->minimumZoomFactor()) : 1.0;
}

double QtProfileCamera::maxZoom()
{
    return m_camera ? double(m_camera->maximumZoomFactor()) : 1.0;
}

QCoro::Task<void> QtProfileCamera::setFlashMode(CameraFlashMode mode)
{
    QCamera* camera = requireCamera();
    // Torch and flash are separate settings in Qt, so each mode sets both. Going from torch to
    // autoFlash, for example, turns the torch off here and then sets FlashAuto below.
    camera->setTorchMode(mode == CameraFlashMode::torch ? QCamera::TorchOn : QCamera::TorchOff);
    switch (mode) {
    case CameraFlashMode::off:
    case CameraFlashMode::torch:
        camera->setFlashMode(QCamera::FlashOff);
        break;
    case CameraFlashMode::autoFlash:
        camera->setFlashMode(QCamera::FlashAuto);
        break;
    case CameraFlashMode::always:
        camera->setFlashMode(QCamera::FlashOn);
        break;
    }
    co_return;
}

QCoro::Task<void> QtProfileCamera::setExposureMode(CameraExposureMode mode)
{
    requireCamera()->setExposureMode(mode == CameraExposureMode::autoExposure ? QCamera::ExposureAuto
                                                                              : QCamera::ExposureManual);
    co_return;
}

QCoro::Task<void> QtProfileCamera::setExposureOffset(double offset)
{
    // The reported offset range is 0..0, so a caller that keeps to it only ever passes 0.
    requireCamera()->setExposureCompensation(float(offset));
    co_return;
}

QCoro::Task<void> QtProfileCamera::setExposurePoint(std::optional<QPointF> point)
{
    Q_UNUSED(point); // Qt 6.4's camera has no exposure point
    // Called only for its check: without an open camera this throws noController like the other
    // setters.
    requireCamera();
    co_return;
}

QCoro::Task<void> QtProfileCamera::setFocusMode(CameraFocusMode mode)
{
    requireCamera()->setFocusMode(mode == CameraFocusMode::autoFocus ? QCamera::FocusModeAuto
                                                                     : QCamera::FocusModeManual);
    co_return;
}

QCoro::Task<void> QtProfileCamera::setFocusPoint(std::optional<QPointF> point)
{
    // The coordinates run from 0 to 1 across the frame, so a missing point puts the focus back at
    // the centre.
    requireCamera()->setCustomFocusPoint(point.value_or(QPointF(0.5, 0.5)));
    co_return;
}

QCoro::Task<void> QtProfileCamera::setZoom(double zoom)
{
    requireCamera()->setZoomFactor(float(zoom));
    co_return;
}

QCoro::Task<QByteArray> QtProfileCamera::takePicture()
{
    requireCamera();
    QImageCapture* capture = m_capture.get();
    if (!capture || !capture->isReadyForCapture())
        throw CameraError(QStringLiteral("notReady"), QStringLiteral("The camera is not ready to take a picture"));
    // The picture stays in memory: capture(), not captureToFile().
    const int id = capture->capture();
    QImage picture;
    QString failure;
    bool done = false;
    QMetaObject::Connection captured = QObject::connect(capture, &QImageCapture::imageCaptured, capture,
                                                        [&](int requestId, const QImage& image) {
                                                            // A late picture from an earlier request is ignored:
                                                            // while waiting for id 4, one with id 3 changes
                                                            // nothing.
                                                            if (requestId != id)
                                                                return;
                                                            picture = image;
                                                            done = true;
                                                        });
    QMetaObject::Connection failed = QObject::connect(
        capture, &QImageCapture::errorOccurred, capture, [&](int requestId, QImageCapture::Error, const QString& text) {
            // An error with id -1 belongs to no particular request and is taken as this one's
            // failure.
            if (requestId != id && requestId != -1)
                return;
            failure = text;
            done = true;
        });
    // Each pass waits up to ten seconds for a picture signal. A signal for another request leaves
    // `done` false and starts a new wait; a timeout without an answer, or a close() in the
    // meantime, ends the loop with `picture` still null.
    while (!done && m_capture.get() == capture) {
        const bool signalled = co_await signalWithin(capture, &QImageCapture::imageCaptured, std::chrono::seconds(10));
        if (!signalled && !done)
            break;
    }
    // Both handlers write to this coroutine's locals by reference, so they must be cut off before
    // it returns or throws.
    QObject::disconnect(captured);
    QObject::disconnect(failed);
    if (picture.isNull())
        throw CameraError(QStringLiteral("captureFailed"),
                          failure.isEmpty() ? QStringLiteral("No picture was taken") : failure);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The JPEG is encoded here from the image in memory, at quality 90 of 100.
    picture.save(&buffer, "JPEG", 90);
    co_return bytes;
}

QCoro::Task<void> QtProfileCamera::select(CameraDescription camera, bool audio)
{
    const std::optional<QCameraDevice> device = deviceOf(camera);
    if (!device)
        throw CameraError(QString::fromLatin1("cameraNotFound"), QString::fromLatin1("The camera is not available"));
    requireCamera()->setCameraDevice(*device);
    // Stored even while a video is being recorded, so that the next startRecording() uses it.
    m_audio = audio;
    // A recording under way keeps its own sound setting.
    if (!m_recorder || m_recorder->recorderState() == QMediaRecorder::StoppedState) {
        m_audioInput.reset();
        if (m_audio)
            m_audioInput = std::make_unique<QAudioInput>();
        // A null input leaves the session without sound.
        m_session->setAudioInput(m_audioInput.get());
    }
    co_return;
}

QCoro::Task<void> QtProfileCamera::startRecording(QString path)
{
    requireCamera();
    // A recorder left from a finished video is in the stopped state, so it passes this check and
    // is replaced below.
    if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState)
        throw CameraError(QString::fromLatin1("alreadyRecording"), QString::fromLatin1("A video is being recorded"));
    m_recorder = std::make_unique<QMediaRecorder>();
    m_audioInput.reset();
    if (m_audio)
        m_audioInput = std::make_unique<QAudioInput>();
    m_session->setAudioInput(m_audioInput.get());
    // The recorder takes its picture and sound from the session, so it must be attached before
    // record().
    m_session->setRecorder(m_recorder.get());
    m_recorder->setQuality(QMediaRecorder::NormalQuality);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    QMediaRecorder* recorder = m_recorder.get();
    recorder->record();
    // The first state change decides: anything but the recording state after it, or after the time
    // limit, counts as a failure.
    if (recorder->recorderState() != QMediaRecorder::RecordingState) {
        co_await signalWithin(recorder, &QMediaRecorder::recorderStateChanged, kCameraStart);
        if (m_recorder.get() != recorder || recorder->recorderState() != QMediaRecorder::RecordingState)
            throw CameraError(QString::fromLatin1("recordingFailed"),
                              recorder->errorString().isEmpty() ? QString::fromLatin1("The recording did not start")
                                                                : recorder->errorString());
    }
}

QCoro::Task<QString> QtProfileCamera::stopRecording()
{
    QMediaRecorder* recorder = m_recorder.get();
    if (!recorder || recorder->recorderState() == QMediaRecorder::StoppedState)
        throw CameraError(QString::fromLatin1("notRecording"), QString::fromLatin1("No video is being recorded"));
    recorder->stop();
    // Stopping may complete later, and the path is given out only once the recorder reports that
    // it has stopped.
    if (recorder->recorderState() != QMediaRecorder::StoppedState) {
        co_await signalWithin(recorder, &QMediaRecorder::recorderStateChanged, kCameraStart);
        if (m_recorder.get() != recorder || recorder->recorderState() != QMediaRecorder::StoppedState)
            throw CameraError(QString::fromLatin1("stopFailed"), QString::fromLatin1("The recording did not stop"));
    }
    // The file may have been written elsewhere than asked, for instance with an extension added,
    // so the actual location is preferred; the requested one serves when that is empty or not
    // local.
    const QUrl written = recorder->actualLocation();
    co_return written.isLocalFile() ? written.toLocalFile() : recorder->outputLocation().toLocalFile();
}

void QtProfileCamera::setPreview(QObject* videoSink)
{
    // Remembered even without a session, for open() to attach. With a session, an object that is
    // not a video sink becomes null and detaches the preview.
    m_preview = videoSink;
    if (m_session)
        m_session->setVideoSink(qobject_cast<QVideoSink*>(videoSink));
}

} // namespace mervanta

import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Chats
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The camera page over Ben's conversation, with no camera facility, with a
// facility that lists no camera, and with fake cameras: "Loading camera"
// and the top bar's settings, the camera switch, the shutter and the
// photo/video selector disabled or doing nothing until a camera is open.
Item {
    id: root
    width: 600
    height: 800

    TestCase {
        name: "CameraViews"
        when: windowShown

        readonly property var settings: ["cameraFlash", "cameraExposure", "cameraFocus", "cameraSound",
                                         "cameraOrientation"]

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function openCamera() {
            const route = chatHost.openCamera()
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Chats/capture/qml/CameraWidget.qml")
            verify(component.status === Component.Ready, component.errorString())
            const page = createTemporaryObject(component, root, { route: route, width: root.width, height: root.height })
            verify(page !== null)
            return { route: route, page: page }
        }

        // Without a camera open the page keeps loading: the text, Back
        // alone usable in the top bar, the switch disabled, and the shutter
        // and the selector do nothing.
        function test_withoutACameraThePageKeepsLoading_data() {
            return [
                { tag: "no facility", fake: false },
                { tag: "no camera listed", fake: true },
            ]
        }
        function test_withoutACameraThePageKeepsLoading(data) {
            if (data.fake)
                chatHost.withFakeCameras(0)
            else
                chatHost.withoutCameraFacility()
            const opened = openCamera()
            const page = opened.page
            const loading = findChild(page, "loadingCamera")
            // The listing (the fake's, or the failure without a facility)
            // has ended with the page's creation.
            verify(!page.cameraState.ready)
            verify(loading.visible)
            compare(loading.text, "Loading camera")
            verify(!findChild(page, "cameraPreview").visible)
            verify(findChild(page, "cameraBack").enabled)
            for (const name of settings)
                verify(!findChild(page, name).enabled, name)
            verify(!findChild(page, "cameraSwitch").enabled)

            mouseClick(findChild(page, "shutter"))
            mouseClick(findChild(page, "modeVideo"))
            verify(!page.cameraState.videoMode)
            verify(!page.cameraState.recording)
            compare(chatHost.rootTopLocation(), opened.route.location)
            compare(chatHost.cameraCalls(), [])
        }

        // With fake cameras the first opens: the preview replaces the text,
        // the settings are enabled, the switch once there are two cameras,
        // and the selector turns to video.
        function test_anOpenCameraEnablesTheControls_data() {
            return [
                { tag: "one camera", count: 1, switchEnabled: false },
                { tag: "two cameras", count: 2, switchEnabled: true },
            ]
        }
        function test_anOpenCameraEnablesTheControls(data) {
            chatHost.withFakeCameras(data.count)
            const page = openCamera().page
            tryVerify(() => page.cameraState.ready, 5000, "the first camera opens")
            compare(chatHost.cameraCalls().filter(call => call.includes("open")), ["#2 open camera 1 sound"])
            verify(!findChild(page, "loadingCamera").visible)
            verify(findChild(page, "cameraPreview").visible)
            for (const name of settings)
                verify(findChild(page, name).enabled, name)
            compare(findChild(page, "cameraSwitch").enabled, data.switchEnabled)

            mouseClick(findChild(page, "modeVideo"))
            verify(page.cameraState.videoMode)
        }

        // This window draws in software, where VideoOutput draws no picture:
        // the camera's frames still show, in the rectangle the overlay
        // takes (the whole width, black above and below), each new frame in
        // place of the one before and laid out by its own size.
        function test_theCameraPictureFillsTheOverlaysRectangle_data() {
            // [x, y, colour] of the page for frames with lime outer quarters.
            return [
                { tag: "2:1", width: 200, height: 100, middle: "red", overlay: Qt.rect(0, 250, 600, 300),
                  points: [[300, 400, "red"], [30, 400, "lime"], [570, 400, "lime"], [300, 200, "black"]] },
                { tag: "4:3", width: 400, height: 300, middle: "yellow", overlay: Qt.rect(0, 175, 600, 450),
                  points: [[300, 400, "yellow"], [30, 400, "lime"], [300, 200, "yellow"], [300, 150, "black"]] },
            ]
        }
        function test_theCameraPictureFillsTheOverlaysRectangle(data) {
            chatHost.withFakeCameras(1)
            const page = openCamera().page
            tryVerify(() => page.cameraState.ready, 5000, "the camera opens")
            const overlay = findChild(page, "cameraOverlay")
            // A first frame of another size and colour, replaced.
            const sink = findChild(page, "cameraPreview").videoSink
            verify(chatHost.showFrame(sink, 100, 100, "white", "white"))
            tryCompare(overlay, "height", 600)
            verify(chatHost.showFrame(sink, data.width, data.height, "lime", data.middle))
            tryCompare(overlay, "y", data.overlay.y)
            compare(Qt.rect(overlay.x, overlay.y, overlay.width, overlay.height), data.overlay)
            tryVerify(() => Qt.colorEqual(grabImage(page).pixel(300, 400), data.middle), 5000, "the frame is drawn")
            const image = grabImage(page)
            for (const [x, y, colour] of data.points) {
                const seen = image.pixel(x, y)
                verify(Qt.colorEqual(seen, colour), `${x},${y}: ${seen}, not ${colour}`)
            }
        }
    }
}

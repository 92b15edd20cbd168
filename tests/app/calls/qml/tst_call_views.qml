import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Calls
import "../../../support/qml/view_warnings.js" as ViewWarnings

// The call screen's views over Ann's scripted phone states.
Item {
    id: root
    width: 900
    height: 760

    TestCase {
        name: "CallViews"
        when: windowShown

        property int serial: 0

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        // The call screen opened while Ann's phone shows the call.
        function openCall(fields) {
            serial += 1
            fields.callId = "view-" + serial
            callHost.push(fields)
            const router = EngineContext.router
            router.go("/conversations")
            router.push("/call")
            const pages = router.rootNavigator.pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const component = Qt.createComponent("qrc:/Mervanta/Calls/qml/CallScreen.qml")
            verify(component.status === Component.Ready, component.errorString())
            const screen = createTemporaryObject(component, root, { route: route, width: 900, height: 760 })
            tryVerify(() => screen.callState.hasCall && screen.callState.phase === fields.phase, 5000)
            return screen
        }

        // Posts the call and waits until the screen shows it.
        function show(screen, fields) {
            serial += 1
            fields.callId = "view-" + serial
            callHost.push(fields)
            tryVerify(() => screen.callState.hasCall && screen.callState.phase === fields.phase, 5000)
            wait(50)
        }

        function test_incomingVoiceCallShowsTheAnswerButtons() {
            const screen = openCall({ phase: "ringing", direction: "incoming" })
            tryCompare(findChild(screen, "callStatusText"), "text", "Incoming Voice Call ...")
            verify(!findChild(screen, "callControls").visible)
            verify(findChild(screen, "dragCallButtons").visible)
            // The icon-only controls are named for readers.
            compare(findChild(screen, "declineGroup").Accessible.name, "Decline")
            compare(findChild(screen, "answerGroup").Accessible.name, "Answer")
            tryCompare(findChild(screen, "callerName"), "text", "ben User", 5000)
            compare(findChild(screen, "callSecureLabel").text, "SECURE CALL")
        }

        function test_outgoingRingingAndConfirmed() {
            // Devices of which none was ever selected: none is current.
            callHost.setAudioDevices([[91, 3], [92, 0]])
            const screen = openCall({ phase: "ringing" })
            tryCompare(findChild(screen, "callStatusText"), "text", "Ringing ...")
            verify(findChild(screen, "callControls").visible)
            verify(!findChild(screen, "dragCallButtons").visible)
            // No current device and no remembered kind.
            const output = findChild(screen, "audioOutputButton")
            compare(output.label, "INTERNAL")
            verify(!output.active)

            show(screen, { phase: "confirmed", security: "srtp" })
            compare(findChild(screen, "callStatusText").text, "")
            verify(!findChild(screen, "callSecureRow").visible)
            show(screen, { phase: "confirmed", security: "suiteb", fingerprint: "AB CD" })
            verify(findChild(screen, "callSecureRow").visible)
            compare(findChild(screen, "callFingerprint").text, "AB CD")
            compare(findChild(screen, "callSecureLabel").text, "SECURE CALL ESTABLISHED")
            callHost.setAudioDevices(null)
        }

        // A real fingerprint (ten groups of four) is wider than the status
        // box: it goes under the badge, broken between groups, and stays
        // inside the box; a short one keeps the badge's line.
        function test_longFingerprintStaysInsideTheStatusBox() {
            const longPrint = "0A1B 2C3D 4E5F 6A7B 8C9D 0E1F 2A3B 4C5D 6E7F 8A9B"
            const screen = openCall({ phase: "confirmed", security: "suiteb", fingerprint: longPrint })
            const box = findChild(screen, "callStatusBox")
            const print = findChild(screen, "callFingerprint")
            tryCompare(print, "text", longPrint)
            tryVerify(() => print.lineCount > 1 && box.height > 36)
            verify(box.width <= 350)
            const badge = findChild(screen, "callSecureRow")
            for (const item of [badge, print]) {
                const corner = item.mapToItem(box, 0, 0)
                verify(corner.x >= 0 && corner.x + item.width <= box.width, item.objectName + " " + corner.x)
                verify(corner.y >= 0 && corner.y + item.height <= box.height, item.objectName + " " + corner.y)
            }
            verify(print.contentWidth <= print.width + 1)
            verify(!print.truncated)

            // The phase stays the same: the new text, then its layout, is
            // what to wait for.
            show(screen, { phase: "confirmed", security: "suiteb", fingerprint: "AB CD" })
            tryCompare(print, "text", "AB CD")
            tryCompare(print, "lineCount", 1)
            tryCompare(box, "height", 36)
        }

        // A video texture drawn by its item: the latest frame, laid in by the
        // fit (a 4:3 frame contained in a tall item leaves black bars).
        function test_videoSurfaceDrawsTheLatestFrame() {
            const backdrop = createTemporaryQmlObject(
                "import QtQuick; Rectangle { width: 120; height: 240; color: 'black' }", root)
            const texture = callHost.videoTexture(64, 48, "red", "blue")
            const surface = createTemporaryQmlObject("import Mervanta.Calls; VideoSurface { anchors.fill: parent }",
                                                     backdrop)
            surface.videoWidth = 64
            surface.videoHeight = 48
            surface.textureId = texture
            tryVerify(() => surface.framesShown >= 1, 5000)
            waitForRendering(backdrop)
            let image = grabImage(backdrop)
            // Contained: 120 x 90 in the middle, black above and below.
            verify(Qt.colorEqual(image.pixel(10, 120), "red"), String(image.pixel(10, 120)))
            verify(Qt.colorEqual(image.pixel(110, 120), "blue"), String(image.pixel(110, 120)))
            verify(Qt.colorEqual(image.pixel(60, 20), "black"), String(image.pixel(60, 20)))

            callHost.publishVideoFrame(texture, 64, 48, "lime", "lime")
            tryVerify(() => surface.framesShown >= 2, 5000)
            waitForRendering(backdrop)
            image = grabImage(backdrop)
            verify(Qt.colorEqual(image.pixel(10, 120), "lime"), String(image.pixel(10, 120)))

            // Gone: nothing drawn.
            callHost.dropVideoTexture(texture)
            tryVerify(() => { waitForRendering(backdrop); return Qt.colorEqual(grabImage(backdrop).pixel(10, 120), "black") }, 5000)
        }

        // With a radius the picture takes the rounded frame's shape, as the
        // floating preview's: its corners show what lies below, the middle
        // of each edge and the inside the picture; back to 0 it is square.
        function test_roundedSurfaceCutsItsCorners_data() {
            return [
                { tag: "cover", fit: 1 },
                { tag: "contain", fit: 2 }
            ]
        }
        function test_roundedSurfaceCutsItsCorners(data) {
            const backdrop = createTemporaryQmlObject(
                "import QtQuick; Rectangle { width: 200; height: 150; color: 'white' }", root)
            const texture = callHost.videoTexture(320, 240, "red", "red")
            const surface = createTemporaryQmlObject("import Mervanta.Calls; VideoSurface { anchors.fill: parent }",
                                                     backdrop)
            surface.videoWidth = 320
            surface.videoHeight = 240
            surface.fit = data.fit
            surface.radius = 18
            surface.textureId = texture
            tryVerify(() => surface.framesShown >= 1, 5000)
            waitForRendering(backdrop)
            let image = grabImage(backdrop)
            for (const corner of [[1, 1], [198, 1], [1, 148], [198, 148]])
                verify(Qt.colorEqual(image.pixel(corner[0], corner[1]), "white"), corner + ": " + image.pixel(corner[0], corner[1]))
            for (const inside of [[100, 0], [0, 75], [199, 75], [100, 149], [100, 75], [6, 6]])
                verify(Qt.colorEqual(image.pixel(inside[0], inside[1]), "red"), inside + ": " + image.pixel(inside[0], inside[1]))

            surface.radius = 0
            tryVerify(() => { waitForRendering(backdrop); return Qt.colorEqual(grabImage(backdrop).pixel(1, 1), "red") }, 5000)
            callHost.dropVideoTexture(texture)
        }

        // A group audio call whose member list holds Ann herself: she is
        // listed once, first; the header counts the active entries; an
        // inactive member's tile is grey at 40 %.
        function test_groupCallHeaderAndTiles() {
            const screen = openCall({
                phase: "confirmed", security: "srtp", peerUid: callHost.groupUid(), peerAlias: "",
                members: [{ uid: callHost.benUid(), active: true, muted: true },
                          { uid: callHost.annUid(), active: true },
                          { uid: "00000000-0000-4000-8000-0000000000c1", active: false }]
            })
            tryCompare(screen.callState, "layout", "groupAudio", 5000)
            tryCompare(findChild(screen, "participantCount"), "text", "2 participants", 5000)
            verify(findChild(screen, "groupHeader").visible)
            const grid = findChild(screen, "participantGrid")
            tryCompare(grid, "count", 3)
            compare(screen.callState.participants[0].uid, callHost.annUid())
            compare(screen.callState.participants[1].uid, callHost.benUid())
            tryVerify(() => grid.itemAtIndex(2) !== null)
            compare(grid.itemAtIndex(0).opacity, 1)
            compare(grid.itemAtIndex(2).opacity, 0.4)
        }

        function test_busyHidesTheControlsButKeepsTheirPlace() {
            const screen = openCall({ phase: "ringing" })
            const block = findChild(screen, "callBottomBlock")
            const height = block.height
            show(screen, { phase: "disconnected", endStatus: "busy" })
            tryCompare(findChild(screen, "callStatusText"), "text", "Busy")
            verify(!findChild(screen, "callControls").visible)
            compare(block.height, height)
            compare(findChild(screen, "callSecureLabel").opacity, 0)
        }

        // Every text of the screen, in items of `item` and below.
        function textsIn(item, found) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.font !== undefined && child.text !== undefined && child.lineCount !== undefined)
                    found.push(child)
                textsIn(child, found)
            }
            return found
        }

        // The screen's texts, its controls' labels among them, are set in
        // the program's font (the theme's), not the system's default.
        function test_textsUseTheProgramsFont() {
            const screen = openCall({ phase: "confirmed", security: "srtp" })
            tryCompare(findChild(screen, "callerName"), "text", "ben User", 5000)
            const texts = textsIn(screen, [])
            verify(texts.length > 10)
            for (const text of texts)
                compare(text.font.family, AppThemes.darkTheme.fontFamily, text.text)
        }

        // A control that moves under a pointer held on it (the block of
        // controls slides while a video call's controls come and go) acts
        // on the click all the same: press and release at one point.
        function test_controlMovedWhileHeldStillActs() {
            callHost.setAudioDevices([])
            callHost.followDevices()
            const screen = openCall({ phase: "confirmed", security: "srtp" })
            const button = findChild(screen, "audioOutputButton")
            const at = button.mapToItem(root, button.width / 2, button.height / 2)
            mousePress(root, at.x, at.y)
            // The block slides up by more than the button's height while
            // the button is held.
            const rise = button.height + 40
            screen.height -= rise
            tryVerify(() => button.mapToItem(root, button.width / 2, button.height / 2).y <= at.y - rise + 1)
            mouseRelease(root, at.x, at.y)
            tryVerify(() => screen.callState.panelOpen)
            mouseClick(button)
            tryVerify(() => !screen.callState.panelOpen)
            callHost.stopFollowing()
            callHost.setAudioDevices(null)
        }

        function test_devicePanelMarksTheCurrentDevice() {
            callHost.setAudioDevices([])
            callHost.followDevices()
            const screen = openCall({ phase: "confirmed", security: "srtp" })
            mouseClick(findChild(screen, "audioOutputButton"))
            const panel = findChild(screen, "audioDevicePanel")
            tryVerify(() => panel !== null && panel.visible)
            compare(findChild(panel, "audioPanelEmpty").text, "No audio devices available")
            verify(findChild(panel, "audioPanelEmpty").visible)
            mouseClick(findChild(screen, "audioOutputButton"))
            tryVerify(() => !screen.callState.panelOpen)
            // The back step (Escape) with the panel open closes the panel
            // only; the call page stays.
            const pages = EngineContext.router.rootNavigator.pages
            const callPage = pages[pages.length - 1]
            mouseClick(findChild(screen, "audioOutputButton"))
            tryVerify(() => screen.callState.panelOpen)
            verify(EngineContext.router.maybePop())
            verify(!screen.callState.panelOpen)
            const after = EngineContext.router.rootNavigator.pages
            compare(after[after.length - 1], callPage)

            callHost.setAudioDevices([[1, 0], [2, 3], [3, 5]])
            tryVerify(() => callHost.deviceCount() === 3, 5000)
            mouseClick(findChild(screen, "audioOutputButton"))
            tryVerify(() => screen.callState.panelOpen)
            tryVerify(() => findChild(screen, "audioDeviceRow1") !== null)
            mouseClick(findChild(screen, "audioDeviceRow1"))
            tryVerify(() => !screen.callState.panelOpen)
            show(screen, { phase: "confirmed", security: "srtp" })
            tryCompare(findChild(screen, "audioOutputButton"), "label", "SPEAKER")
            verify(findChild(screen, "audioOutputButton").active)
            callHost.stopFollowing()
            callHost.setAudioDevices(null)
        }
    }
}

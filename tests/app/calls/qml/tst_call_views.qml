import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta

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
            failOnWarning(/.*/)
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

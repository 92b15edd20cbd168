import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta

// A full-window dimmed layer that blocks all input while a long operation
// runs: a spinner, or a bar filled to `progress` (0 to 1) when one is given,
// and an optional line of text; both are read live while shown.
//
// Each screen that needs one declares its own instance and pairs show()
// and hide():
//     LoadingOverlay { id: overlay }
//     overlay.show()                                      // spinner
//     overlay.show({ text: Qt.binding(() => state.status) })
//     overlay.show({ progress: Qt.binding(() => state.progress) })
//     overlay.hide()
// A second show() while shown does nothing; hide() removes it in any case.
// The layer goes into the window's overlay; without a window nothing is
// shown, but show() still counts until hide().
Item {
    id: overlay

    width: 0
    height: 0
    visible: false

    // Whether show() counts (shown, or recorded without a window).
    readonly property bool shown: entry.shown
    // The layer on screen, for tests; null while hidden or without a window.
    readonly property Item layerItem: entry.layer

    // Where the layer goes; by default the window's overlay of the item the
    // instance is declared in.
    property Item host: Overlay.overlay

    QtObject {
        id: entry

        property bool shown: false
        property Item layer: null
    }

    Component.onDestruction: hide()

    function show(options) {
        if (entry.shown)
            return
        const target = host
        const values = {}
        if (options && options.progress !== undefined)
            values.progress = options.progress
        if (options && options.text !== undefined)
            values.text = options.text
        values.hasProgress = options !== undefined && options.progress !== undefined
        values.hasText = options !== undefined && options.text !== undefined
        entry.shown = true
        entry.layer = target ? layerComponent.createObject(target, values) : null
    }

    function hide() {
        if (entry.layer !== null)
            entry.layer.destroy()
        entry.layer = null
        entry.shown = false
    }

    property Component layerComponent: Component {
        Rectangle {
            id: layer

            property real progress: 0
            property string text: ""
            property bool hasProgress: false
            property bool hasText: false
            readonly property textStyle textStyle: Theme.h5Regular

            objectName: "loadingOverlay"
            anchors.fill: parent
            z: 1000
            color: Qt.rgba(0, 0, 0, 0.6)

            // Nothing under the layer reacts.
            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
                hoverEnabled: true
                acceptedButtons: Qt.AllButtons
                preventStealing: true
                onWheel: (wheel) => wheel.accepted = true
            }

            Column {
                anchors.centerIn: parent
                spacing: 16

                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !layer.hasProgress
                    running: visible
                    width: 48
                    height: 48
                    Material.accent: Theme.primary
                }

                Rectangle {
                    objectName: "loadingOverlayBar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.hasProgress
                    width: 280
                    height: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.24)

                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, layer.progress))
                        height: parent.height
                        radius: 3
                        color: Theme.primary
                    }
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: layer.hasText
                    text: layer.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.family: layer.textStyle ? layer.textStyle.renderFamily : font.family
                    font.weight: layer.textStyle ? layer.textStyle.renderWeight : font.weight
                    font.pixelSize: layer.textStyle ? layer.textStyle.pixelSize : 16
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Input

// The frame of the keyboard's language dialogs: it fills the window over a
// black barrier at 54 %, blurs what lies behind and closes when that layer
// is tapped; the box in the middle holds the title and the entries.
Popup {
    id: frame

    required property SecureKeyboardSettingsState settingsState
    property Item backdrop: null
    property string title: ""
    default property alias entries: list.data
    property alias footer: footerSlot.data
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Item {}

    contentItem: frameContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item frameContent: Item {
        // Blurs what lies behind; a tap on it closes the dialog unchanged.
        // Made by a repeater of at most one item, not a Loader: a Loader of
        // Qt 6.4 cannot make the bound components of this file.
        Repeater {
            model: frame.visible && frame.backdrop !== null ? 1 : 0
            BlurEffect {
                anchors.fill: parent
                deviation: 1.25
                source: frame.backdrop
                live: false
            }
        }
        MouseArea {
            objectName: "languageDialogOutside"
            anchors.fill: parent
            // The dimmed backdrop, not a control.
            Accessible.ignored: true
            onClicked: frame.close()
        }

        Rectangle {
            id: box

            objectName: "languageDialogBox"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            height: Math.min(parent.height - 48, column.implicitHeight + 32)
            radius: 16
            color: Theme.surface

            // Taps on the box stay in the box.
            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
            }

            ColumnLayout {
                id: column

                anchors.fill: parent
                anchors.margins: 16
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: frame.title
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: list.implicitHeight
                    contentHeight: list.implicitHeight
                    clip: true

                    ColumnLayout {
                        id: list

                        width: parent.width
                        spacing: 0
                    }
                }
                Item {
                    id: footerSlot

                    Layout.fillWidth: true
                    implicitHeight: childrenRect.height
                }
            }
        }
    }
}

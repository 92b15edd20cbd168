import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The SRTP port range dialog: the lowest and the highest port, each checked
// on sending; "Use Default" puts 0 in both.
//     dialog.ask(title, lowest, highest, (lowest, highest) => save(...))
Dialog {
    id: dialog

    // The function ask() was given, called with the saved range.
    property var saveAction: null
    readonly property SetSrtpPortRangeState rangeState: fields
    readonly property alias lowestField: lowest
    readonly property alias highestField: highest

    function ask(titleText, lowestPort, highestPort, save) {
        title = titleText
        lowest.text = String(lowestPort)
        highest.text = String(highestPort)
        saveAction = save
        open()
    }

    function submit() {
        if (fields.submit(lowest.text, highest.text))
            close()
    }

    function useDefault() {
        lowest.text = "0"
        highest.text = "0"
    }

    objectName: "setSrtpPortRangeDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    padding: 16
    background: Rectangle { radius: 12; color: Theme.surface }
    Overlay.modal: DialogBackdrop {}

    onOpened: lowest.forceActiveFocus()

    SetSrtpPortRangeState {
        id: fields

        onSaved: (low, high) => { if (dialog.saveAction) dialog.saveAction(low, high) }
    }

    Flickable {
        anchors.fill: parent
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: dialog.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                font.pixelSize: 18
                color: Theme.onSurface
            }
            TextField {
                id: lowest

                Layout.fillWidth: true
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                color: Theme.onSurface
                Accessible.name: placeholderText
                onAccepted: dialog.submit()

                objectName: "srtpLowestField"
                placeholderText: Tr.srtpPortMin
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
                font.pixelSize: 12
                objectName: "srtpLowestError"
                text: fields.lowestError
            }
            TextField {
                id: highest

                Layout.fillWidth: true
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                color: Theme.onSurface
                Accessible.name: placeholderText
                onAccepted: dialog.submit()

                objectName: "srtpHighestField"
                placeholderText: Tr.srtpPortMax
            }
            Label {
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
                font.pixelSize: 12
                objectName: "srtpHighestError"
                text: fields.highestError
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Button {
                    objectName: "srtpUseDefault"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    flat: true
                    text: Tr.useDefault
                    onClicked: dialog.useDefault()
                }
                Button {
                    objectName: "srtpSend"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    highlighted: true
                    Material.accent: Theme.primary
                    text: Tr.send.toUpperCase()
                    onClicked: dialog.submit()
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// The warning shown when the permission pages end with permissions still
// missing: one plain row per loss, "Back" and, after a five-second
// countdown, "Continue". show() opens it; `answered` carries true for
// "Continue" and undefined for "Back", a tap outside or the escape key.
Popup {
    id: warning

    // The page behind, seen blurred under the dialog.
    property Item blurSource: null
    // The answer: true ("Continue"), or undefined ("Back", dismissed, none yet).
    property var answer: undefined
    readonly property alias warningState: warningState
    readonly property appTheme theme: AppThemes.darkTheme
    readonly property textStyle titleStyle: Theme.h5Regular
    // Each row's icon, title and text by permission name (a JS object).
    readonly property var rowTexts: ({
        microphone: { icon: "mic", title: Tr.permissionRequestMicTitle, text: Tr.permissionRequestMicWarning },
        notifications: { icon: "notifications", title: Tr.permissionRequestNotificationsTitle,
                         text: Tr.permissionRequestNotificationsWarning },
        camera: { icon: "camera", title: Tr.permissionRequestCameraTitle, text: Tr.permissionRequestCameraWarning },
        media: { icon: "photo_library", title: Tr.permissionRequestMediaTitle, text: Tr.permissionRequestMediaWarning },
        bluetooth: { icon: "bluetooth", title: Tr.permissionRequestBluetoothTitle,
                     text: Tr.permissionRequestBluetoothWarning },
        background: { icon: "battery_saver", title: Tr.permissionRequestBackgroundTitle,
                      text: Tr.permissionRequestBackgroundWarning }
    })

    signal answered(var result)

    function show(missing, backgroundMissing) {
        answer = undefined
        warningState.missing = missing
        warningState.backgroundMissing = backgroundMissing
        open()
    }

    objectName: "permissionWarning"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(550, parent ? parent.width - 32 : 550)
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16

    onOpened: warningState.start()
    onClosed: {
        warningState.stop()
        answered(answer)
    }

    PermissionRequestWarningState {
        id: warningState
    }

    Overlay.modal: Item {
        BlurEffect {
            anchors.fill: parent
            visible: warning.blurSource !== null
            deviation: 0.75
            source: warning.blurSource
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.54)
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 64 / 255)
        }
    }

    background: Rectangle {
        radius: 12
        color: "#DD222222"
    }

    contentItem: warningContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item warningContent: ColumnLayout {
        spacing: 0

        Label {
            objectName: "warningTitle"
            Layout.fillWidth: true
            text: Tr.permissionRequestMissingTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: warning.theme.primary
            font.family: warning.titleStyle ? warning.titleStyle.renderFamily : font.family
            font.pixelSize: warning.titleStyle ? warning.titleStyle.pixelSize : 14
            font.bold: true
        }
        Item {
            implicitHeight: 8
        }
        ListView {
            id: rows
            objectName: "warningRows"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight,
                                             warning.parent ? warning.parent.height * 0.6 : contentHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: warningState.rows
            delegate: PermissionRequestItem {
                required property string modelData
                objectName: "warningRow_" + modelData
                width: rows.width
                dark: true
                icon: warning.rowTexts[modelData].icon
                title: warning.rowTexts[modelData].title
                description: warning.rowTexts[modelData].text
            }
        }
        Item {
            implicitHeight: 32
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Button {
                id: cancelButton
                objectName: "warningCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: Tr.permissionRequestMissingCancel
                onClicked: warning.close()
                background: Rectangle {
                    implicitHeight: 40
                    radius: 4
                    color: warning.theme.primary
                }
                contentItem: Label {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: warning.theme.onPrimary
                }
            }
            Button {
                id: continueButton
                objectName: "warningContinue"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: warningState.canContinue
                text: Tr.permissionRequestMissingContinue
                onClicked: {
                    warning.answer = true
                    warning.close()
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 4
                    color: Qt.rgba(warning.theme.primary.r, warning.theme.primary.g, warning.theme.primary.b, 38 / 255)
                    border.width: 1
                    border.color: warning.theme.primary
                }
                contentItem: buttonContent
                // A property of its own: an id in the deferred contentItem makes it immediate.
                readonly property Item buttonContent: Item {
                    implicitWidth: labels.implicitWidth
                    implicitHeight: labels.implicitHeight

                    Row {
                        id: labels
                        anchors.centerIn: parent

                        Label {
                            text: continueButton.text
                            textFormat: Text.PlainText
                            color: "white"
                        }
                        Label {
                            objectName: "warningCountdown"
                            visible: !warningState.canContinue
                            text: " (" + warningState.countdown + ")"
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                }
            }
        }
    }
}

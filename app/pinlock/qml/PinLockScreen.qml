pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.PinLock

// The lock page: the PIN (or password) entry with its pad, the wrong-entry
// count, the locked-out layout and the kill code. Unlocking runs the
// route's unlock step; signing out leads to the first-run start.
Page {
    id: page

    required property RoutePage route
    // The page's state, for tests.
    readonly property PinLockScreenState lockState: lock

    objectName: "pinLockScreen"
    readonly property bool portrait: width <= height
    readonly property color accent: Theme.accent
    readonly property string heading: lock.passwordType ? Tr.typePassword : Tr.enterPIN

    background: Rectangle {
        color: "black"

        Image {
            anchors.fill: parent
            source: Assets.image("splash")
            fillMode: Image.PreserveAspectCrop
        }
    }

    PinLockScreenState {
        id: lock

        objectName: "pinLockState"
        onUnlocked: page.route.unlock()
        onSignedOut: {
            EngineContext.core.locked = false
            EngineContext.router.go("/splash")
        }
        onFocusRequested: (focus) => {
            const field = page.currentField()
            if (field)
                focus ? field.takeFocus() : field.dropFocus()
        }
        onOverlayShownChanged: overlayShown ? overlay.show() : overlay.hide()
        Component.onCompleted: start()
    }

    LoadingOverlay {
        id: overlay
    }

    Component.onDestruction: overlay.hide()

    // The entry of the layout shown (none while locked out): each layout
    // names its own when it is made.
    property PinEntryField shownField: null

    function currentField() {
        return shownField
    }

    // A layout was just made: its entry (none while locked out) takes the
    // focus once it is laid out.
    function layoutShown(field: PinEntryField) {
        shownField = field
        // Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.
        const later = Qt.callLater
        later(() => { const entry = page.currentField(); if (entry) entry.takeFocus() })
    }

    component Title: Label {
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 20
        textFormat: Text.PlainText
    }

    component SignOutLink: PinLink {
        objectName: "signOutLink"
        text: Tr.signOut
        color: page.accent
        onActivated: lock.signOut()
    }

    component ClearLink: PinLink {
        objectName: "clearLink"
        text: Tr.clear
        color: "white"
        onActivated: lock.clear()
    }

    component SubmitButton: Button {
        objectName: "submitButton"
        text: Tr.submit.toUpperCase()
        implicitHeight: 45
        palette.button: page.accent
        palette.buttonText: "white"
        onClicked: lock.submit()
    }

    component Pad: PinPad {
        keysEnabled: lock.attemptsLeft > 0
        onDigit: (value) => lock.appendDigit(value)
        onBackspace: lock.backspace()
        onOk: lock.submit()
    }

    // The layout of the page's shape, or the locked-out one, each made by a
    // repeater of at most one item: a Loader of Qt 6.4 cannot make the bound
    // components of this file.
    Repeater {
        model: !lock.lockedOut && page.portrait ? 1 : 0

        ColumnLayout {
            objectName: "portraitLayout"
            anchors.centerIn: parent
            Component.onCompleted: page.layoutShown(entry)
            spacing: 20

            SvgIcon { name: "logo"; iconHeight: 70; Layout.alignment: Qt.AlignHCenter }
            Title { text: page.heading; Layout.alignment: Qt.AlignHCenter }
            PinEntryField {
                id: entry
                entryState: lock
                label: page.heading
                Layout.alignment: Qt.AlignHCenter
                onSubmitted: lock.submit()
            }
            SubmitButton { visible: lock.passwordType; implicitWidth: 250; Layout.alignment: Qt.AlignHCenter }
            Pad { visible: !lock.passwordType; Layout.alignment: Qt.AlignHCenter }
            RowLayout {
                spacing: 80
                Layout.alignment: Qt.AlignHCenter
                SignOutLink {}
                ClearLink {}
            }
        }
    }

    Repeater {
        model: !lock.lockedOut && !page.portrait ? 1 : 0

        RowLayout {
            objectName: "landscapeLayout"
            anchors.centerIn: parent
            Component.onCompleted: page.layoutShown(landscapeEntry)
            spacing: 40

            ColumnLayout {
                spacing: 16
                SvgIcon { name: "logo"; iconHeight: 60; Layout.alignment: Qt.AlignHCenter }
                Title { text: page.heading; Layout.alignment: Qt.AlignHCenter }
                PinEntryField {
                    id: landscapeEntry
                    entryState: lock
                    label: page.heading
                    Layout.alignment: Qt.AlignHCenter
                    onSubmitted: lock.submit()
                }
                RowLayout {
                    spacing: 40
                    Layout.alignment: Qt.AlignHCenter
                    SignOutLink {}
                    ClearLink {}
                }
            }
            Item {
                implicitWidth: Math.max(200, compactPad.implicitWidth)
                implicitHeight: compactPad.implicitHeight
                SubmitButton { visible: lock.passwordType; width: 200; anchors.centerIn: parent }
                Pad { id: compactPad; compact: true; visible: !lock.passwordType; anchors.centerIn: parent }
            }
        }
    }

    Repeater {
        model: lock.lockedOut ? 1 : 0

        ColumnLayout {
            objectName: "lockedOutLayout"
            anchors.centerIn: parent
            Component.onCompleted: page.layoutShown(null)
            spacing: 20

            SvgIcon { name: "logo"; iconHeight: page.portrait ? 70 : 60; Layout.alignment: Qt.AlignHCenter }
            Title {
                objectName: "lockedOutText"
                text: Tr.maxBadAttempts
                wrapMode: Text.WordWrap
                Layout.maximumWidth: 320
                Layout.alignment: Qt.AlignHCenter
            }
            SignOutLink { Layout.alignment: Qt.AlignHCenter }
        }
    }
}

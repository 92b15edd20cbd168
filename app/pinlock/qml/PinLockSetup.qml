pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.PinLock

// Defines the PIN (type, entry, confirmation) or the kill code (entry and
// confirmation in the PIN's type). Closes once the secret is stored, or
// with the back arrow storing nothing.
Page {
    id: page

    required property RoutePage route
    // The entry of the layout shown: each layout names its own when it is made.
    property PinEntryField shownField: null
    // The page's state, for tests.
    readonly property PinLockSetupState setupState: setup

    objectName: "pinLockSetup"
    readonly property bool portrait: width <= height
    readonly property color accent: Theme.accent
    readonly property bool forKillCode: route.extra ? route.extra.forKillCode === true : false
    readonly property string heading: {
        if (setup.choosingType)
            return Tr.selectPinType
        const confirming = setup.confirming
        if (forKillCode)
            return confirming ? Tr.killCodeConfirm : Tr.killCodeEnter
        if (setup.passwordType)
            return confirming ? Tr.typePasswordAgain : Tr.typePassword
        return confirming ? Tr.confirmPIN : Tr.enterPIN
    }

    background: Rectangle {
        color: "black"

        Image {
            anchors.fill: parent
            source: Assets.image("splash")
            fillMode: Image.PreserveAspectCrop
        }
    }

    PinLockSetupState {
        id: setup

        objectName: "pinSetupState"
        forKillCode: page.forKillCode
        onClosed: EngineContext.router.maybePop()
        onFocusRequested: (focus) => {
            const field = page.shownField
            if (field)
                focus ? field.takeFocus() : field.dropFocus()
        }
    }

    ToolButton {
        objectName: "backArrow"
        z: 1
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8
        icon.source: Assets.icon("left_arrow")
        icon.color: "white"
        Accessible.name: Tr.back
        onClicked: setup.back()
    }

    // The entry of a layout that was just made takes the focus once it is
    // laid out.
    function layoutShown(field: PinEntryField) {
        shownField = field
        // Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.
        const later = Qt.callLater
        later(() => { if (page.shownField) page.shownField.takeFocus() })
    }

    component Title: Label {
        text: page.heading
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: 20
        textFormat: Text.PlainText
    }

    component AccentButton: Button {
        implicitWidth: 250
        implicitHeight: 45
        palette.button: page.accent
        palette.buttonText: "white"
    }

    component TypeButtons: ColumnLayout {
        visible: setup.choosingType
        spacing: 12
        AccentButton {
            objectName: "fourDigitsButton"
            text: Tr.fourDigits.toUpperCase()
            onClicked: setup.chooseFourDigits()
        }
        AccentButton {
            objectName: "sixDigitsButton"
            text: Tr.sixDigits.toUpperCase()
            onClicked: setup.chooseSixDigits()
        }
        AccentButton {
            objectName: "passwordButton"
            text: Tr.password.toUpperCase()
            onClicked: setup.choosePassword()
        }
    }

    component ClearLink: PinLink {
        objectName: "clearLink"
        visible: !setup.choosingType
        text: Tr.clear
        color: "white"
        onActivated: setup.clear()
    }

    component SubmitButton: AccentButton {
        objectName: "submitButton"
        visible: !setup.choosingType && setup.passwordType
        text: (setup.confirming ? Tr.confirm : Tr.submit).toUpperCase()
        onClicked: setup.submit()
    }

    component Pad: PinPad {
        visible: !setup.choosingType && !setup.passwordType
        okReady: setup.ready
        onDigit: (value) => setup.appendDigit(value)
        onBackspace: setup.backspace()
        onOk: setup.submit()
    }

    component Field: PinEntryField {
        visible: !setup.choosingType
        entryState: setup
        label: page.heading
        onSubmitted: setup.submit()
    }

    // The layout of the page's shape, each made by a repeater of at most one
    // item: a Loader of Qt 6.4 cannot make the bound components of this file.
    Repeater {
        model: page.portrait ? 1 : 0

        ColumnLayout {
            objectName: "portraitLayout"
            anchors.centerIn: parent
            Component.onCompleted: page.layoutShown(entry)
            spacing: 20

            SvgIcon { name: "logo"; iconHeight: 70; Layout.alignment: Qt.AlignHCenter }
            Title { Layout.alignment: Qt.AlignHCenter }
            TypeButtons { Layout.alignment: Qt.AlignHCenter }
            Field { id: entry; Layout.alignment: Qt.AlignHCenter }
            SubmitButton { Layout.alignment: Qt.AlignHCenter }
            Pad { Layout.alignment: Qt.AlignHCenter }
            ClearLink { Layout.alignment: Qt.AlignHCenter }
        }
    }

    Repeater {
        model: page.portrait ? 0 : 1

        RowLayout {
            objectName: "landscapeLayout"
            anchors.centerIn: parent
            Component.onCompleted: page.layoutShown(landscapeEntry)
            spacing: 40

            ColumnLayout {
                spacing: 16
                SvgIcon { name: "logo"; iconHeight: 60; Layout.alignment: Qt.AlignHCenter }
                Title { Layout.alignment: Qt.AlignHCenter }
                TypeButtons { Layout.alignment: Qt.AlignHCenter }
                Field { id: landscapeEntry; Layout.alignment: Qt.AlignHCenter }
                ClearLink { Layout.alignment: Qt.AlignHCenter }
            }
            Item {
                implicitWidth: 250
                implicitHeight: Math.max(compactPad.implicitHeight, 45)
                SubmitButton { anchors.centerIn: parent }
                Pad { id: compactPad; compact: true; anchors.centerIn: parent }
            }
        }
    }
}

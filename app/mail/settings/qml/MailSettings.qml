pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Mervanta
import Mervanta.Mail

// The mail settings page: grouping, the signature with its editor, the
// compose defaults (each opens its selection dialog), formatting marks and
// the Cc and Bcc switches.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property MailSettingsState settingsState: mailSettings
    readonly property alias signatureView: signatureView
    readonly property alias fontDialog: fontDialog
    readonly property alias sizeDialog: sizeDialog
    readonly property alias bulletDialog: bulletDialog
    readonly property alias numberingDialog: numberingDialog
    readonly property alias saveButton: saveButton

    objectName: "mailSettings"
    title: Tr.mail
    showBack: true

    MailSettingsState {
        id: mailSettings
    }
    FileDialog {
        id: imagePicker

        objectName: "imagePicker"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"]
        onAccepted: mailSettings.insertImageFiles(imagePicker.selectedFiles)
    }

    MailSelectionDialog {
        id: fontDialog

        title: Tr.mailSettingsFont
        entries: Array.from(mailSettings.fontFamilies, name => ({ label: name, value: name, font: name }))
        current: mailSettings.fontName
        onChosen: (value) => mailSettings.chooseFont(value)
    }
    MailSelectionDialog {
        id: sizeDialog

        title: Tr.mailSettingsTextSize
        entries: Array.from(mailSettings.pointSizes, points => ({ label: String(points), value: points }))
        current: mailSettings.selectedTextSize
        onChosen: (value) => mailSettings.chooseTextSize(value)
    }
    MailSelectionDialog {
        id: bulletDialog

        title: Tr.mailSettingsBulletStyle
        entries: [{ label: Tr.mailBulletDisc, value: 0 }, { label: Tr.mailBulletCircle, value: 1 },
                  { label: Tr.mailBulletSquare, value: 2 }]
        current: mailSettings.bulletStyle
        onChosen: (value) => mailSettings.chooseBulletStyle(value)
    }
    MailSelectionDialog {
        id: numberingDialog

        title: Tr.mailSettingsNumberingStyle
        entries: [{ label: Tr.mailNumberingNumberDot, value: 0 }, { label: Tr.mailNumberingNumberBracket, value: 1 },
                  { label: Tr.mailNumberingLowerLetterDot, value: 2 },
                  { label: Tr.mailNumberingUpperLetterDot, value: 3 }]
        current: mailSettings.numberingStyle
        onChosen: (value) => mailSettings.chooseNumberingStyle(value)
    }

    // A row that takes the keyboard's focus comes into sight.
    MailFocusInSight {
        flickable: pageScroll
        content: rows
    }

    Flickable {
        id: pageScroll

        anchors.fill: parent
        contentHeight: rows.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: rows

            width: parent.width
            spacing: 0

            SettingsHeader { Layout.fillWidth: true; title: Tr.mailSettingsDisplay }
            SwitchWidget {
                objectName: "groupByThread"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsGroupByThread
                value: mailSettings.groupByThread
                changeHandler: (wanted) => mailSettings.setGroupByThread(wanted)
            }
            SettingsHeader { Layout.fillWidth: true; title: Tr.mailSettingsSignature }
            SwitchWidget {
                objectName: "addSignature"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsAddSignature
                value: mailSettings.addSignature
                changeHandler: (wanted) => mailSettings.setAddSignature(wanted)
            }

            Rectangle {
                id: signatureBox

                objectName: "signatureBox"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: signatureColumn.implicitHeight + 4
                color: "transparent"
                radius: 4
                border.width: signatureView.textEdit.activeFocus ? 2 : 1
                border.color: signatureView.textEdit.activeFocus ? Theme.primary : Theme.onSurfaceVariant

                ColumnLayout {
                    id: signatureColumn

                    anchors.fill: parent
                    anchors.margins: 2
                    spacing: 0

                    MailEditorToolbar {
                        Layout.fillWidth: true
                        editorState: mailSettings.signatureEditor
                        textEdit: signatureView.textEdit
                        emojiOpen: mailSettings.emojiOpen
                        customButtons: [{ glyph: "\u{1F5BC}", tip: Tr.mailInsertImage, action: () => imagePicker.open() }]
                        onEmojiToggled: (open) => mailSettings.emojiOpen = open
                        onAfterPress: signatureView.focusEditor()
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }
                    MailEmojiPanel {
                        objectName: "signatureEmojiPanel"
                        Layout.fillWidth: true
                        visible: mailSettings.emojiOpen
                        editorState: mailSettings.signatureEditor
                        onPicked: signatureView.focusEditor()
                    }
                    MailEditorView {
                        id: signatureView

                        objectName: "signatureEditor"
                        Layout.fillWidth: true
                        Layout.minimumHeight: 100
                        editorState: mailSettings.signatureEditor
                        placeholder: Tr.typeHere
                        scrollView: pageScroll

                        TapHandler {
                            onTapped: signatureView.focusEditor()
                        }
                    }
                }
            }
            Text {
                objectName: "signatureError"
                Layout.leftMargin: 16
                Layout.topMargin: 4
                visible: mailSettings.imageLimitError || mailSettings.attachFailedError
                text: mailSettings.imageLimitError ? Tr.mailErrorImageLimit
                      : mailSettings.attachFailedError ? Tr.mailErrorAttachFailed : ""
                color: Theme.error
                font.pixelSize: 13
            }
            Button {
                id: saveButton

                objectName: "saveSignature"
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 16
                Layout.topMargin: 8
                text: Tr.mailSignatureSave.toUpperCase()
                // Filled in the accent while there is something to save, so
                // that enabled and disabled look apart.
                highlighted: true
                enabled: mailSettings.dirty
                onClicked: mailSettings.saveSignature()
            }

            SettingsHeader { Layout.fillWidth: true; title: Tr.mailSettingsComposeDefaults }
            ProfileImageEntry {
                objectName: "fontRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsFont
                label: mailSettings.fontName
                onTapped: fontDialog.open()
            }
            ProfileImageEntry {
                objectName: "textSizeRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsTextSize
                label: mailSettings.textSizeLabel
                onTapped: sizeDialog.open()
            }
            ProfileImageEntry {
                objectName: "bulletRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsBulletStyle
                label: [Tr.mailBulletDisc, Tr.mailBulletCircle, Tr.mailBulletSquare][mailSettings.bulletStyle]
                onTapped: bulletDialog.open()
            }
            ProfileImageEntry {
                objectName: "numberingRow"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsNumberingStyle
                label: [Tr.mailNumberingNumberDot, Tr.mailNumberingNumberBracket, Tr.mailNumberingLowerLetterDot,
                        Tr.mailNumberingUpperLetterDot][mailSettings.numberingStyle]
                onTapped: numberingDialog.open()
            }
            SwitchWidget {
                objectName: "showFormatting"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailShowFormattingMarks
                value: mailSettings.showFormatting
                changeHandler: (wanted) => mailSettings.setShowFormatting(wanted)
            }
            SwitchWidget {
                objectName: "showCc"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsShowCc
                value: mailSettings.showCc
                changeHandler: (wanted) => mailSettings.setShowCc(wanted)
            }
            SwitchWidget {
                objectName: "showBcc"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                title: Tr.mailSettingsShowBcc
                value: mailSettings.showBcc
                changeHandler: (wanted) => mailSettings.setShowBcc(wanted)
            }
        }
    }
}

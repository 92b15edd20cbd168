pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Input
import Mervanta.Calendar

// The event dialog: title, all day, start and end (dates, and times unless
// all day), location and notes; delete (after a question), cancel and
// save. The state keeps the values and saves; a tap outside closes it
// without saving. Its plain texts take the dialog's font (the window's),
// as its controls do, not the application's default.
Dialog {
    id: dialog

    property string localeName: "en_US"
    readonly property alias eventState: eventState
    readonly property color fieldSurface: PaneStyle.toolSurface(AppThemes.current)
    readonly property color secondaryColor: PaneStyle.secondaryText(AppThemes.current)
    readonly property color borderColor: PaneStyle.border(AppThemes.current)

    // A new event from `start` (a Date).
    function openNew(start) {
        eventState.openNew(start, false)
        open()
        titleField.forceActiveFocus()
    }
    // An occurrence map of the views.
    function openEvent(occurrence) {
        eventState.openEvent(occurrence)
        open()
    }

    objectName: "calendarEventDialog"
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: eventState.isNew ? Tr.calendarNewEvent : Tr.calendarEditEvent
    padding: 0
    topPadding: 16
    background: Rectangle { radius: 8; color: Theme.surface }
    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        padding: 24
        bottomPadding: 0
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    CalendarEventDialogState {
        id: eventState
        onCloseRequested: dialog.close()
    }

    component DateTimeButton: Button {
        id: pickButton
        property string iconName: ""
        property color accent: "black"
        property color lineColor: "grey"
        property color textColor: "black"
        flat: true
        font.pixelSize: 13
        leftPadding: 10
        rightPadding: 10
        Accessible.name: text
        contentItem: Row {
            spacing: 6
            CalendarIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pickButton.iconName
                size: 16
                color: pickButton.accent
            }
            Text {
                font.family: dialog.font.family
                anchors.verticalCenter: parent.verticalCenter
                text: pickButton.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: pickButton.textColor
            }
        }
        background: Rectangle {
            radius: 6
            color: "transparent"
            border.color: pickButton.lineColor
        }
    }

    // A one-line field that applies the user's replacement table as the
    // user types; `valueEdited` gives the text to keep after each edit.
    component ReplacingTextField: TextField {
        id: replacingField
        signal valueEdited(string value)
        TextReplacementFieldState { id: replacing }
        onTextEdited: {
            const replaced = replacing.edited(text, cursorPosition, cursorPosition)
            valueEdited(replaced ? replaced.text : text)
            if (replaced)
                cursorPosition = replaced.caret
        }
        // The text and the selection an edit will be made on.
        onTextChanged: replacing.followSoon(replacingField)
        onCursorPositionChanged: replacing.followSoon(replacingField)
        onSelectionStartChanged: replacing.followSoon(replacingField)
        onSelectionEndChanged: replacing.followSoon(replacingField)
    }

    Flickable {
        implicitWidth: 456
        implicitHeight: Math.min(form.implicitHeight + 40, dialog.parent ? dialog.parent.height * 0.7 : 600)
        contentHeight: form.implicitHeight + 40
        clip: true

        ColumnLayout {
            id: form
            x: 24
            y: 16
            width: 456 - 24 - 8 - 16
            spacing: 12

            ReplacingTextField {
                id: titleField
                objectName: "eventTitle"
                Layout.fillWidth: true
                placeholderText: Tr.calendarEventTitle
                Accessible.name: Tr.calendarEventTitle
                text: eventState.title
                onValueEdited: value => eventState.title = value
                onAccepted: locationField.forceActiveFocus()
                background: Rectangle {
                    radius: 6
                    color: dialog.fieldSurface
                    border.color: titleField.activeFocus ? Theme.primary : dialog.borderColor
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    font.family: dialog.font.family
                    Layout.fillWidth: true
                    text: Tr.calendarAllDay
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.onSurface
                }
                Switch {
                    objectName: "allDaySwitch"
                    scale: 0.7
                    checked: eventState.allDay
                    Accessible.name: Tr.calendarAllDay
                    onToggled: eventState.allDay = checked
                }
            }
            Text {
                font.family: dialog.font.family
                text: Tr.calendarStart
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                DateTimeButton {
                    objectName: "startDate"
                    iconName: "calendar_today"
                    accent: Theme.primary
                    lineColor: dialog.borderColor
                    textColor: Theme.onSurface
                    text: CalendarDisplay.format(eventState.startDate, "MMMEd", dialog.localeName)
                    onClicked: datePicker.ask(eventState.startDate, date => eventState.pickStartDate(date))
                }
                DateTimeButton {
                    objectName: "startTime"
                    visible: !eventState.allDay
                    iconName: "schedule"
                    accent: Theme.primary
                    lineColor: dialog.borderColor
                    textColor: Theme.onSurface
                    text: CalendarDisplay.time(eventState.start, dialog.localeName)
                    onClicked: timePicker.ask(eventState.startMinutes, (h, m) => eventState.pickStartTime(h, m))
                }
            }
            Text {
                font.family: dialog.font.family
                text: Tr.calendarEnd
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                DateTimeButton {
                    objectName: "endDate"
                    iconName: "calendar_today"
                    accent: Theme.primary
                    lineColor: dialog.borderColor
                    textColor: Theme.onSurface
                    text: CalendarDisplay.format(eventState.endDate, "MMMEd", dialog.localeName)
                    onClicked: datePicker.ask(eventState.endDate, date => eventState.pickEndDate(date))
                }
                DateTimeButton {
                    objectName: "endTime"
                    visible: !eventState.allDay
                    iconName: "schedule"
                    accent: Theme.primary
                    lineColor: dialog.borderColor
                    textColor: Theme.onSurface
                    text: CalendarDisplay.time(eventState.end, dialog.localeName)
                    onClicked: timePicker.ask(eventState.endMinutes, (h, m) => eventState.pickEndTime(h, m))
                }
            }
            Text {
                font.family: dialog.font.family
                objectName: "rangeError"
                visible: !eventState.validRange
                text: Tr.calendarEndBeforeStart
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.error
            }
            ReplacingTextField {
                id: locationField
                objectName: "eventLocation"
                Layout.fillWidth: true
                placeholderText: Tr.calendarLocation
                Accessible.name: Tr.calendarLocation
                text: eventState.location
                onValueEdited: value => eventState.location = value
                onAccepted: notesField.forceActiveFocus()
                background: Rectangle {
                    radius: 6
                    color: dialog.fieldSurface
                    border.color: locationField.activeFocus ? Theme.primary : dialog.borderColor
                }
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Math.max(notesField.implicitHeight, 3 * 20 + 16), 6 * 20 + 16)
                MultiLineField {
                    id: notesField
                    objectName: "eventNotes"
                    enabled: eventState.notesReady
                    placeholderText: Tr.calendarNotes
                    Accessible.name: Tr.calendarNotes
                    wrapMode: TextEdit.Wrap
                    text: eventState.notes
                    // A text other than the state's is the user's edit; the
                    // state's own (loaded notes, a replacement) is followed.
                    onTextChanged: {
                        if (text === eventState.notes) {
                            notesReplacing.followSoon(notesField)
                            return
                        }
                        const replaced = notesReplacing.edited(text, cursorPosition, cursorPosition)
                        eventState.notes = replaced ? replaced.text : text
                        if (replaced)
                            cursorPosition = replaced.caret
                    }
                    onCursorPositionChanged: notesReplacing.followSoon(notesField)
                    onSelectionStartChanged: notesReplacing.followSoon(notesField)
                    onSelectionEndChanged: notesReplacing.followSoon(notesField)
                    TextReplacementFieldState { id: notesReplacing }
                    background: Rectangle {
                        radius: 6
                        color: dialog.fieldSurface
                        border.color: notesField.activeFocus ? Theme.primary : dialog.borderColor
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.preferredWidth: 16 }
        Button {
            objectName: "deleteEvent"
            visible: !eventState.isNew
            flat: true
            enabled: eventState.canRemove
            text: Tr.delete_
            Accessible.name: text
            icon.source: Assets.tinted("qrc:/widgets/icons/delete.svg", Theme.error)
            icon.width: 18
            icon.height: 18
            onClicked: confirmDelete.ask().then(answer => {
                if (answer === true && dialog.opened)
                    eventState.remove()
            })
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelEvent"
            flat: true
            text: Tr.cancel
            onClicked: dialog.close()
        }
        Button {
            objectName: "saveEvent"
            enabled: eventState.canSave
            highlighted: true
            text: Tr.calendarSave
            onClicked: eventState.save()
        }
        Item { Layout.preferredWidth: 16; Layout.preferredHeight: 56 }
    }

    ConfirmationDialog {
        id: confirmDelete
        objectName: "confirmDelete"
        title: Tr.calendarDeleteEventTitle
        message: Tr.calendarDeleteEventBody
        cancelLabel: Tr.cancel
        confirmLabel: Tr.delete_
        confirmColor: Theme.error
    }

    CalendarDatePicker {
        id: datePicker
        // The function ask() was given, called with the picked date.
        property var onPick: null
        function ask(current, then) {
            onPick = then
            const d = new Date(current)
            openAt(d, new Date(d.getFullYear() - 50, 0, 1), new Date(d.getFullYear() + 50, 0, 1))
        }
        localeName: dialog.localeName
        theme: AppThemes.current
        onPicked: date => { if (dialog.opened && onPick) onPick(date) }
    }
    CalendarTimePicker {
        id: timePicker
        // The function ask() was given, called with the picked hour and minute.
        property var onPick: null
        function ask(minutes, then) {
            onPick = then
            openAt(Math.floor(minutes / 60), minutes % 60)
        }
        localeName: dialog.localeName
        theme: AppThemes.current
        onPicked: (h, m) => { if (dialog.opened && onPick) onPick(h, m) }
    }
}

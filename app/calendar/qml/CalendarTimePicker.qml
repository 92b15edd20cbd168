pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// Our time picker: hours (0-23, or 1-12 with AM and PM where the locale
// writes 12-hour times) and minutes on wheels, with OK and cancel.
Popup {
    id: picker

    property int hour: 9
    property int minute: 0
    property string localeName: "en_US"
    property appTheme theme: AppThemes.lightTheme
    readonly property bool use24: CalendarDisplay.uses24Hour(localeName)

    signal picked(int hour, int minute)

    function openAt(h, m) {
        hour = h
        minute = m
        hours.currentIndex = use24 ? h : (h % 12 === 0 ? 11 : h % 12 - 1)
        half.currentIndex = h >= 12 ? 1 : 0
        minutes.currentIndex = m
        open()
    }
    function chosenHour() {
        if (use24)
            return hours.currentIndex
        return (hours.currentIndex + 1) % 12 + (half.currentIndex === 1 ? 12 : 0)
    }

    objectName: "calendarTimePicker"
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    anchors.centerIn: Overlay.overlay
    padding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 8; color: picker.theme.surface; border.color: picker.theme.divider }

    Column {
        spacing: 8
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Tumbler {
                id: hours
                objectName: "hourWheel"
                model: picker.use24 ? 24 : 12
                visibleItemCount: 5
                delegate: Text {
                    required property int index
                    text: picker.use24 ? String(index).padStart(2, "0") : String(index + 1)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 16
                    color: picker.theme.onSurface
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                }
            }
            Tumbler {
                id: minutes
                objectName: "minuteWheel"
                model: 60
                visibleItemCount: 5
                delegate: Text {
                    required property int index
                    text: String(index).padStart(2, "0")
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 16
                    color: picker.theme.onSurface
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                }
            }
            Tumbler {
                id: half
                visible: !picker.use24
                model: ["AM", "PM"]
                visibleItemCount: 3
                delegate: Text {
                    required property string modelData
                    required property int index
                    text: modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 16
                    color: picker.theme.onSurface
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                flat: true
                text: Tr.cancel
                onClicked: picker.close()
            }
            Button {
                objectName: "timeOk"
                text: Tr.ok
                onClicked: {
                    picker.picked(picker.chosenHour(), minutes.currentIndex)
                    picker.close()
                }
            }
        }
    }
}

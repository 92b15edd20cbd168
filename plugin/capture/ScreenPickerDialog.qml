import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The screen picker: the screens and windows that may be shared, one row
// each; Share (or Return) answers with the current row.
ApplicationWindow {
    id: root

    required property list<string> titles

    signal chosen(int index)
    signal cancelled

    title: qsTr("Share your screen")
    width: 420
    height: 480
    minimumWidth: 280
    minimumHeight: 240

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: qsTr("Choose a screen or a window to share")
            wrapMode: Text.Wrap
        }

        ListView {
            id: list

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            model: root.titles
            currentIndex: 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Screens and windows")
            Keys.onReturnPressed: root.chosen(list.currentIndex)

            delegate: ItemDelegate {
                required property int index
                required property string modelData

                width: ListView.view.width
                text: modelData
                highlighted: ListView.isCurrentItem
                onClicked: ListView.view.currentIndex = index
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                text: qsTr("Cancel")
                onClicked: root.cancelled()
            }
            Button {
                text: qsTr("Share")
                highlighted: true
                enabled: list.currentIndex >= 0
                onClicked: root.chosen(list.currentIndex)
            }
        }
    }
}

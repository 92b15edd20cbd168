import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Settings

// The licence page: the packages of the bill of materials, built lazily; a
// progress indicator until the list has entries.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property LicenseInfoModel licenses: licenseModel
    objectName: "licenseInfo"
    title: Tr.licenseInfo
    showBack: true

    LicenseInfoModel {
        id: licenseModel
    }

    Component.onCompleted: licenseModel.load()

    BusyIndicator {
        objectName: "licenseSpinner"
        anchors.centerIn: parent
        visible: licenseModel.count === 0
        running: visible
    }

    ListView {
        objectName: "licenseList"
        anchors.fill: parent
        visible: licenseModel.count > 0
        model: licenseModel
        clip: true
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            id: entry

            required property string name
            required property string version
            readonly property textStyle titleStyle: Theme.h4Regular

            width: ListView.view ? ListView.view.width : 0
            padding: 16
            spacing: 2

            Text {
                width: entry.width - 32
                text: entry.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: entry.titleStyle ? entry.titleStyle.renderFamily : font.family
                font.pixelSize: entry.titleStyle ? entry.titleStyle.pixelSize : 18
            }
            Text {
                width: entry.width - 32
                text: entry.version
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.onSurfaceVariant
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Mervanta

// A label-and-value row of the profile panels and the top bar's
// information panel: 16 pixels, the label (14 pixels, on-surface at half
// opacity), then the value (14 pixels, `valueColour`) or the `trailing`
// item aligned to the end in the free width, 16 pixels. Neither value nor
// trailing item: the label alone. A value wider than the free width wraps
// (between words where it can) and shows whole: a key fingerprint is read
// to be compared.
Item {
    id: row

    property string label: ""
    property string value: ""
    property Item trailing: null
    property color valueColour: "transparent"
    readonly property textStyle labelStyle: Theme.linkButtonMediumMedium

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight,
                             trailing ? trailing.implicitHeight : 0) + 4
    implicitWidth: 200

    function placeTrailing() {
        if (!trailing)
            return
        trailing.parent = trailingSlot
        trailing.width = Qt.binding(() => trailingSlot.width)
        trailing.anchors.verticalCenter = trailingSlot.verticalCenter
    }

    onTrailingChanged: placeTrailing()
    Component.onCompleted: placeTrailing()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 8

        Text {
            id: labelText
            objectName: "detailsLabel"
            Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
            Layout.minimumWidth: implicitWidth
            text: row.label
            textFormat: Text.PlainText
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
            font.family: row.labelStyle ? row.labelStyle.renderFamily : font.family
            font.weight: row.labelStyle ? row.labelStyle.renderWeight : font.weight
            font.pixelSize: 14
        }
        Text {
            id: valueText
            objectName: "detailsValue"
            Layout.fillWidth: true
            visible: row.value !== ""
            text: row.value
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            color: row.valueColour.a > 0 ? row.valueColour : Theme.onSurface
            font.pixelSize: 14
        }
        Item {
            id: trailingSlot
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: row.trailing !== null
        }
        Item {
            Layout.fillWidth: true
            visible: row.value === "" && row.trailing === null
        }
    }
}

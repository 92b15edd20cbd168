import QtQuick
import Mervanta

// While a call is in progress: a 30-pixel full-width green bar with "Touch
// to return to call" in white, whose tap opens the call screen. Otherwise
// the fallback given as its children, in their own size.
Item {
    id: banner

    default property alias fallback: fallbackHolder.data
    readonly property bool inCall: EngineContext.calling ? EngineContext.calling.isInCall : false
    readonly property textStyle textStyle: Theme.h5Regular

    implicitWidth: fallbackHolder.childrenRect.width
    implicitHeight: inCall ? 30 : fallbackHolder.childrenRect.height

    Item {
        id: fallbackHolder
        anchors.fill: parent
        visible: !banner.inCall
    }

    Rectangle {
        objectName: "callBanner"
        anchors.fill: parent
        visible: banner.inCall
        color: "#008000"
        Accessible.role: Accessible.Button
        Accessible.name: Tr.touchToReturnTo(Tr.callLC)
        Accessible.onPressAction: EngineContext.router.push("/call")

        Text {
            anchors.centerIn: parent
            text: Tr.touchToReturnTo(Tr.callLC)
            textFormat: Text.PlainText
            color: "white"
            font.family: banner.textStyle ? banner.textStyle.renderFamily : font.family
            font.weight: banner.textStyle ? banner.textStyle.renderWeight : font.weight
            font.pixelSize: banner.textStyle ? banner.textStyle.pixelSize : 16
        }

        TapHandler {
            enabled: banner.inCall
            onTapped: EngineContext.router.push("/call")
        }
    }
}

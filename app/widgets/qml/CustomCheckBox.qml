import QtQuick
import Mervanta

// The delivery mark of a chat message, 14 pixels, chosen by its status:
// "pending", "sent", "delivered" (their tick icons), "cryptoError" (a light
// blue key), "badContents", "expired", "attachmentUnavailable" (a red
// cross).
Item {
    id: mark

    property string status: "pending"
    readonly property string tick: status === "pending" ? "delivery_tick_pending"
                                 : status === "sent" ? "delivery_tick_sent"
                                 : status === "delivered" ? "delivery_tick_delivered" : ""

    implicitWidth: 14
    implicitHeight: 14

    SvgIcon {
        objectName: "deliveryTick"
        anchors.fill: parent
        visible: mark.tick !== ""
        name: mark.tick
        iconWidth: 14
        iconHeight: 14
    }
    WidgetIcon {
        objectName: "deliveryKey"
        anchors.fill: parent
        visible: mark.status === "cryptoError"
        name: "key"
        size: 14
        color: "#81D4FA"
    }
    WidgetIcon {
        objectName: "deliveryCross"
        anchors.fill: parent
        visible: mark.tick === "" && mark.status !== "cryptoError"
        name: "close"
        size: 14
        color: "red"
    }
}

import QtQuick
import QtQuick.Controls
import Mervanta

// Shown in place of a screen whose route could not be built (a bad
// identifier, a missing extra). The failure itself went to the error hook.
Rectangle {
    id: placeholder

    required property RoutePage route

    color: "#9e9e9e"

    Label {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        text: placeholder.route.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "white"
    }
}

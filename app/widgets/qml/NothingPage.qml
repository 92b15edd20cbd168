import QtQuick
import QtQuick.Layouts
import Mervanta

// The wide layout's main pane when nothing is open: "Welcome to Mervanta"
// and, under it, a back arrow with the hint (`hint`, or "Select or start a
// new conversation").
Item {
    id: page

    property string hint: ""
    readonly property textStyle welcomeStyle: Theme.h4Medium
    readonly property textStyle hintStyle: Theme.h5Regular
    readonly property bool rightToLeft: EngineContext.appState ? EngineContext.appState.rightToLeft : false

    objectName: "nothingPage"

    Column {
        anchors.centerIn: parent
        spacing: 8

        Text {
            objectName: "nothingWelcome"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Tr.welcomeToApp("Mervanta")
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.family: page.welcomeStyle ? page.welcomeStyle.renderFamily : font.family
            font.weight: page.welcomeStyle ? page.welcomeStyle.renderWeight : Font.Medium
            font.pixelSize: page.welcomeStyle ? page.welcomeStyle.pixelSize : 20
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            WidgetIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_back"
                size: 16
                color: Theme.primary
                rotation: page.rightToLeft ? 180 : 0
            }
            Text {
                objectName: "nothingHint"
                anchors.verticalCenter: parent.verticalCenter
                text: page.hint !== "" ? page.hint : Tr.selectStartConversation
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.family: page.hintStyle ? page.hintStyle.renderFamily : font.family
                font.weight: page.hintStyle ? page.hintStyle.renderWeight : font.weight
                font.pixelSize: page.hintStyle ? page.hintStyle.pixelSize : 16
            }
        }
    }
}

import QtQuick
import Mervanta
import Mervanta.Shell

// The start picture for one second; then the splash decides where the
// application starts.
Item {
    id: splash

    required property RoutePage route

    Rectangle {
        anchors.fill: parent
        color: "black"

        Image {
            anchors.centerIn: parent
            source: "qrc:/assets/images/splash.jpg"
            fillMode: Image.PreserveAspectFit
            width: Math.min(implicitWidth, parent.width)
            height: Math.min(implicitHeight, parent.height)
        }
    }
    Image {
        anchors.centerIn: parent
        source: "qrc:/assets/icons/logo.svg"
        sourceSize.width: 100
        sourceSize.height: 100
        width: 100
        height: 100
    }

    SplashScreenState { id: state }

    Component.onCompleted: state.start(splash.route)
}

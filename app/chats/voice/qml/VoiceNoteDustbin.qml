import QtQuick
import Qt.labs.lottieqt as Lottie

// The dustbin that shows for a moment after a recording was sent or
// discarded: our own small vector animation, played once.
Item {
    implicitWidth: 30
    implicitHeight: 30

    Lottie.LottieAnimation {
        anchors.fill: parent
        source: "qrc:/chats/voice/assets/dustbin_grey.json"
        loops: 1
        autoPlay: true
    }
}

import QtQuick

// Registers an onboarding step with the secure keyboard. The keyboard is not
// in this build yet, so the wrapper only passes its content through.
Item {
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}

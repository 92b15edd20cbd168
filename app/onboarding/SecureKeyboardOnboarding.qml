import QtQuick

// Registers an onboarding step with the secure keyboard. The keyboard is not
// in this build yet, so the wrapper only passes its content through. A focus
// scope, so the field its page focuses keeps the keyboard when the stack view
// focuses the step.
FocusScope {
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }
}

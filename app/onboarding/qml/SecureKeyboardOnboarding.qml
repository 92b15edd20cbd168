import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Input
import Mervanta.Onboarding

// Registers an onboarding step with the secure keyboard while its page is
// the top page (or while it is in no page), and passes its content through.
// A focus scope, so the field its page focuses keeps the keyboard when the
// stack view focuses the step.
FocusScope {
    id: wrapper

    default property alias content: holder.data

    SecureKeyboardOnboardingState {
        // In a stack view: current while its page is the top one.
        current: !wrapper.StackView.view || wrapper.StackView.status === StackView.Active
                 || wrapper.StackView.status === StackView.Activating
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}

import QtQuick
import QtQuick.Controls

// A multi-line text field that Tab and Shift+Tab leave for the next and the
// previous control, as they leave every other field of the window, instead
// of typing a tab character.
TextArea {
    id: field

    Keys.onTabPressed: (event) => {
        field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
    }
    Keys.onBacktabPressed: (event) => {
        field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        event.accepted = true
    }
}

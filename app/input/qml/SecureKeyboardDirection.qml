import QtQuick

// The marker the keyboard host places over everything below it, so text
// fields and dialogs find the keyboard's host above them. It carries no
// direction of its own: text keeps the application's direction.
Item {
    objectName: "secureKeyboardDirection"
}

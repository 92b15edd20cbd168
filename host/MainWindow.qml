import QtQuick
import QtQuick.Controls.Material

// The main window: created hidden; the application layer puts its root
// view into it and shows it.
ApplicationWindow {
    width: 1280
    height: 720
    x: 10
    y: 10
    visible: false
    title: "Mervanta"
    font.family: "Roboto"
}

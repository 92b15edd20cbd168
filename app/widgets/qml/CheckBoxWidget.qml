import QtQuick

// The check-box form of ToggleWidget: title, value, changeHandler, icon and
// iconColour as there.
ToggleWidget {
    type: "checkbox"
}

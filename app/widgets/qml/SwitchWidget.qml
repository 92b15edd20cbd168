import QtQuick

// The switch form of ToggleWidget: title, value, changeHandler, icon and
// iconColour as there.
//     SwitchWidget {
//         title: Tr.pinLockEnabled
//         value: state.pinSet
//         changeHandler: (wanted) => state.definePin(wanted)   // bool or promise
//     }
ToggleWidget {
    type: "switchToggle"
}

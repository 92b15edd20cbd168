import QtQuick
import Mervanta

// The avatar of a person known only by a name and an alias (shared-contact
// bubbles, mail avatars): the initials of the name, or of the alias when
// the name is blank, or the picture given as `image`.
ContactAvatarView {
    property string personName: ""
    property string alias: ""

    name: personName.trim() !== "" ? personName : alias
    isGroup: false
    messagingAllowed: true
    hasFingerprint: false
    displayShield: false
}

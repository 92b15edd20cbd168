import QtQuick
import Mervanta

// The avatar of a contact or group: `contact` is an object with display,
// sendMessageAllowed, fingerprint and isGroup; `thumbnail` the source of
// its shared picture (empty while it has none: initials or the group icon
// show).
ContactAvatarView {
    // The contact, a map (see above), or null.
    property var contact: null
    property url thumbnail: ""

    image: thumbnail
    name: contact && contact.display ? contact.display : ""
    messagingAllowed: contact && contact.sendMessageAllowed !== undefined ? contact.sendMessageAllowed : true
    hasFingerprint: contact && contact.fingerprint ? true : false
    isGroup: contact ? contact.isGroup === true : false
}

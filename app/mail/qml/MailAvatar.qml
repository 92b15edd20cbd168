pragma ComponentBehavior: Bound
import QtQuick
import Mervanta
import Mervanta.Mail

// The avatar of a mail participant in a size × size box: the contact's
// avatar when the address belongs to a contact, else the raw avatar from
// the participant's own name and picture. The user's own address never
// looks up a contact. `person` is {address, displayName, pictureSource};
// the mail screens give the user's own address and the contact lookup.
Item {
    id: avatar

    // The person shown: {address, displayName, pictureSource}, or null.
    property var person: null
    property real size: 40
    // The user's own mail address.
    property string ownAddress: ""
    // address => the contact object of that address, or null.
    property var contactFor: null

    readonly property string address: person && person.address ? person.address : ""
    readonly property bool own: address !== "" && address === ownAddress
    // The contact object contactFor() answers, or null. It is looked up
    // again whenever the person is given again (a list row whose data
    // changed, as when the directory learnt the contact), even for the
    // same address: one lookup by address.
    readonly property var contact: {
        // The owner's function (QML has no function type to declare it with).
        const lookup = contactFor
        const shown = person
        const at = shown && shown.address ? shown.address : ""
        return at !== "" && at !== ownAddress && typeof lookup === "function" ? lookup(at) : null
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    // One of the two avatars, made by a repeater of at most one item (a
    // Loader of Qt 6.4 cannot make the bound components of this file).
    Repeater {
        model: avatar.contact ? 1 : 0
        ContactAvatar {
            objectName: "mailContactAvatar"
            anchors.fill: parent
            contact: avatar.contact
            radius: avatar.size / 2
            displayShield: true
        }
    }
    Repeater {
        model: avatar.contact ? 0 : 1
        ContactAvatarRaw {
            objectName: "mailRawAvatar"
            anchors.fill: parent
            personName: avatar.person && avatar.person.displayName ? avatar.person.displayName : ""
            alias: avatar.address
            image: avatar.person && avatar.person.pictureSource ? avatar.person.pictureSource : ""
            radius: avatar.size / 2
        }
    }
}

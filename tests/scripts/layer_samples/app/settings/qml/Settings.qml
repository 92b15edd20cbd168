import QtQuick
import Mervanta
import Mervanta.Contacts

// Shows the user's avatar of the contacts feature: listed as allowed.
Item {}

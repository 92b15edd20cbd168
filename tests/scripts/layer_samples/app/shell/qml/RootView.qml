import QtQuick
import Mervanta
import Mervanta.Calls
import Mervanta.Contacts

// The shell puts the features together.
Item {}

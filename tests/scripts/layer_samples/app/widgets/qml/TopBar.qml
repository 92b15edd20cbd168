import QtQuick
import Mervanta
import Mervanta.Calls

// A shared widget (below the features) showing a feature's view.
Item {}

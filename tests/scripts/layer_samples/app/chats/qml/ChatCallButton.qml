import QtQuick
import Mervanta
import Mervanta.Calls

// A feature showing another's views without being listed.
Item {}

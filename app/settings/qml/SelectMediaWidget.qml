import QtQuick
import Mervanta
import Mervanta.Settings

// One row of the automatic media download page: the title, the stored
// choice beneath it (always, Wi-Fi only, never) and a chevron; a tap asks
// for the new choice.
ProfileImageEntry {
    id: row

    // AutoDownloadSettings: 0 always, 1 Wi-Fi only, 2 never.
    property int value: 2
    signal changeRequested()

    label: value === 0 ? Tr.always
         : value === 1 ? Tr.wifiOnly
         : Tr.never
    labelBelow: true
    showChevron: true
    onTapped: row.changeRequested()
}

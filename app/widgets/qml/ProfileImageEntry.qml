import QtQuick
import QtQuick.Layouts
import Mervanta

// A tappable row: the icon (`icon`, a vector icon of the asset table, or
// `widgetIcon`, one of the widgets' line icons) at `iconSize` in
// `iconColour` (primary by default), the title with the optional label
// under it or at the end, and an optional chevron. A disabled row ignores
// taps and greys its title and chevron.
Item {
    id: entry

    property string title: ""
    property color iconColour: "transparent"
    property string icon: ""
    property string widgetIcon: ""
    property real iconSize: 28
    property color titleColour: "transparent"
    property string label: ""
    property bool labelBelow: false
    property bool showChevron: false
    property color chevronColour: "transparent"
    property bool disabled: false
    property real verticalPadding: 8

    signal tapped()
    readonly property textStyle titleStyle: Theme.linkButtonMediumMedium
    readonly property bool rightToLeft: EngineContext.appState ? EngineContext.appState.rightToLeft : false
    readonly property color surfaceContainer: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
    readonly property color defaultTitleColour: disabled ? surfaceContainer : Theme.onSurface
    readonly property color shownTitleColour: titleColour.a > 0 ? titleColour : defaultTitleColour
    readonly property color shownChevronColour: chevronColour.a > 0
                                                ? chevronColour
                                                : Qt.rgba(defaultTitleColour.r, defaultTitleColour.g,
                                                          defaultTitleColour.b, 0.5)

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight + 2 * verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: label
    Accessible.onPressAction: entry.press()

    function press() {
        if (!entry.disabled)
            entry.tapped()
    }

    // A control of the keyboard's too: Tab reaches it, Enter and Space press
    // it, the arrow keys move to the control above and below.
    activeFocusOnTab: !entry.disabled
    Keys.onReturnPressed: entry.press()
    Keys.onEnterPressed: entry.press()
    Keys.onSpacePressed: entry.press()
    Keys.onUpPressed: entry.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onDownPressed: entry.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

    FocusRing {
        objectName: "entryFocusRing"
        gap: -2
        cornerRadius: 8
        shown: entry.activeFocus
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.topMargin: entry.verticalPadding
        anchors.bottomMargin: entry.verticalPadding
        spacing: 0

        SvgIcon {
            visible: entry.icon !== ""
            name: entry.icon
            iconWidth: entry.iconSize
            iconHeight: entry.iconSize
            color: entry.iconColour.a > 0 ? entry.iconColour : Theme.primary
        }
        WidgetIcon {
            visible: entry.icon === "" && entry.widgetIcon !== ""
            name: entry.widgetIcon
            size: entry.iconSize
            color: entry.iconColour.a > 0 ? entry.iconColour : Theme.primary
        }
        Item {
            Layout.preferredWidth: 16
            visible: entry.icon !== "" || entry.widgetIcon !== ""
        }
        Column {
            Layout.fillWidth: true
            Text {
                objectName: "entryTitle"
                width: parent.width
                text: entry.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: entry.shownTitleColour
                font.family: entry.titleStyle ? entry.titleStyle.renderFamily : font.family
                font.weight: entry.titleStyle ? entry.titleStyle.renderWeight : font.weight
                font.pixelSize: entry.titleStyle ? entry.titleStyle.pixelSize : 16
            }
            Text {
                width: parent.width
                visible: entry.labelBelow && entry.label !== ""
                text: entry.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: entry.surfaceContainer
                font.family: entry.titleStyle ? entry.titleStyle.renderFamily : font.family
                font.pixelSize: 14
            }
        }
        Text {
            objectName: "entryLabel"
            visible: !entry.labelBelow && entry.label !== ""
            Layout.maximumWidth: entry.width / 2
            text: entry.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: entry.surfaceContainer
            font.family: entry.titleStyle ? entry.titleStyle.renderFamily : font.family
            font.pixelSize: 14
        }
        Item {
            Layout.preferredWidth: 5
        }
        SvgIcon {
            objectName: "entryChevron"
            visible: entry.showChevron
            name: "next"
            iconWidth: 24
            iconHeight: 24
            color: entry.shownChevronColour
            // Mirrored in right-to-left text.
            transform: Scale { origin.x: 12; xScale: entry.rightToLeft ? -1 : 1 }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.press()
    }
}

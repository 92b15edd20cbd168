pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Calendar

// The calendar workspace: a header with navigation through time, the search
// bar and the view of the chosen mode, beside a sidebar (new event, mini
// month, today's events). Narrower than 720 the sidebar lives in a drawer;
// in a window narrower than 800 the top bar and a compact header replace
// the toolbar.
Item {
    id: workspace

    property real windowWidth: width
    readonly property alias workspaceState: ws
    readonly property alias eventDialog: eventDialog
    readonly property alias drawer: drawer
    readonly property string localeName: CalendarDisplay.localeName
    readonly property bool inCall: ws.inCall
    readonly property bool narrow: ws.isNarrow(width)
    readonly property bool mobile: ws.isMobile(windowWidth)
    readonly property bool inlineSidebar: !narrow && ws.sidebarShown
    readonly property color borderColor: PaneStyle.border(AppThemes.current)
    readonly property color secondaryColor: PaneStyle.secondaryText(AppThemes.current)
    readonly property color toolSurface: PaneStyle.toolSurface(AppThemes.current)
    readonly property color folderSurface: PaneStyle.folderPaneSurface(AppThemes.current)
    readonly property list<string> modeLabels: [Tr.calendarViewMonth, Tr.calendarViewWeek, Tr.calendarViewDay,
                                       Tr.calendarViewAgenda]
    readonly property list<string> modeIcons: ["view_month", "view_week", "view_day", "view_agenda"]

    function openEvent(occurrence) {
        eventDialog.openEvent(occurrence)
    }
    function createEvent(start) {
        eventDialog.openNew(start)
    }
    function newEvent() {
        drawer.close()
        createEvent(ws.newEventStart())
    }
    function sidebarPressed() {
        if (narrow)
            drawer.open()
        else
            ws.sidebarShown = !ws.sidebarShown
    }
    function jumpToDate() {
        const focused = new Date(ws.focusedDate)
        jumpPicker.openAt(focused, ws.jumpFirst, ws.jumpLast)
    }

    objectName: "calendarWorkspace"

    CalendarWorkspaceState {
        id: ws
        objectName: "calendarWorkspaceState"
        localeName: workspace.localeName
    }

    component SidebarContent: Flickable {
        id: sidebarContent
        contentHeight: sideColumn.implicitHeight + 32
        clip: true
        Column {
            id: sideColumn
            x: 16
            y: 16
            width: sidebarContent.width - 32
            spacing: 12
            Text {
                text: Tr.calendar
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Button {
                objectName: "sidebarNewEvent"
                highlighted: true
                text: Tr.calendarNewEvent
                icon.source: Assets.tinted("qrc:/widgets/icons/add.svg", Theme.onPrimary)
                onClicked: workspace.newEvent()
            }
            CalendarMiniMonth {
                width: sideColumn.width
                workspace: ws
                theme: AppThemes.current
                onJump: workspace.jumpToDate()
                onDayPicked: date => {
                    workspace.drawer.close()
                    ws.focus(date)
                }
            }
            Rectangle { width: sideColumn.width; height: 1; color: workspace.borderColor }
            Text {
                text: Tr.today
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Text {
                objectName: "todayEmpty"
                visible: ws.todayEvents.length === 0
                text: Tr.calendarNoEvents
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: workspace.secondaryColor
            }
            Repeater {
                model: ws.todayEvents
                CalendarEventRow {
                    // An occurrence of today, a map from the workspace's state.
                    required property var modelData
                    width: sideColumn.width
                    occurrence: modelData
                    localeName: workspace.localeName
                    theme: AppThemes.current
                    hoverColor: workspace.toolSurface
                    secondaryColor: workspace.secondaryColor
                    onTapped: {
                        workspace.drawer.close()
                        workspace.openEvent(modelData)
                    }
                }
            }
        }
    }

    component ViewMenu: Menu {
        id: viewMenu
        Repeater {
            model: 4
            MenuItem {
                required property int index
                objectName: "viewMenuItem"
                height: 48
                text: workspace.modeLabels[index]
                checkable: true
                checked: ws.view === index
                onTriggered: ws.view = index
            }
        }
    }

    PaneBackdrop {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: PaneStyle.paneSurface(AppThemes.current)
        }

        // The top bar's leading control is the sidebar button, drawn beside
        // the bar (a component handed to the bar would be made in its own
        // context, out of reach of this workspace).
        Rectangle {
            id: topBarHolder
            visible: workspace.mobile
            width: parent.width
            height: visible ? ws.topBarHeight(workspace.inCall) : 0
            color: Theme.appBarBackground
            CalendarIconButton {
                objectName: "topBarSidebarButton"
                x: 4
                y: 8
                iconName: "view_sidebar"
                iconColor: Theme.primary
                tip: workspace.narrow || !ws.sidebarShown ? Tr.calendarShowSidebar
                                                           : Tr.calendarHideSidebar
                onClicked: workspace.sidebarPressed()
            }
        }
        TopBar {
            id: topBar
            objectName: "calendarTopBar"
            visible: workspace.mobile
            x: 48
            width: parent.width - 48
            height: topBarHolder.height
            title: Tr.calendar
            showBack: false
            Row {
                spacing: 0
                CalendarIconButton {
                    iconName: "today"
                    iconColor: Theme.onSurface
                    tip: Tr.today
                    onClicked: ws.goToday()
                }
                CalendarIconButton {
                    id: mobileViewButton
                    iconName: workspace.modeIcons[ws.view]
                    iconColor: Theme.onSurface
                    tip: Tr.calendarChangeView
                    onClicked: mobileMenu.popup(mobileViewButton, 0, mobileViewButton.height)
                    ViewMenu { id: mobileMenu }
                }
                CalendarIconButton {
                    widgetIcon: true
                    iconName: "add"
                    iconColor: Theme.onSurface
                    tip: Tr.calendarNewEvent
                    onClicked: workspace.newEvent()
                }
                Item { width: 4; height: 1 }
            }
        }

        Row {
            id: body
            anchors.top: topBarHolder.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Item {
                id: sidebarSlot
                objectName: "inlineSidebar"
                width: workspace.inlineSidebar ? 272 : 0
                height: body.height
                clip: true
                visible: width > 0
                Behavior on width { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
                Rectangle {
                    width: 272
                    height: parent.height
                    color: workspace.folderSurface
                    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: workspace.borderColor }
                    SidebarContent {
                        anchors.fill: parent
                    }
                }
            }

            Column {
                id: main
                width: body.width - sidebarSlot.width
                height: body.height

                Flow {
                    id: toolbar
                    objectName: "calendarToolbar"
                    visible: !workspace.mobile
                    width: main.width
                    padding: 8
                    spacing: 4
                    CalendarIconButton {
                        objectName: "sidebarButton"
                        iconName: "view_sidebar"
                        iconColor: workspace.inlineSidebar ? Theme.primary : Theme.onSurface
                        checkable: false
                        tip: workspace.narrow || !ws.sidebarShown ? Tr.calendarShowSidebar
                                                                   : Tr.calendarHideSidebar
                        onClicked: workspace.sidebarPressed()
                    }
                    Text {
                        objectName: "calendarTitle"
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        text: ws.title
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    CalendarIconButton {
                        objectName: "previousButton"
                        iconName: "chevron_left"
                        iconColor: Theme.onSurface
                        tip: Tr.calendarPrevious
                        onClicked: ws.shift(-1)
                    }
                    CalendarIconButton {
                        objectName: "nextButton"
                        iconName: "chevron_right"
                        iconColor: Theme.onSurface
                        tip: Tr.calendarNext
                        onClicked: ws.shift(1)
                    }
                    Button {
                        objectName: "todayButton"
                        flat: true
                        text: Tr.today
                        onClicked: ws.goToday()
                    }
                    Button {
                        id: viewButton
                        objectName: "viewButton"
                        flat: true
                        text: workspace.modeLabels[ws.view] + " ▾"
                        Accessible.name: Tr.calendarChangeView
                        ToolTip.visible: hovered
                        ToolTip.text: Tr.calendarChangeView
                        onClicked: toolbarMenu.popup(viewButton, 0, viewButton.height)
                        ViewMenu { id: toolbarMenu; objectName: "viewMenu" }
                    }
                    CalendarIconButton {
                        objectName: "newEventButton"
                        widgetIcon: true
                        iconName: "add"
                        iconColor: Theme.onSurface
                        tip: Tr.calendarNewEvent
                        onClicked: workspace.newEvent()
                    }
                }

                Row {
                    id: compactHeader
                    objectName: "compactHeader"
                    visible: workspace.mobile
                    width: main.width
                    height: visible ? 44 : 0
                    CalendarIconButton {
                        iconName: "chevron_left"
                        iconColor: Theme.onSurface
                        tip: Tr.calendarPrevious
                        onClicked: ws.shift(-1)
                    }
                    Text {
                        width: compactHeader.width - 80
                        height: 40
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: ws.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    CalendarIconButton {
                        iconName: "chevron_right"
                        iconColor: Theme.onSurface
                        tip: Tr.calendarNext
                        onClicked: ws.shift(1)
                    }
                }

                DashboardSearchBar {
                    id: search
                    objectName: "calendarSearch"
                    width: main.width
                    hint: Tr.calendarSearchEvents
                    onTextEdited: text => ws.searchText = text
                }

                Item {
                    id: content
                    width: main.width
                    height: main.height - (toolbar.visible ? toolbar.height : 0) - compactHeader.height - search.height

                    Item {
                        id: viewHolder
                        objectName: "calendarContent"
                        anchors.fill: parent
                        anchors.leftMargin: workspace.mobile ? 4 : 12
                        anchors.rightMargin: workspace.mobile ? 4 : 12
                        anchors.topMargin: 4
                        anchors.bottomMargin: 8

                        // One view at a time: each mode's view is made when
                        // the mode is chosen, so week and day each start with
                        // a fresh grid scrolled to 07:00.
                        Repeater {
                            model: ws.view === CalendarWorkspaceState.Month ? 1 : 0
                            CalendarMonthView {
                                width: viewHolder.width
                                height: viewHolder.height
                                focusedDate: ws.focusedDate
                                query: ws.searchText
                                localeName: workspace.localeName
                                theme: AppThemes.current
                                borderColor: workspace.borderColor
                                secondaryColor: workspace.secondaryColor
                                onOpenEvent: occurrence => workspace.openEvent(occurrence)
                                onCreateEvent: start => workspace.createEvent(start)
                                onShowDay: day => ws.showDay(day)
                            }
                        }
                        Repeater {
                            model: ws.view === CalendarWorkspaceState.Week ? 1 : 0
                            CalendarTimeGridView {
                                objectName: "weekGrid"
                                width: viewHolder.width
                                height: viewHolder.height
                                firstDay: ws.gridFirstDay
                                dayCount: 7
                                dayTappable: true
                                query: ws.searchText
                                localeName: workspace.localeName
                                theme: AppThemes.current
                                borderColor: workspace.borderColor
                                secondaryColor: workspace.secondaryColor
                                onOpenEvent: occurrence => workspace.openEvent(occurrence)
                                onCreateEvent: start => workspace.createEvent(start)
                                onShowDay: day => ws.showDay(day)
                            }
                        }
                        Repeater {
                            model: ws.view === CalendarWorkspaceState.Day ? 1 : 0
                            CalendarTimeGridView {
                                objectName: "dayGrid"
                                width: viewHolder.width
                                height: viewHolder.height
                                firstDay: ws.gridFirstDay
                                dayCount: 1
                                query: ws.searchText
                                localeName: workspace.localeName
                                theme: AppThemes.current
                                borderColor: workspace.borderColor
                                secondaryColor: workspace.secondaryColor
                                onOpenEvent: occurrence => workspace.openEvent(occurrence)
                                onCreateEvent: start => workspace.createEvent(start)
                            }
                        }
                        Repeater {
                            model: ws.view === CalendarWorkspaceState.Agenda ? 1 : 0
                            CalendarAgendaView {
                                width: viewHolder.width
                                height: viewHolder.height
                                from: ws.focusedDate
                                to: ws.agendaTo
                                query: ws.searchText
                                localeName: workspace.localeName
                                theme: AppThemes.current
                                borderColor: workspace.borderColor
                                secondaryColor: workspace.secondaryColor
                                hoverColor: workspace.toolSurface
                                onOpenEvent: occurrence => workspace.openEvent(occurrence)
                                onCreateEvent: start => workspace.createEvent(start)
                            }
                        }
                    }
                }
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "calendarDrawer"
        width: 272
        height: workspace.height
        interactive: !workspace.inlineSidebar
        background: Rectangle { color: workspace.folderSurface }
        SidebarContent {
            anchors.fill: parent
        }
    }

    CalendarEventDialog {
        id: eventDialog
        localeName: workspace.localeName
    }

    CalendarDatePicker {
        id: jumpPicker
        objectName: "jumpPicker"
        localeName: workspace.localeName
        theme: AppThemes.current
        onPicked: date => {
            drawer.close()
            ws.focus(date)
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The mail workspace: the folder pane, the message list and the reading
// pane. Below 720 (or with less than 600 beside the folders) it shows one
// pane at a time and the folders live in a drawer; in a window narrower than
// 800 the narrow top bar replaces the toolbar. The folder strip and the list
// are resized by their dividers; the notice line shows at the foot.
Item {
    id: workspace

    property real windowWidth: width
    readonly property alias workspaceState: ws
    readonly property alias noticeLine: noticeLine
    // The drawer, the menus and the dialogs once made (null before).
    readonly property Drawer drawer: lazyDrawer.made as Drawer
    readonly property MailFolderNameDialog folderNameDialog: lazyFolderNameDialog.made as MailFolderNameDialog
    readonly property PaneMenu moreMenu: lazyMoreMenu.made as PaneMenu
    readonly property PaneMenu folderMenu: lazyFolderMenu.made as PaneMenu
    readonly property PaneMenu moveMenu: lazyMoveMenu.made as PaneMenu
    readonly property PaneMenu rowMenu: lazyRowMenu.made as PaneMenu
    readonly property ConfirmationDialog emptyTrashDialog: lazyEmptyTrashDialog.made as ConfirmationDialog
    readonly property ConfirmationDialog removeFolderDialog: lazyRemoveDialog.made as ConfirmationDialog
    readonly property MailConversationDetailsDialog conversationDetails:
        lazyDetailsDialog.made as MailConversationDetailsDialog
    readonly property MailContactCardDialog contactCard: lazyCardDialog.made as MailContactCardDialog
    readonly property MailCallPickerDialog callPicker: lazyPickerDialog.made as MailCallPickerDialog
    readonly property color borderColor: PaneStyle.border(AppThemes.current)
    readonly property color secondaryColor: PaneStyle.secondaryText(AppThemes.current)
    readonly property real folderFactor: ws.foldersInline ? 1 : 0
    readonly property paneText actionText: PaneStyle.text(AppThemes.current, 14)

    // The back button: true when the workspace used it.
    function handleBack() {
        return ws.back(workspace.drawer !== null && workspace.drawer.opened) !== MailWorkspaceState.NotHandled
    }
    function foldersPressed() {
        if (ws.narrow)
            lazyDrawer.get().open()
        else
            ws.toggleFolders()
    }
    function closeDrawer() {
        if (workspace.drawer !== null)
            workspace.drawer.close()
    }
    // Makes at once what is otherwise made when first wanted (for a caller
    // that sets those up before they open).
    function makeAll() {
        for (const lazy of [lazyDrawer, lazyMoreMenu, lazyFolderMenu, lazyMoveMenu, lazyRowMenu,
                            lazyFolderNameDialog, lazyEmptyTrashDialog, lazyRemoveDialog, lazyDetailsDialog,
                            lazyCardDialog, lazyPickerDialog])
            lazy.get()
    }
    function newFolder() {
        workspace.closeDrawer()
        const dialog = lazyFolderNameDialog.get()
        dialog.renaming = ""
        dialog.openFor(ws.takenFolderNames(""), "")
    }
    // The move menu for these row keys, with its top-left corner at a point
    // of the window.
    function openMoveMenu(keys, globalPoint) {
        const menu = lazyMoveMenu.get()
        menu.keys = keys
        menu.entries = ws.moveMenu()
        const at = workspace.mapFromGlobal(globalPoint.x, globalPoint.y)
        menu.popup(workspace, at.x, at.y)
    }
    // The move menu below a control.
    function openMoveMenuBelow(keys, control) {
        workspace.openMoveMenu(keys, control.mapToGlobal(0, control.height))
    }
    // A toolbar action; Move opens the move menu below its control.
    function runToolbarAction(item, control) {
        if (item.opensMenu)
            workspace.openMoveMenuBelow(ws.targetKeys(), control)
        else
            ws.runAction(item.action)
    }
    // A command of the list's selection bar on the selected rows.
    function selectionCommand(name, globalPoint) {
        const keys = messageListState.selection
        if (name === "move")
            workspace.openMoveMenu(keys, globalPoint)
        else if (name === "delete")
            ws.deleteKeys(keys)
        else if (name === "restore")
            ws.restoreKeys(keys)
        else if (name === "archive")
            ws.archiveKeys(keys)
        else if (name === "read" || name === "unread")
            ws.setReadKeys(keys, name === "read")
    }
    // A conversation row's menu; while rows are selected the row joins the
    // selection instead.
    function openRowMenu(key, globalPoint) {
        if (messageListState.selectionCount > 0) {
            messageListState.select(key)
            return
        }
        const entries = ws.rowMenu(key)
        if (entries.length === 0)
            return
        const menu = lazyRowMenu.get()
        menu.key = key
        menu.entries = entries
        menu.at = globalPoint
        const at = workspace.mapFromGlobal(globalPoint.x, globalPoint.y)
        menu.popup(workspace, at.x, at.y)
    }
    // The conversation details' avatars: the registered contact of an
    // address (with its shield), null for the user and an unknown one.
    function participantContactOf(address) {
        return openReader.avatarContact(address)
    }
    function rowChosen(key, value, globalPoint) {
        if (value === "read" || value === "unread")
            ws.setReadKeys([key], value === "read")
        else if (value === "reply" || value === "reply-all" || value === "forward")
            openReader.composeRow(key, value)
        else if (value === "restore")
            ws.restoreKeys([key])
        else if (value === "archive")
            ws.archiveKeys([key])
        else if (value === "move")
            workspace.openMoveMenu([key], globalPoint)
        else if (value === "delete")
            ws.deleteKeys([key])
        else if (value === "select")
            messageListState.select(key)
    }
    function openSettings() {
        if (EngineContext.router)
            EngineContext.router.go("/settings/mail")
    }

    objectName: "mailWorkspace"

    MailWorkspaceState {
        id: ws
        objectName: "mailWorkspaceState"
        width: workspace.width
        windowWidth: workspace.windowWidth
        theme: AppThemes.current
        active: workspace.visible
        listState: messageListState
        onCloseDrawer: workspace.closeDrawer()
        onEmptyTrashAsked: (count) => lazyEmptyTrashDialog.get().askFor(count)
    }

    // The list and the reader follow the workspace's folder and open
    // conversation; the list's opening, selecting and closing come back to
    // the workspace.
    MailMessageListState {
        id: messageListState
        objectName: "messageListState"
        highlight: !ws.singlePane
        onMarksChanged: ws.followList(messageListState.openKey, messageListState.selection,
                                      messageListState.readerShown)
        onPaneSessionRequested: (session) => ws.showSession(session)
        onPaneReleaseRequested: ws.releasePane()
        onNotice: (text) => ws.showNotice(text)
        onDeleteRequested: (key) => ws.deleteKeys([key])
    }
    // (Not called readerState: inside ReaderSlot that name is the pane's
    // own property, which would then be bound to itself.)
    MailReaderState {
        id: openReader
        objectName: "readerState"
        folder: messageListState.folder
        openKey: messageListState.openKey
        active: workspace.visible && !ws.paneSession && (!ws.singlePane || ws.readerShown)
        onShowReplyRequested: (key) => ws.showReply(key)
        onNotice: (text) => ws.showNotice(text)
        onCallPickerRequested: (mailId) => lazyPickerDialog.get().showFor(openReader, mailId)
    }
    Connections {
        target: ws
        function onChanged() {
            if (messageListState.folder !== ws.folderId) {
                // A new folder resets the list; the workspace's choice of
                // open conversation is given back to it afterwards.
                const key = ws.openKey
                messageListState.folder = ws.folderId
                messageListState.openKey = key
                return
            }
            if (messageListState.openKey !== ws.openKey)
                messageListState.openKey = ws.openKey
            if (messageListState.readerShown !== ws.readerShown)
                messageListState.readerShown = ws.readerShown
            // A command emptied the selection.
            if (ws.selectionCount === 0 && messageListState.selectionCount > 0)
                messageListState.clearSelection()
        }
    }
    Component.onCompleted: messageListState.folder = ws.folderId

    Connections {
        target: workspace.Window.window
        function onFrameSwapped() {
            workspace.framed = true
            if (ws.firstFrameShown())
                workspace.Window.window.update()
        }
    }

    component FoldersButton: MailWorkspaceButton {
        id: foldersButton
        objectName: "foldersButton"
        iconName: "menu"
        iconColor: !ws.narrow && ws.foldersVisible ? Theme.primary : Theme.onSurface
        tip: ws.narrow ? Tr.mailFolders : (ws.foldersVisible ? Tr.mailHideFolders : Tr.mailShowFolders)
        // In the wide layout it shows and hides the folder pane: a button
        // that is on while the pane shows. However it is toggled (the
        // pointer, the keyboard, a reader's action) it asks the workspace,
        // and goes on showing whether the pane shows.
        readonly property bool paneShown: !ws.narrow && ws.foldersVisible
        checkable: !ws.narrow
        checked: foldersButton.paneShown
        onClicked: if (ws.narrow) workspace.foldersPressed()
        onCheckedChanged: {
            if (!foldersButton.checkable || foldersButton.checked === foldersButton.paneShown)
                return
            foldersButton.checked = Qt.binding(() => foldersButton.paneShown)
            workspace.foldersPressed()
        }
    }

    component MoreButton: MailWorkspaceButton {
        id: more
        objectName: "moreButton"
        iconName: "more_vert"
        tip: Tr.mailMoreActions
        onClicked: {
            const menu = lazyMoreMenu.get()
            menu.button = more
            menu.popup(more, 0, more.height)
        }
    }

    // The reading pane with nothing open: the texts as wide as they need,
    // wrapping only when the pane is narrower, in the pane's fonts.
    component EmptyReading: Rectangle {
        id: emptyReading

        readonly property paneText titleText: PaneStyle.text(AppThemes.current, 17, workspace.secondaryColor,
                                                              undefined, 600)
        readonly property paneText messageText: PaneStyle.text(AppThemes.current, 13, workspace.secondaryColor)

        objectName: "emptyReading"
        color: PaneStyle.readingPaneSurface(AppThemes.current)
        Column {
            anchors.centerIn: parent
            // (A column's own implicit width follows its children's
            // widths, which follow it: the texts' natural widths decide.)
            width: Math.min(Math.max(emptyTitle.implicitWidth, emptyMessage.implicitWidth, 34),
                            Math.max(0, emptyReading.width - 60))
            spacing: 6
            MailIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "mail_read"
                size: 34
                color: workspace.secondaryColor
            }
            Item { width: 1; height: 8 }
            Text {
                id: emptyTitle

                objectName: "emptyReadingTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.mail
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: emptyReading.titleText.color
                font.family: emptyReading.titleText.style.renderFamily
                font.weight: emptyReading.titleText.style.renderWeight
                font.pixelSize: emptyReading.titleText.style.pixelSize
            }
            Text {
                id: emptyMessage

                objectName: "emptyReadingMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.mailSelectConversation
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: emptyReading.messageText.color
                font.family: emptyReading.messageText.style.renderFamily
                font.weight: emptyReading.messageText.style.renderWeight
                font.pixelSize: emptyReading.messageText.style.pixelSize
            }
        }
    }

    // The message list of the shown folder.
    component ListSlot: MailMessageList {
        objectName: "listSlot"
        listState: messageListState
        ownAddress: ws.ownAddress
        onCommand: (name, at) => workspace.selectionCommand(name, at)
        onMenuRequested: (key, position) => workspace.openRowMenu(key, position)
    }

    // The reader of the open conversation.
    component ReaderSlot: MailReadingPane {
        objectName: "readerSlot"
        readerState: openReader
        ownAddress: ws.ownAddress
        narrow: ws.singlePane
        narrowWindow: ws.topBar
        // A mail opened from its thread row is brought into view once.
        scrollTarget: messageListState.scrollTarget
        onScrollTargetConsumed: messageListState.scrollTarget = ""
        onBack: ws.readerShown = false
        onMarkUnread: ws.setReadKeys([openReader.rowKey], false)
        onConversationDetails: lazyDetailsDialog.get().showFor(openReader.participants())
        onContactCard: (address) => lazyCardDialog.get().showAddress(address)
        onCallRequested: (mailId) => openReader.call(mailId)
        onChatRequested: (address) => openReader.openChat(address)
    }

    // The composer of the pane's session.
    component ComposerSlot: Rectangle {
        objectName: "composerSlot"
        color: PaneStyle.readingPaneSurface(AppThemes.current)
        Repeater {
            model: ws.paneSession ? 1 : 0
            // Made from its address, so that the composer's views are read
            // when a mail is first written rather than with the workspace.
            Loader {
                anchors.fill: parent
                Component.onCompleted: setSource("qrc:/Mervanta/Mail/composer/qml/MailComposer.qml",
                                                 { session: ws.paneSession, layout: MailComposerState.Pane })
                onLoaded: item.session = Qt.binding(() => ws.paneSession)
            }
        }
    }

    PaneBackdrop {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: PaneStyle.paneSurface(AppThemes.current)
        }

        // The narrow top bar; its leading folders button is drawn beside it.
        Rectangle {
            id: topBarHolder
            visible: ws.topBar
            width: parent.width
            height: visible ? ws.topBarHeight : 0
            color: Theme.appBarBackground
            FoldersButton {
                x: 4
                y: 8
            }
        }
        // Made only while the window is narrow enough to show it: a wide
        // window never does.
        Repeater {
            model: ws.topBar ? 1 : 0
            TopBar {
                objectName: "mailTopBar"
                x: 48
                width: topBarHolder.width - 48
                height: topBarHolder.height
                title: Tr.mail
                showBack: false
                Row {
                    MailWorkspaceButton {
                        objectName: "topBarNewMail"
                        iconName: "edit"
                        tip: Tr.mailNew
                        onClicked: ws.compose()
                    }
                    MailWorkspaceButton {
                        objectName: "topBarEmptyTrash"
                        visible: ws.emptiable && !ws.readerShown
                        iconName: "delete_sweep"
                        tip: Tr.mailEmptyTrash
                        onClicked: ws.askEmptyTrash()
                    }
                    MailWorkspaceButton {
                        objectName: "topBarDelete"
                        visible: (ws.singlePane && !ws.readerShown ? ws.selectionCount : ws.targetCount) > 0
                                 && !ws.inOutbox
                        iconName: "delete"
                        tip: ws.deleteLabel
                        onClicked: ws.deleteKeys(ws.singlePane && !ws.readerShown ? messageListState.selection
                                                                                  : ws.targetKeys())
                    }
                    MailWorkspaceButton {
                        objectName: "topBarSettings"
                        iconName: "settings"
                        tip: Tr.settings
                        onClicked: workspace.openSettings()
                    }
                    MoreButton {}
                    Item { width: 4; height: 1 }
                }
            }
        }

        Column {
            id: body
            anchors.top: topBarHolder.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Rectangle {
                id: toolbar
                objectName: "mailToolbar"
                visible: !ws.topBar
                width: body.width
                height: visible ? 56 : 0
                color: "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: workspace.borderColor
                }
                FoldersButton {
                    id: toolbarFolders
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
                Flickable {
                    id: strip
                    objectName: "actionStrip"
                    anchors.left: toolbarFolders.right
                    anchors.leftMargin: 8
                    anchors.right: toolbarSettings.left
                    height: parent.height - 1
                    contentWidth: actions.implicitWidth
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    readonly property bool labelled: width >= ws.toolbarWidth

                    Row {
                        id: actions
                        height: strip.height
                        spacing: 8
                        Button {
                            objectName: "newMailButton"
                            anchors.verticalCenter: parent.verticalCenter
                            highlighted: true
                            text: Tr.mailNew
                            icon.source: Assets.tinted("qrc:/mail/workspace/icons/edit.svg", Theme.onPrimary)
                            onClicked: ws.compose()
                        }
                        Repeater {
                            model: ws.toolbarActions
                            delegate: Item {
                                id: action
                                // One action: {action, label, icon, enabled,
                                // opensMenu}.
                                required property var modelData
                                objectName: "toolbarAction_" + action.modelData.icon
                                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                width: strip.labelled ? labelled.implicitWidth : iconOnly.implicitWidth
                                height: 40
                                Button {
                                    id: labelled
                                    visible: strip.labelled
                                    flat: true
                                    enabled: action.modelData.enabled
                                    text: action.modelData.label
                                    icon.source: Assets.tinted("qrc:/mail/workspace/icons/" + action.modelData.icon
                                                               + ".svg", Theme.onSurface)
                                    font.family: workspace.actionText.style.renderFamily
                                    font.pixelSize: workspace.actionText.style.pixelSize
                                    onClicked: workspace.runToolbarAction(action.modelData, labelled)
                                }
                                MailWorkspaceButton {
                                    id: iconOnly
                                    visible: !strip.labelled
                                    enabled: action.modelData.enabled
                                    iconName: action.modelData.icon
                                    tip: action.modelData.label
                                    onClicked: workspace.runToolbarAction(action.modelData, iconOnly)
                                }
                            }
                        }
                    }
                }
                MailWorkspaceButton {
                    id: toolbarSettings
                    objectName: "settingsButton"
                    anchors.right: toolbarMore.left
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "settings"
                    tip: Tr.settings
                    onClicked: workspace.openSettings()
                }
                MoreButton {
                    id: toolbarMore
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Row {
                id: panes
                width: body.width
                height: body.height - toolbar.height

                // The folder strip: it slides in and out (its width factor
                // animates), aligned to its trailing edge and clipped.
                Item {
                    id: folderStrip
                    objectName: "folderStrip"
                    property real factor: workspace.folderFactor
                    // It slides when the folders are shown or hidden, not
                    // when the workspace is first given its width.
                    Behavior on factor {
                        enabled: workspace.framed
                        NumberAnimation { duration: 220; easing.type: Easing.InOutQuad }
                    }
                    width: factor * (ws.folderWidth + 10)
                    height: panes.height
                    clip: true
                    Repeater {
                        model: folderStrip.factor > 0 ? 1 : 0
                        Row {
                            anchors.right: parent.right
                            height: folderStrip.height
                            Rectangle {
                                width: ws.folderWidth
                                height: parent.height
                                color: PaneStyle.folderPaneSurface(AppThemes.current)
                                MailFolderPane {
                                    objectName: "inlineFolderPane"
                                    anchors.fill: parent
                                    workspaceState: ws
                                    compact: ws.folderCompact
                                    labels: ws.folderLabels
                                    onNewFolder: workspace.newFolder()
                                    onFolderMenu: (name, anchor, x, y) => lazyFolderMenu.get().openFor(name, anchor, x, y)
                                    onFavorite: (favorites, row) => lazyCardDialog.get().showFavorite(favorites, row)
                                }
                            }
                            PaneDivider {
                                objectName: "folderDivider"
                                height: parent.height
                                label: Tr.mailResizeFolders
                                position: ws.folderWidth
                                minimum: 64
                                maximum: ws.largestFolderWidth
                                color: PaneStyle.folderPaneSurface(AppThemes.current)
                                onDragStarted: ws.folderDragStart()
                                onDragged: (delta) => ws.folderDrag(delta)
                                onDragEnded: ws.folderDragEnd()
                                onReset: ws.folderReset()
                            }
                        }
                    }
                }

                Item {
                    id: content
                    objectName: "mailContent"
                    width: panes.width - folderStrip.width
                    height: panes.height
                    // Laid out once the workspace has been given its width:
                    // at width 0 (its page not yet sized) it would make the
                    // one-pane views only to replace them when the width
                    // arrives.
                    readonly property bool sized: workspace.width > 0

                    // One pane: the composer, the reader or the list.
                    Repeater {
                        model: content.sized && ws.singlePane && ws.paneSession ? 1 : 0
                        ComposerSlot { anchors.fill: parent }
                    }
                    Repeater {
                        model: content.sized && ws.singlePane && !ws.paneSession && ws.readerShown
                               && openReader.found ? 1 : 0
                        ReaderSlot {
                            anchors.fill: parent
                            tinted: ws.foldersInline
                        }
                    }
                    Repeater {
                        model: content.sized && ws.singlePane && !ws.paneSession
                               && !(ws.readerShown && openReader.found) ? 1 : 0
                        ListSlot {
                            anchors.fill: parent
                            tinted: ws.foldersInline
                        }
                    }

                    // Two panes: the list, its divider and the reading pane.
                    Repeater {
                        model: content.sized && !ws.singlePane ? 1 : 0
                        Row {
                            id: split
                            anchors.fill: parent
                            ListSlot {
                                width: ws.listWidth
                                height: split.height
                            }
                            PaneDivider {
                                objectName: "listDivider"
                                height: split.height
                                label: Tr.mailResizeMessageList
                                position: ws.listWidth
                                minimum: ws.listSmallest
                                maximum: ws.listLargest
                                color: PaneStyle.listPaneSurface(AppThemes.current)
                                onDragStarted: ws.listDragStart()
                                onDragged: (delta) => ws.listDrag(delta)
                                onDragEnded: ws.listDragEnd()
                                onReset: ws.listReset()
                            }
                            Item {
                                width: split.width - ws.listWidth - 10
                                height: split.height
                                Repeater {
                                    model: ws.paneSession ? 1 : 0
                                    ComposerSlot { anchors.fill: parent }
                                }
                                Repeater {
                                    model: !ws.paneSession && openReader.found ? 1 : 0
                                    ReaderSlot { anchors.fill: parent }
                                }
                                Repeater {
                                    model: !ws.paneSession && !openReader.found ? 1 : 0
                                    EmptyReading { anchors.fill: parent }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The drawer, the menus and the dialogs are each made the first time
    // they are wanted (most visits open none of them), then kept while the
    // workspace lives.
    component Lazy: QtObject {
        id: lazy
        default property Component make
        property QtObject made: null
        // The object, made now if it was not yet.
        function get() {
            if (lazy.made === null)
                lazy.made = lazy.make.createObject(workspace)
            return lazy.made
        }
    }

    // While the folders are not inline the drawer also opens with a swipe
    // from the window's edge: from the first frame on (when the layout is
    // known) it is made as soon as they are not.
    property bool framed: false
    readonly property bool drawerSwipes: workspace.framed && !ws.foldersInline
    onDrawerSwipesChanged: if (workspace.drawerSwipes) lazyDrawer.get()

    Lazy {
        id: lazyDrawer
        Drawer {
            id: drawer
            objectName: "folderDrawer"
            width: 300
            height: workspace.height
            interactive: !ws.foldersInline
            MailFolderPane {
                anchors.fill: parent
                workspaceState: ws
                inDrawer: true
                onNewMail: {
                    drawer.close()
                    ws.compose()
                }
                onNewFolder: workspace.newFolder()
                onFolderMenu: (name, anchor, x, y) => lazyFolderMenu.get().openFor(name, anchor, x, y)
                // The drawer gives way to the card (and to where it leads).
                onFavorite: (favorites, row) => {
                    drawer.close()
                    lazyCardDialog.get().showFavorite(favorites, row)
                }
            }
        }
    }

    Lazy {
        id: lazyMoreMenu
        PaneMenu {
            id: moreMenu
            objectName: "moreMenu"
            // The more button that opened the menu.
            property Item button: null
            Repeater {
                model: ws.moreMenu
                delegate: PaneMenuItem {
                    id: entry
                    // One entry: {value, label, enabled, divider}.
                    required property var modelData
                    objectName: entry.modelData.divider ? "moreMenuDivider" : "moreMenu_" + entry.modelData.value
                    height: entry.modelData.divider ? 9 : 48
                    enabled: !entry.modelData.divider && entry.modelData.enabled
                    text: entry.modelData.divider ? "" : entry.modelData.label
                    onTriggered: {
                        // Selecting acts on the list's items as it shows them.
                        if (entry.modelData.value === "select")
                            messageListState.selectAll()
                        else if (entry.modelData.value === "clear")
                            messageListState.clearSelection()
                        else if (entry.modelData.value === "move")
                            workspace.openMoveMenuBelow(ws.targetKeys(), moreMenu.button)
                        else if (["reply", "reply-all", "forward"].includes(entry.modelData.value))
                            openReader.composeRow(ws.targetKeys()[0], entry.modelData.value)
                        else
                            ws.menuChosen(entry.modelData.value)
                    }
                    contentItem: Item {
                        implicitWidth: 180
                        Rectangle {
                            visible: entry.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: workspace.borderColor
                        }
                        Text {
                            visible: !entry.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.text
                            textFormat: Text.PlainText
                            color: entry.enabled ? Theme.onSurface : workspace.secondaryColor
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }

    Lazy {
        id: lazyFolderMenu
        PaneMenu {
            id: folderMenu
            objectName: "folderMenu"
            property string folderName: ""
            function openFor(name, anchor, x, y) {
                folderMenu.folderName = name
                folderMenu.popup(anchor, x, y)
            }
            PaneMenuItem {
                objectName: "renameFolderItem"
                height: 48
                text: Tr.mailRenameFolder
                icon.source: Assets.tinted("qrc:/mail/workspace/icons/rename.svg", Theme.onSurface)
                onTriggered: {
                    workspace.closeDrawer()
                    const dialog = lazyFolderNameDialog.get()
                    dialog.renaming = folderMenu.folderName
                    dialog.openFor(ws.takenFolderNames(folderMenu.folderName), folderMenu.folderName)
                }
            }
            PaneMenuItem {
                objectName: "removeFolderItem"
                height: 48
                text: Tr.mailRemoveFolder
                icon.source: Assets.tinted("qrc:/mail/workspace/icons/folder_delete.svg", Theme.onSurface)
                onTriggered: {
                    workspace.closeDrawer()
                    lazyRemoveDialog.get().askFor(folderMenu.folderName)
                }
            }
        }
    }

    // The move menu: the folders the rows may go to, then "New folder".
    Lazy {
        id: lazyMoveMenu
        PaneMenu {
            id: moveMenu
            objectName: "moveMenu"
            // The row keys to move.
            property list<string> keys: []
            // The menu's entries (QVariantMap rows from the workspace).
            property var entries: []
            Repeater {
                model: moveMenu.entries
                delegate: PaneMenuItem {
                    id: target
                    // One entry: {value, label, icon, divider}.
                    required property var modelData
                    objectName: target.modelData.divider ? "moveMenuDivider" : "moveMenu_" + target.modelData.value
                    height: target.modelData.divider ? 9 : 48
                    enabled: !target.modelData.divider
                    text: target.modelData.divider ? "" : target.modelData.label
                    onTriggered: {
                        if (target.modelData.value === "new-folder") {
                            const dialog = lazyFolderNameDialog.get()
                            dialog.renaming = ""
                            dialog.moving = moveMenu.keys
                            dialog.openFor(ws.takenFolderNames(""), "")
                        } else {
                            ws.moveKeys(moveMenu.keys, target.modelData.value)
                        }
                    }
                    contentItem: Item {
                        implicitWidth: 200
                        Rectangle {
                            visible: target.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: workspace.borderColor
                        }
                        Row {
                            visible: !target.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: 12
                            readonly property color tint: target.modelData.value === "new-folder" ? Theme.primary
                                                                                                 : Theme.onSurface
                            MailIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: target.modelData.divider ? "folder" : target.modelData.icon
                                color: parent.tint
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 36
                                text: target.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: parent.tint
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
        }
    }

    // A conversation row's menu.
    Lazy {
        id: lazyRowMenu
        PaneMenu {
            id: rowMenu
            objectName: "rowMenu"
            property string key: ""
            // The menu's entries (QVariantMap rows from the workspace).
            property var entries: []
            // Where the menu was asked for, in the window.
            property point at
            Repeater {
                model: rowMenu.entries
                delegate: PaneMenuItem {
                    id: rowEntry
                    // One entry: {value, label, divider}.
                    required property var modelData
                    objectName: rowEntry.modelData.divider ? "rowMenuDivider" : "rowMenu_" + rowEntry.modelData.value
                    height: rowEntry.modelData.divider ? 9 : 48
                    enabled: !rowEntry.modelData.divider
                    text: rowEntry.modelData.divider ? "" : rowEntry.modelData.label
                    onTriggered: workspace.rowChosen(rowMenu.key, rowEntry.modelData.value, rowMenu.at)
                    contentItem: Item {
                        implicitWidth: 180
                        Rectangle {
                            visible: rowEntry.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: workspace.borderColor
                        }
                        Text {
                            visible: !rowEntry.modelData.divider
                            anchors.verticalCenter: parent.verticalCenter
                            text: rowEntry.text
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }

    Lazy {
        id: lazyFolderNameDialog
        MailFolderNameDialog {
            id: folderNameDialog
            // The folder being renamed; empty while creating one.
            property string renaming: ""
            // Rows to move into the new folder (from the move menu).
            property list<string> moving: []
            onNamed: (name) => {
                if (folderNameDialog.renaming !== "")
                    ws.renameFolderNamed(folderNameDialog.renaming, name)
                else if (folderNameDialog.moving.length > 0)
                    ws.moveToNewFolder(folderNameDialog.moving, name)
                else
                    ws.createAndOpenFolder(name)
                folderNameDialog.moving = []
            }
        }
    }

    Lazy {
        id: lazyEmptyTrashDialog
        ConfirmationDialog {
            id: emptyTrashDialog
            objectName: "emptyTrashDialog"
            function askFor(count) {
                emptyTrashDialog.message = Tr.mailDeletePermanentlyDescription(count)
                emptyTrashDialog.ask().then(result => {
                    if (result === true)
                        ws.confirmEmptyTrash()
                })
            }
            title: Tr.mailDeletePermanentlyTitle
            cancelLabel: Tr.cancel
            confirmLabel: Tr.mailEmptyTrash
            confirmColor: Theme.error
        }
    }

    Lazy {
        id: lazyRemoveDialog
        ConfirmationDialog {
            id: removeDialog
            objectName: "removeFolderDialog"
            property string folderName: ""
            function askFor(name) {
                removeDialog.folderName = name
                removeDialog.ask().then(result => {
                    if (result === true)
                        ws.removeFolderNamed(name)
                })
            }
            title: Tr.mailRemoveFolderTitle(removeDialog.folderName)
            message: Tr.mailRemoveFolderDescription
            cancelLabel: Tr.cancel
            confirmLabel: Tr.mailRemoveFolder
            confirmColor: Theme.error
        }
    }

    Lazy {
        id: lazyDetailsDialog
        MailConversationDetailsDialog {
            id: detailsDialog
            ownAddress: ws.ownAddress
            contactFor: workspace.participantContactOf
        }
    }

    Lazy {
        id: lazyCardDialog
        MailContactCardDialog {
            id: cardDialog
            ownAddress: ws.ownAddress
            onComposeRequested: (address) => ws.composeTo(address)
        }
    }

    Lazy {
        id: lazyPickerDialog
        MailCallPickerDialog {
            id: pickerDialog
        }
    }

    MailNoticeLine {
        id: noticeLine
        workspaceState: ws
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The auto-correct page: the user's replacements, searchable, as a table in
// a bordered box from a width of 600 and as a list below it; each entry can
// be edited or deleted (at once), new ones added, and all of them deleted
// after a confirmation.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    // The page's state and dialogs, for tests.
    readonly property AutoCorrectState correctState: correct
    readonly property alias entryDialog: entryDialog
    readonly property alias clearAllDialog: clearAllDialog
    readonly property bool wide: content.width >= 600
    readonly property textStyle cellStyle: Theme.h5Regular

    function openAdd() {
        correct.addDialogOpened()
        entryDialog.ask(null).then(result => {
            if (result)
                correct.add(result.original, result.replacement)
        })
    }

    function openEdit(entry) {
        correct.editDialogOpened()
        entryDialog.ask(entry).then(result => {
            if (result)
                correct.edit(entry.key, result.original, result.replacement)
        })
    }

    function askClearAll() {
        clearAllDialog.ask().then(result => {
            if (result === true)
                correct.clearAll()
        })
    }

    objectName: "autoCorrect"
    title: Tr.autoCorrect
    showBack: true
    actions: [
        TopBarAction {
            label: Tr.autoCorrectAdd
            icon: "add"
            onTriggered: page.openAdd()
        },
        TopBarAction {
            label: Tr.autoCorrectClearAll
            icon: "cleaning"
            shown: !correct.tableEmpty
            onTriggered: page.askClearAll()
        }
    ]

    AutoCorrectState {
        id: correct
    }

    AutoCorrectDialog {
        id: entryDialog
    }

    ConfirmationDialog {
        id: clearAllDialog

        objectName: "autoCorrectClearAllDialog"
        title: Tr.autoCorrectClearAllTitle
        message: Tr.autoCorrectClearAllDescription
        cancelLabel: Tr.cancel
        confirmLabel: Tr.autoCorrectClearAllConfirm
        confirmColor: Theme.error
    }

    // An icon button of an entry, its text as the tooltip.
    component ActionButton: AbstractButton {
        id: button

        property string iconName: ""

        width: 44
        height: 44
        hoverEnabled: true
        ToolTip.text: text
        ToolTip.visible: hovered
        ToolTip.delay: 500
        contentItem: Item {
            WidgetIcon {
                anchors.centerIn: parent
                name: button.iconName
                size: 20
                color: Theme.onSurface
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // The edit and delete buttons of one entry.
    component EntryActions: Row {
        id: entryActions

        // The entry: {key, replacement}.
        required property var entry

        spacing: 0

        ActionButton {
            objectName: "autoCorrectEdit_" + entryActions.entry.key
            text: Tr.autoCorrectEditButton
            iconName: "edit"
            onClicked: page.openEdit(entryActions.entry)
        }
        ActionButton {
            objectName: "autoCorrectDelete_" + entryActions.entry.key
            text: Tr.autoCorrectDelete
            iconName: "delete"
            onClicked: correct.remove(entryActions.entry.key)
        }
    }

    component Cell: Label {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.family: page.cellStyle ? page.cellStyle.renderFamily : font.family
        font.pixelSize: page.cellStyle ? page.cellStyle.pixelSize : 16
    }

    component Divider: Rectangle {
        color: Theme.divider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DashboardSearchBar {
            Layout.fillWidth: true
            hint: Tr.autoCorrectSearch
            onTextEdited: (text) => correct.query = text
        }

        Item {
            id: content

            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "autoCorrectEmptyText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: correct.entries.length === 0
                text: correct.tableEmpty ? Tr.autoCorrectEmpty : Tr.autoCorrectNoResults
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.hint
                font.pixelSize: 16
            }

            // From a width of 600: a table with a header row.
            Rectangle {
                objectName: "autoCorrectTable"
                visible: page.wide && correct.entries.length > 0
                x: 16
                y: 8
                width: parent.width - 32
                height: Math.min(parent.height - 16, table.contentHeight + 2)
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: Theme.divider

                ListView {
                    id: table

                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: page.wide ? correct.entries : []
                    boundsBehavior: Flickable.StopAtBounds

                    delegate: Column {
                        id: tableRow

                        // An entry: {key, replacement}.
                        required property var modelData
                        required property int index

                        objectName: "autoCorrectRow_" + modelData.key
                        width: table.width

                        // The header row, over the first row (a ListView's
                        // header is a component that Qt 6.4 cannot make in a
                        // file whose components are bound).
                        Repeater {
                            model: tableRow.index === 0 ? 1 : 0

                            Column {
                                width: tableRow.width

                                RowLayout {
                                    width: parent.width
                                    height: 40
                                    spacing: 0

                                    Cell {
                                        text: Tr.autoCorrectOriginal
                                        font.weight: Font.DemiBold
                                    }
                                    Divider { Layout.preferredWidth: 1; Layout.fillHeight: true }
                                    Cell {
                                        text: Tr.autoCorrectReplacement
                                        font.weight: Font.DemiBold
                                    }
                                    Divider { Layout.preferredWidth: 1; Layout.fillHeight: true }
                                    Item { Layout.preferredWidth: 96 }
                                }
                                Divider { width: parent.width; height: 1 }
                            }
                        }
                        RowLayout {
                            width: parent.width
                            height: 48
                            spacing: 0

                            Cell { text: tableRow.modelData.key }
                            Divider { Layout.preferredWidth: 1; Layout.fillHeight: true }
                            Cell { text: tableRow.modelData.replacement }
                            Divider { Layout.preferredWidth: 1; Layout.fillHeight: true }
                            Item {
                                Layout.preferredWidth: 96
                                Layout.fillHeight: true

                                EntryActions {
                                    anchors.centerIn: parent
                                    entry: tableRow.modelData
                                }
                            }
                        }
                        Divider {
                            visible: tableRow.index < table.count - 1
                            width: parent.width
                            height: 1
                        }
                    }
                }
            }

            // Narrower: a list, the replacement under its key.
            ListView {
                id: list

                objectName: "autoCorrectList"
                anchors.fill: parent
                visible: !page.wide && correct.entries.length > 0
                clip: true
                model: page.wide ? [] : correct.entries
                boundsBehavior: Flickable.StopAtBounds

                delegate: Column {
                    id: listRow

                    // An entry: {key, replacement}.
                    required property var modelData
                    required property int index

                    objectName: "autoCorrectRow_" + modelData.key
                    width: list.width

                    RowLayout {
                        width: parent.width
                        spacing: 0

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            spacing: 2

                            Cell { text: listRow.modelData.key }
                            RowLayout {
                                Layout.leftMargin: 16
                                spacing: 6

                                WidgetIcon {
                                    name: "arrow_forward"
                                    size: 16
                                    color: Theme.hint
                                }
                                Cell {
                                    Layout.leftMargin: 0
                                    text: listRow.modelData.replacement
                                    color: Theme.hint
                                }
                            }
                        }
                        EntryActions {
                            Layout.rightMargin: 8
                            entry: listRow.modelData
                        }
                    }
                    Divider {
                        visible: listRow.index < list.count - 1
                        width: parent.width
                        height: 1
                    }
                }
            }
        }
    }
}

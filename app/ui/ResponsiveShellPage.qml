import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// The shell around the five branches. Each branch keeps its own page stack
// and is built when first shown. This is the plain form: a column of the
// five destinations beside the current branch.
Item {
    id: shell

    required property RoutePage route
    readonly property AppRouter router: EngineContext.router
    readonly property var l10n: EngineContext.l10n.localizations
    property var visited: [shell.router.currentBranch]

    Connections {
        target: shell.router
        function onCurrentBranchChanged() {
            if (shell.visited.indexOf(shell.router.currentBranch) < 0)
                shell.visited = shell.visited.concat([shell.router.currentBranch])
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillHeight: true
            Layout.preferredWidth: 120
            padding: 8

            Column {
                width: parent.width
                spacing: 4

                Repeater {
                    model: [shell.l10n.conversations, shell.l10n.contacts, shell.l10n.settings, shell.l10n.mail,
                            shell.l10n.calendar]

                    ItemDelegate {
                        required property string modelData
                        required property int index
                        width: parent.width
                        text: modelData
                        highlighted: shell.router.currentBranch === index
                        onClicked: shell.router.goBranch(index)
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.router.currentBranch

            Repeater {
                model: 5

                Loader {
                    required property int index
                    active: shell.visited.indexOf(index) >= 0
                    sourceComponent: RouteStack {
                        navigator: shell.router.branchNavigator(index)
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Shell
import "../../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: shellComponent
        ResponsiveShellPage {
            route: null
        }
    }

    Component {
        id: publishedBarComponent
        DashboardSelectionBar {
            objectName: "publishedBar"
        }
    }

    QtObject {
        id: listPage
    }

    BoundSelectionBar {
        id: boundBars
    }

    TestCase {
        name: "Shell"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            EngineContext.router.go("/conversations")
        }

        function cleanup() {
            widgetsHost.setDark(false)
            widgetsHost.setUnreadTotal(0)
            root.width = 1000
        }

        function test_shellLoads_data() {
            return [
                { tag: "wide light", width: 800, dark: false },
                { tag: "wide dark", width: 1200, dark: true },
                { tag: "narrow light", width: 799, dark: false },
                { tag: "narrow dark", width: 400, dark: true },
            ]
        }

        function test_shellLoads(data) {
            widgetsHost.setDark(data.dark)
            root.width = data.width
            const shell = createTemporaryObject(shellComponent, root, { width: root.width, height: root.height })
            verify(shell !== null)
            const wide = data.width >= 800
            compare(shell.shellState.wide, wide)
            const navigationShell = findChild(shell, "navigationShell")
            compare(navigationShell.parent.objectName, wide ? "mainPane" : "narrowBody")
            compare(findChild(shell, "wideLayout").visible, wide)
            compare(findChild(shell, "narrowLayout").visible, !wide)
            // The conversations root: the shell's top bar, 56 pixels high.
            const layout = findChild(shell, wide ? "sidePanel" : "narrowLayout")
            const slot = findChild(layout, "topBarSlot")
            verify(slot.visible)
            compare(slot.height, 56)
            compare(findChild(slot, "topBarTitle").text, EngineContext.l10n.localizations.conversations)
            if (wide) {
                const placeholder = findChild(shell, "mainPanePlaceholder")
                verify(placeholder.item !== null)
                compare(findChild(placeholder.item, "nothingHint").text,
                        EngineContext.l10n.localizations.selectStartConversation)
            }
            waitForRendering(shell)
        }

        function test_resizingMovesTheNavigationShell() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const navigationShell = findChild(shell, "navigationShell")
            compare(navigationShell.parent.objectName, "mainPane")
            shell.width = 799
            compare(navigationShell.parent.objectName, "narrowBody")
            shell.width = 800
            compare(navigationShell.parent.objectName, "mainPane")
        }

        function test_unreadBadge() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const bar = findChild(findChild(shell, "sidePanel"), "shellNavigationBar")
            const badge = findChild(bar, "unreadBadge")
            compare(badge.visible, false)
            widgetsHost.setUnreadTotal(100)
            verify(badge.visible)
            compare(findChild(badge, "unreadBadgeText").text, "99+")
        }

        // A dashboard's selection covers the navigation bar and hides the
        // add button; its cancel button ends it.
        function test_selectionCoversTheNavigationBar() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const panel = findChild(shell, "sidePanel")
            mouseClick(findChild(findChild(panel, "shellNavigationBar"), "navItem_1"))
            verify(findChild(panel, "shellAddButton").visible)
            let cancels = 0
            DashboardSelection.show(listPage, publishedBarComponent, () => {
                cancels += 1
                DashboardSelection.hide(listPage)
            })
            const view = findChild(panel, "selectionSlotView")
            tryVerify(() => view.item !== null)
            const navigationBar = findChild(panel, "shellNavigationBar")
            compare(view.width, navigationBar.width)
            compare(view.height, navigationBar.height)
            compare(findChild(panel, "shellAddButton").visible, false)
            mouseClick(findChild(view.item, "selectionButton_" + EngineContext.l10n.localizations.cancel))
            compare(cancels, 1)
            tryVerify(() => view.item === null)
            verify(findChild(panel, "shellAddButton").visible)
        }

        // A bar that a bound component makes (as the dashboards' are) shows
        // over the navigation bar and fills it.
        function test_boundSelectionBarShows() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const panel = findChild(shell, "sidePanel")
            DashboardSelection.show(listPage, boundBars.bar, () => DashboardSelection.hide(listPage))
            const view = findChild(panel, "selectionSlotView")
            tryVerify(() => view.item !== null)
            compare(view.item.objectName, "boundSelectionBar")
            compare(view.item.width, view.width)
            compare(view.item.height, view.height)
            DashboardSelection.hide(listPage)
            tryVerify(() => view.item === null)
        }

        // A branch keeps its page stack, the same items, while other
        // branches are shown, also after a second switch.
        function test_branchesKeepTheirPagesAcrossSwitches() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const stacks = findChild(shell, "navigationShell")
            const stackOf = branch => {
                for (let i = 0; i < stacks.children.length; ++i) {
                    const loader = stacks.children[i]
                    if (loader.index === branch)
                        return loader.item
                }
                return null
            }
            const conversations = stackOf(0)
            verify(conversations !== null)
            EngineContext.router.goBranch(1)
            const contacts = stackOf(1)
            verify(contacts !== null)
            EngineContext.router.goBranch(0)
            compare(stackOf(1), contacts)
            compare(stackOf(0), conversations)
            EngineContext.router.goBranch(1)
            compare(stackOf(0), conversations)
            compare(stackOf(1), contacts)
        }

        function test_contactsTabInTheWideLayout() {
            const shell = createTemporaryObject(shellComponent, root, { width: 1000, height: 700 })
            const bar = findChild(findChild(shell, "sidePanel"), "shellNavigationBar")
            mouseClick(findChild(bar, "navItem_1"))
            compare(shell.shellState.wideSidebarIndex, 1)
            compare(findChild(findChild(shell, "sidePanel"), "topBarTitle").text,
                    EngineContext.l10n.localizations.contacts)
            const placeholder = findChild(shell, "mainPanePlaceholder")
            compare(findChild(placeholder.item, "nothingHint").text,
                    EngineContext.l10n.localizations.selectContactOrGroup)
            verify(findChild(findChild(shell, "sidePanel"), "shellAddButton").visible)
        }
    }
}

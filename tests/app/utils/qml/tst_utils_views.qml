import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Mail
import Mervanta.Permissions
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: scopeComponent
        PermissionAttentionScope {
            width: 200
            height: 100
            PermissionAttentionIndicator {
                objectName: "indicator"
                SvgIcon {
                    name: "home_navbar_settings"
                    iconHeight: 24
                }
            }
        }
    }

    Component {
        id: iconComponent
        SvgIcon {}
    }

    Component {
        id: mailEmptyComponent
        PaneEmptyState {
            width: 300
            height: 200
            title: "No mail"
            message: "Nothing here yet"
            icon: "logo"
        }
    }

    Component {
        id: mailAvatarComponent
        MailAvatar {
            size: 40
            ownAddress: "me@mervanta.example"
            contactFor: (address) => address === "bob@mervanta.example"
                        ? { uid: "", display: "Bob", sendMessageAllowed: true, fingerprint: "" } : null
        }
    }

    Component {
        id: mailBackdropComponent
        PaneBackdrop {
            width: 200
            height: 100
            Rectangle { objectName: "paneContent"; anchors.fill: parent; color: "transparent" }
        }
    }

    Component {
        id: paneMenuComponent
        Item {
            readonly property alias menu: menu
            readonly property alias entry: entry
            width: 300
            height: 200
            PaneMenu {
                id: menu
                PaneMenuItem {
                    id: entry
                    text: "Rename"
                }
                PaneMenuItem {
                    text: "Remove"
                }
            }
        }
    }

    TestCase {
        name: "UtilsViews"
        when: windowShown

        function themeOf(dark) {
            return dark ? AppThemes.darkTheme : AppThemes.lightTheme
        }

        // Any warning fails the test that printed it (the test framework
        // takes the message handler over from the runner's).
        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function cleanup() {
            utilsHost.setDark(false)
        }

        function test_iconsFitTheirBox() {
            const icon = createTemporaryObject(iconComponent, root, {name: "export", iconHeight: 30})
            compare(icon.width, 20)
            compare(icon.height, 30)
            tryCompare(icon.children[0], "status", Image.Ready)
            const tinted = createTemporaryObject(iconComponent, root, {name: "chat", iconHeight: 24, color: "red"})
            tryCompare(tinted.children[0], "status", Image.Ready)
            compare(String(tinted.children[0].source).split("/")[3], "ffff0000")
            compare(tinted.children[0].paintedHeight, 20)
            const unknown = createTemporaryObject(iconComponent, root, {name: "no_such_icon", iconHeight: 24})
            compare(unknown.children[0].status, Image.Null)
        }

        // Switching tabs or coming back leaves the settings icon unmarked.
        function test_settingsIconStaysUnmarked() {
            const scope = createTemporaryObject(scopeComponent, root)
            const indicator = findChild(scope, "indicator")
            verify(indicator.scope === scope)
            const router = EngineContext.router
            router.go("/contacts")
            router.go("/settings")
            compare(indicator.marked, false)
            compare(scope.status.needsAttention, false)
            verify(indicator.width > 0)
        }

        // Views reach the pane colours and texts with the current theme.
        function test_mailStyleFromViews() {
            const dark = AppThemes.darkTheme
            compare(PaneStyle.isDark(dark), true)
            compare(PaneStyle.listPaneSurface(dark).a, 64 / 255)
            const text = PaneStyle.text(AppThemes.lightTheme, 13, undefined, undefined, 600)
            compare(text.style.pixelSize, 13)
            compare(text.style.fontWeight, 600)
            compare(text.color, AppThemes.lightTheme.onSurface)
            compare(PaneStyle.menuTheme(AppThemes.lightTheme).outline, undefined)
            compare(PaneStyle.menuTheme(dark).radius, 8)
        }

        // The empty state, the participant avatars and the backdrop in both
        // themes.
        function test_mailViews_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_mailViews(data) {
            utilsHost.setDark(data.dark)
            const empty = createTemporaryObject(mailEmptyComponent, root)
            compare(findChild(empty, "emptyTitle").font.pixelSize, 17)
            compare(findChild(empty, "emptyMessage").color, PaneStyle.secondaryText(themeOf(data.dark)))

            // The user's own address never looks up a contact; a contact's
            // address shows the contact's avatar; others the raw one.
            const own = createTemporaryObject(mailAvatarComponent, root,
                                              { person: { address: "me@mervanta.example", displayName: "Me" } })
            verify(findChild(own, "mailRawAvatar") !== null)
            const bob = createTemporaryObject(mailAvatarComponent, root,
                                              { person: { address: "bob@mervanta.example", displayName: "B" } })
            verify(findChild(bob, "mailContactAvatar") !== null)
            const stranger = createTemporaryObject(mailAvatarComponent, root,
                                                   { person: { address: "x@mervanta.example", displayName: "X" } })
            verify(findChild(stranger, "mailRawAvatar") !== null)
            compare(stranger.width, 40)

            const backdrop = createTemporaryObject(mailBackdropComponent, root)
            verify(findChild(backdrop, "paneContent") !== null)
            utilsHost.setDark(false)
        }

        // The panes' menus: black with a border-coloured outline in the dark
        // theme, the surface without one in the light theme, corners of 8;
        // entries with on-surface icons, tinted (not rippled) under the
        // pointer.
        function test_paneMenu_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_paneMenu(data) {
            utilsHost.setDark(data.dark)
            const theme = themeOf(data.dark)
            const holder = createTemporaryObject(paneMenuComponent, root)
            holder.menu.popup(holder, 10, 10)
            tryCompare(holder.menu, "opened", true)
            const background = holder.menu.background
            compare(background.objectName, "paneMenuBackground")
            verify(Qt.colorEqual(background.color, data.dark ? "black" : theme.surface))
            compare(background.radius, 8)
            compare(background.border.width, data.dark ? 1 : 0)
            if (data.dark)
                verify(Qt.colorEqual(background.border.color, PaneStyle.border(theme)))
            verify(Qt.colorEqual(holder.entry.icon.color, theme.onSurface))
            compare(holder.entry.background.objectName, "paneMenuItemBackground")
            compare(holder.entry.background.color.a, 0)
            holder.menu.currentIndex = 0
            tryCompare(holder.entry, "highlighted", true)
            verify(holder.entry.background.color.a > 0)
            holder.menu.close()
            tryCompare(holder.menu, "visible", false)
            utilsHost.setDark(false)
        }
    }
}

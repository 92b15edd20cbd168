import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Attachments
import Mervanta.Mail
import Mervanta.Permissions

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: overlayComponent
        Item {
            width: 400
            height: 300
            DropFilesOverlay {}
        }
    }

    Component {
        id: sheetHostComponent
        ExportSheetHost {}
    }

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
        id: promptsHostComponent
        ExportPromptsHost {}
    }

    Component {
        id: iconComponent
        SvgIcon {}
    }

    Component {
        id: mailEmptyComponent
        MailEmptyState {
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
        MailBackdrop {
            width: 200
            height: 100
            Rectangle { objectName: "paneContent"; anchors.fill: parent; color: "transparent" }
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
            failOnWarning(/.*/)
        }

        function cleanup() {
            utilsHost.setDark(false)
        }

        // The same text in both themes, each in its own colours, inside a
        // 10-pixel margin.
        function test_dropOverlayInBothThemes() {
            for (const dark of [false, true]) {
                utilsHost.setDark(dark)
                const holder = createTemporaryObject(overlayComponent, root)
                const overlay = holder.children[0]
                const box = overlay.children[0]
                compare(box.x, 10)
                compare(box.y, 10)
                compare(box.width, 380)
                compare(box.radius, 12)
                compare(box.border.width, 2)
                compare(box.color, themeOf(dark).secondary)
                compare(box.border.color, themeOf(dark).primary)
                const label = findChild(holder, "dropFilesText")
                compare(label.text, "Drop files here")
                compare(label.color, themeOf(dark).onPrimary)
                compare(label.padding, 20)
                verify(!overlay.enabled)
            }
        }

        function test_iconsFitTheirBox() {
            const icon = createTemporaryObject(iconComponent, root, {name: "export", iconHeight: 30})
            compare(icon.width, 20)
            compare(icon.height, 30)
            tryCompare(icon.children[0], "status", Image.Ready)
            const tinted = createTemporaryObject(iconComponent, root, {name: "chat", iconHeight: 24, color: "red"})
            tryCompare(tinted.children[0], "status", Image.Ready)
            verify(!tinted.children[0].visible)
            verify(tinted.children[1].visible)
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

        function sheetStates(host) {
            const states = []
            for (let i = 0; i < host.sheets.count; ++i)
                states.push(host.sheets.objectAt(i).sheetState)
            return states
        }

        function sheetText(sheet) {
            return findChild(sheet.contentItem, "exportSheetText").text
        }

        // Exporting, then success: the success sheet replaces the progress
        // sheet; a new progress sheet opens above a success sheet that is
        // still shown, and its outcome replaces only it.
        function test_exportSheets() {
            const host = createTemporaryObject(sheetHostComponent, root)
            verify(ExportSheets.attached)
            utilsHost.showExportSheet("exporting", "", "")
            compare(sheetStates(host), ["exporting"])
            tryVerify(() => host.sheets.objectAt(0).opened)
            compare(sheetText(host.sheets.objectAt(0)), "Export in progress")
            utilsHost.showExportSheet("success", "/tmp/a.txt", "/tmp")
            compare(sheetStates(host), ["success"])
            const success = host.sheets.objectAt(0)
            verify(sheetText(success).indexOf("File exported successfully!<br><br><a") === 0)
            verify(sheetText(success).indexOf(">Open Folder</a>") > 0)
            findChild(success.contentItem, "exportSheetText").linkActivated("folder")
            compare(utilsHost.openedFolders(), ["/tmp"])
            compare(utilsHost.loggedEvents(), ["export_result_shown", "export_result_shown", "open_export_folder"])
            utilsHost.showExportSheet("exporting", "", "")
            compare(sheetStates(host), ["success", "exporting"])
            utilsHost.showExportSheet("failure", "", "")
            compare(sheetStates(host), ["success", "failure"])
            compare(sheetText(host.sheets.objectAt(1)), "Export failed")
            // Closing by hand takes the sheet away.
            tryVerify(() => host.sheets.objectAt(1).opened)
            host.sheets.objectAt(1).close()
            tryCompare(host.sheets, "count", 1)
            utilsHost.dismissExportSheet()
            compare(sheetStates(host), ["success"])
        }

        // The folder question opens the folder picker; its answer goes back
        // to the export that asked.
        function test_folderPicker() {
            const host = createTemporaryObject(promptsHostComponent, root)
            const dialog = findChild(host, "exportFolderDialog")
            utilsHost.askFolder()
            tryVerify(() => dialog.visible)
            dialog.reject()
            tryCompare(utilsHost, "pickedFolder", "<none>")
            utilsHost.askFolder()
            tryVerify(() => dialog.visible)
            dialog.selectedFolder = "file:///tmp"
            dialog.accept()
            tryCompare(utilsHost, "pickedFolder", "/tmp")
        }

        // Views reach the pane colours and texts with the current theme.
        function test_mailStyleFromViews() {
            const dark = AppThemes.darkTheme
            compare(MailStyle.isDark(dark), true)
            compare(MailStyle.listPaneSurface(dark).a, 64 / 255)
            const text = MailStyle.text(AppThemes.lightTheme, 13, undefined, undefined, 600)
            compare(text.style.pixelSize, 13)
            compare(text.style.fontWeight, 600)
            compare(text.color, AppThemes.lightTheme.onSurface)
            compare(MailStyle.menuTheme(AppThemes.lightTheme).outline, undefined)
            compare(MailStyle.menuTheme(dark).radius, 8)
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
            compare(findChild(empty, "emptyMessage").color, MailStyle.secondaryText(themeOf(data.dark)))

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

        function test_severalFilesSayFiles() {
            const host = createTemporaryObject(sheetHostComponent, root)
            utilsHost.showExportSheet("success", "", "/tmp")
            verify(sheetText(host.sheets.objectAt(0)).indexOf("Files exported successfully!") === 0)
        }
    }
}

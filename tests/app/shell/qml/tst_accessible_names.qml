import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import "../../../support/qml/view_warnings.js" as ViewWarnings

// Every control a screen reader finds on the onboarding pages, the lock page
// and the shell has a name, and every tap lands on a control.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var l10n: EngineContext.l10n.localizations

    // What the walk must fault: an icon button, a text field with nothing
    // but its hint, and a row that takes taps without being a control.
    Component {
        id: unnamedFixture

        Column {
            AbstractButton {
                objectName: "iconOnlyButton"
                width: 40
                height: 40
                contentItem: WidgetIcon { name: "close" }
            }
            TextField {
                objectName: "hintOnlyField"
                width: 200
                placeholderText: root.l10n.username
            }
            Item {
                objectName: "tappableRow"
                width: 200
                height: 40
                TapHandler {}
            }
        }
    }

    // A chat's top bar: back, an icon action, the overflow menu, the
    // contact's title block, information and call.
    Component {
        id: chatBarComponent

        TopBar {
            width: root.width
            title: "Ada"
            showBack: true
            contact: ({ uid: testHost.uid(), display: "Ada", username: "ada", email: "ada@example.com",
                        fingerprint: "AB12 CD34", sendMessageAllowed: true })
            actions: [
                TopBarAction { label: root.l10n.myContactProfile; svgIcon: "home_navbar_contacts" },
                TopBarAction { label: root.l10n.markAllAsRead; icon: "mark_chat_read"; showAsIcon: false }
            ]
        }
    }

    Component {
        id: listBarsComponent

        Column {
            width: 400
            DashboardSearchBar {
                objectName: "searchBar"
                width: parent.width
                hint: root.l10n.search
                text: "ada"
            }
            DashboardSelectionBar {
                width: parent.width
                actions: [
                    DashboardSelectionAction { label: root.l10n.copy; icon: "copy" },
                    DashboardSelectionAction { label: root.l10n.share; icon: "share"; enabled: false }
                ]
            }
        }
    }

    TestCase {
        name: "AccessibleNames"
        when: windowShown

        readonly property AppRouter router: EngineContext.router

        function createApp() {
            const component = Qt.createComponent("qrc:/Mervanta/Shell/qml/RootView.qml")
            verify(component.status === Component.Ready, component.errorString())
            return createTemporaryObject(component, root)
        }

        function topItem(app) {
            const stack = findChild(app, "rootStack")
            verify(stack !== null)
            return stack.currentItem
        }

        // The page of `location` on top of the root stack, settled.
        function open(app, location, extra) {
            router.go("/licensing")
            if (extra !== undefined)
                testHost.pushWithTexts(location, extra)
            else if (location !== "/licensing")
                router.push(location)
            tryVerify(() => router.location === location && topItem(app) && topItem(app).route, 3000,
                      "no page for " + location)
            tryCompare(findChild(app, "rootStack"), "busy", false)
            return topItem(app)
        }

        // Everything the window shows is named and every tap reaches a control.
        function verifyNamed(item, what, minimum) {
            const found = testHost.accessibleControls(item)
            verify(found.controls >= minimum, what + ": " + found.controls + " controls, expected " + minimum + " or more")
            verify(found.unnamed.length === 0, what + ", controls without a name:\n" + found.unnamed.join("\n"))
            verify(found.bareTapAreas.length === 0, what + ", taps outside any control:\n" + found.bareTapAreas.join("\n"))
        }

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            pinBackend.reset()
            devicePermissions.reset()
        }

        function cleanup() {
            pinBackend.reset()
            devicePermissions.reset()
            root.width = 1280
            root.height = 800
        }

        function test_theWalkFindsUnnamedControls() {
            const fixture = createTemporaryObject(unnamedFixture, root)
            const found = testHost.accessibleControls(fixture)
            compare(found.controls, 2)
            compare(found.unnamed.length, 2, found.unnamed.join("\n"))
            verify(found.unnamed[0].indexOf("iconOnlyButton") >= 0, found.unnamed[0])
            verify(found.unnamed[1].indexOf("hintOnlyField") >= 0, found.unnamed[1])
            compare(found.bareTapAreas.length, 1, found.bareTapAreas.join("\n"))
            verify(found.bareTapAreas[0].indexOf("tappableRow") >= 0, found.bareTapAreas[0])
        }

        function test_onboardingPages_data() {
            const person = { firstName: "Ada", lastName: "Lovelace", api: "", inviteCode: "" }
            return [
                { tag: "terms", location: "/licensing", minimum: 3 },
                { tag: "choice", location: "/sign-up-choice", minimum: 4 },
                { tag: "sign-in", location: "/sign-in", minimum: 7 },
                { tag: "name", location: "/sign-up-name", minimum: 6 },
                { tag: "e-mail", location: "/sign-up-email", extra: person, minimum: 3 },
                { tag: "user name", location: "/sign-up-email-username",
                  extra: Object.assign({ email: "ada@example.com" }, person), minimum: 2 },
                { tag: "anonymous user name", location: "/sign-up-anon-username", minimum: 1 },
                { tag: "password", location: "/sign-up-password",
                  extra: Object.assign({ username: "ada", email: "ada@example.com" }, person), minimum: 6 },
            ]
        }

        function test_onboardingPages(data) {
            const app = createApp()
            const page = open(app, data.location, data.extra)
            verifyNamed(page, data.tag, data.minimum)
        }

        // The fields and dialog that show on request.
        function test_signInWithEveryField() {
            const app = createApp()
            const page = open(app, "/sign-in")
            const before = testHost.accessibleControls(page).controls
            mouseClick(findChild(page, "serverLink"))
            tryVerify(() => findChild(page, "serverUrlField").visible)
            verifyNamed(page, "private server", before + 1)
            // The dialog the forgotten-password link opens.
            const dialog = findChild(page, "passwordResetDialog")
            dialog.open()
            tryCompare(dialog, "opened", true)
            // A modal dialog: the page behind it is hidden from a reader
            // while it shows, its own email field and two buttons are not.
            verifyNamed(page, "password reset", 3)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function test_permissionPages() {
            devicePermissions.setStatus("camera", "denied")
            devicePermissions.setStatus("microphone", "denied")
            const app = createApp()
            router.go("/licensing")
            router.push("/permission-requests-sign-up")
            tryVerify(() => topItem(app) && topItem(app).objectName === "permissionRequests"
                      && !topItem(app).pagerState.loading)
            tryCompare(findChild(app, "rootStack"), "busy", false)
            verifyNamed(topItem(app), "permissions", 2)
        }

        function test_lockPage_data() {
            return [
                { tag: "landscape", width: 1280, height: 800 },
                { tag: "portrait", width: 600, height: 900 },
            ]
        }

        function test_lockPage(data) {
            root.width = data.width
            root.height = data.height
            pinBackend.setSecrets("1234", "", false)
            const app = createApp()
            const page = open(app, "/pin-lock")
            tryVerify(() => page.lockState.started)
            tryVerify(() => findChild(page, "pinField") !== null)
            // Twelve keys, the field, its eye, sign out and clear.
            verifyNamed(page, data.tag, 16)
            verify(findChild(page, "padKey_backspace").Accessible.name !== "")
        }

        function test_lockedOutPage() {
            pinBackend.setSecrets("1234", "", false)
            const app = createApp()
            const page = open(app, "/pin-lock")
            tryVerify(() => page.lockState.started)
            for (let attempt = 0; attempt < 3; ++attempt) {
                page.lockState.appendDigit("9")
                page.lockState.submit()
                tryCompare(page.lockState, "attemptsLeft", 2 - attempt)
            }
            tryVerify(() => findChild(page, "lockedOutText") !== null)
            verifyNamed(page, "locked out", 1)
        }

        function test_shell_data() {
            return [
                { tag: "wide conversations", width: 1280, branch: 0, minimum: 5, menu: true, add: false },
                { tag: "wide contacts", width: 1280, branch: 1, minimum: 5, menu: false, add: true },
                { tag: "wide settings", width: 1280, branch: 2, minimum: 3, menu: false, add: false },
                { tag: "narrow conversations", width: 600, branch: 0, minimum: 5, menu: true, add: false },
                { tag: "narrow contacts", width: 600, branch: 1, minimum: 5, menu: false, add: true },
            ]
        }

        function test_shell(data) {
            root.width = data.width
            const app = createApp()
            router.go(["/conversations", "/contacts", "/settings"][data.branch])
            tryVerify(() => topItem(app) && topItem(app).objectName === "responsiveShell")
            tryCompare(findChild(app, "rootStack"), "busy", false)
            const shell = topItem(app)
            // As a tap on the tab does: the wide side panel keeps the list
            // it first showed until a tab is chosen.
            shell.shellState.selectTab(data.branch)
            const layout = findChild(shell, data.width >= 800 ? "sidePanel" : "narrowLayout")
            // The contacts branch lists the contacts (in the wide side panel too).
            if (data.branch === 1)
                tryVerify(() => findChild(layout, "contactDashboard") !== null)
            // The overflow menu and the add button's sheet, where the branch has them.
            tryCompare(findChild(layout, "topBarOverflow"), "visible", data.menu)
            tryCompare(findChild(layout, "shellAddButton"), "visible", data.add)
            tryCompare(findChild(app, "rootStack"), "busy", false)
            verifyNamed(shell, data.tag, data.minimum)
            if (data.menu) {
                const menu = findChild(layout, "topBarMenu")
                menu.open()
                tryCompare(menu, "opened", true)
                verifyNamed(shell, data.tag + " menu", data.minimum + 1)
                menu.close()
                tryCompare(menu, "visible", false)
            }
            const add = findChild(layout, "shellAddButton")
            if (data.add) {
                const sheet = findChild(add, "shellAddSheet")
                sheet.open()
                tryCompare(sheet, "opened", true)
                // The sheet is as tall as its two rows, not an empty strip.
                verify(sheet.height >= 2 * 40, "the add sheet is " + sheet.height + " pixels high")
                // Its two rows; the page behind the modal sheet is hidden
                // from a reader while it shows.
                verifyNamed(shell, data.tag + " add sheet", 2)
                sheet.close()
                tryCompare(sheet, "visible", false)
            }
        }

        // The settings pages built on the shared rows, switches and dialogs.
        function test_settingsPages_data() {
            return [
                // Back, four switches and three rows.
                { tag: "PIN lock", location: "/settings/pin-lock", page: "pinLockSettings", minimum: 8 },
                // Seven time-outs and cancel.
                { tag: "lock time-out", location: "/settings/pin-lock/lockout", page: "lockoutDialog", minimum: 8 },
                // Back, the switch and two rows; each row's dialog.
                { tag: "secure keyboard", location: "/settings/secure-keyboard", page: "secureKeyboardSettings",
                  minimum: 4, dialogs: ["secureKeyboardLanguageDialog", "secureKeyboardAvailableLanguagesDialog"] },
                // Back, add and the search field; the entry dialog.
                { tag: "auto-correct", location: "/settings/preferences/auto-correct", page: "autoCorrect",
                  minimum: 3, dialogs: ["autoCorrectDialog"] },
                // Back, five rows and nine switches; the three dialogs.
                { tag: "preferences", location: "/settings/preferences", page: "preferences", minimum: 10,
                  dialogs: ["selectFontSizeDialog", "selectLaunchAtStartupDialog", "exportFolderDialog"] },
                // Back and five rows; the choice dialog.
                { tag: "automatic download", location: "/settings/preferences/auto-download",
                  page: "autoMediaDownload", minimum: 6, dialogs: ["selectAutoDownloadOptionDialog"] },
                { tag: "notifications", location: "/settings/notifications", page: "notifications", minimum: 2 },
                { tag: "backup", location: "/settings/backup", page: "backup", minimum: 3 },
                { tag: "update", location: "/settings/update", page: "updatePage", minimum: 1 },
                { tag: "permissions", location: "/settings/permissions", page: "permissions", minimum: 1 },
            ]
        }

        function test_settingsPages(data) {
            pinBackend.setSecrets("1234", "5678", false)
            const app = createApp()
            router.go(data.location)
            tryVerify(() => findChild(app, data.page) !== null)
            tryCompare(findChild(app, "rootStack"), "busy", false)
            const page = findChild(app, data.page)
            verifyNamed(page, data.tag, data.minimum)
            for (const name of data.dialogs || []) {
                const dialog = findChild(page, name)
                verify(dialog !== null, name)
                dialog.open()
                tryCompare(dialog, "opened", true)
                // The dialog's own controls (its choices, its buttons); the
                // page behind the modal dialog is hidden from a reader.
                verifyNamed(page, data.tag + ", " + name, 2)
                dialog.close()
                tryCompare(dialog, "visible", false)
            }
        }

        function test_chatTopBar() {
            const bar = createTemporaryObject(chatBarComponent, root)
            // Back, the action, the overflow, the title block, information, call.
            verifyNamed(bar, "chat bar", 6)
            findChild(bar, "topBarMenu").open()
            tryCompare(findChild(bar, "topBarMenu"), "opened", true)
            verifyNamed(bar, "chat bar menu", 7)
            findChild(bar, "topBarMenu").close()
            tryCompare(findChild(bar, "topBarMenu"), "visible", false)
            bar.toggleInfo()
            tryCompare(bar.infoPanel, "opened", true)
            // Three values to copy, share and view profile; the bar behind
            // the modal panel is hidden from a reader while it shows.
            verifyNamed(bar, "information panel", 5)
            bar.infoPanel.close()
            tryCompare(bar.infoPanel, "visible", false)
        }

        function test_listBars() {
            const bars = createTemporaryObject(listBarsComponent, root)
            // The search field, its clear button, the two actions and cancel.
            verifyNamed(bars, "list bars", 5)
        }
    }
}

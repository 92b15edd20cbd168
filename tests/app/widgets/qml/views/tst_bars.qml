import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import "../../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: topBarComponent
        TopBar {
            width: 400
            title: "Settings"
        }
    }

    Component {
        id: overflowOnlyComponent
        TopBar {
            width: 400
            title: "Chats"
            actions: [
                TopBarAction { label: "Mark all as read"; icon: "mark_chat_read"; showAsIcon: false },
                TopBarAction { label: "Hidden"; showAsIcon: false; shown: false }
            ]
        }
    }

    Component {
        id: chatBarComponent
        TopBar {
            width: 500
            title: "Bob"
            contact: ({ uid: "b", display: "Bob Stone", username: "", email: "bob@example.org",
                        mainAlias: "bob-main", fingerprint: "", sendMessageAllowed: true })
        }
    }

    // A contact whose key fingerprint is wider than the information panel.
    Component {
        id: fingerprintBarComponent
        TopBar {
            width: 400
            title: "Bob"
            contact: ({ uid: "b", display: "Bob Stone", username: "bob", email: "",
                        mainAlias: "bob-main", fingerprint: "3F2A 9C41 07BE D5E8 61AA 4C0D 9E73 B218 05FC 7A6D",
                        sendMessageAllowed: true })
        }
    }

    // A narrow profile's fingerprint row.
    Component {
        id: fingerprintRowComponent
        ProfileDetails {
            width: 260
            label: "Key Fingerprint"
            value: "3F2A 9C41 07BE D5E8 61AA 4C0D 9E73 B218 05FC 7A6D"
        }
    }

    Component {
        id: contactAvatarComponent
        ContactAvatar { radius: 24 }
    }

    Component {
        id: sheetHostComponent
        ActionResultSheetHost {}
    }

    Component {
        id: scaffoldComponent
        AdaptiveScaffold {
            width: 400
            height: 300
            title: "Settings"
        }
    }

    Component {
        id: nothingComponent
        NothingPage {
            width: 400
            height: 300
        }
    }

    Component {
        id: backgroundComponent
        OstrigBackground {
            width: 300
            height: 200
        }
    }

    Component {
        id: avatarComponent
        ContactAvatarRaw {}
    }

    Component {
        id: selectionBarComponent
        DashboardSelectionBar {
            width: 300
            actions: [
                DashboardSelectionAction { label: "Delete"; icon: "close" },
                DashboardSelectionAction { label: "Forward everything at once, please"; icon: "share"; enabled: false }
            ]
        }
    }

    Component {
        id: searchComponent
        DashboardSearchBar {
            width: 300
            hint: "Search..."
        }
    }

    Component {
        id: rowsComponent
        Column {
            width: 300
            property alias entry: entry
            property alias text: text
            property alias details: details
            ProfileImageEntry { id: entry; width: 300; title: "Backup"; showChevron: true; disabled: true }
            TextEntry { id: text; width: 300; title: "Password"; value: "abcd"; masked: true }
            ProfileDetails { id: details; width: 300; label: "Email Alias" }
        }
    }

    Component {
        id: markComponent
        CustomCheckBox {}
    }

    TestCase {
        name: "Bars"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            widgetsHost.setOnlineState("online")
        }

        function cleanup() {
            widgetsHost.setDark(false)
            widgetsHost.setInCall(false)
        }

        function test_pageWithoutContactShowsItsTitleOnlyWhileOnline() {
            const bar = createTemporaryObject(topBarComponent, root)
            compare(findChild(bar, "topBarTitle").text, "Settings")
            compare(findChild(bar, "topBarLine").visible, false)
            widgetsHost.setOnlineState("connecting")
            verify(findChild(bar, "topBarLine").visible)
            compare(findChild(bar, "topBarLine").text, "Connecting...")
            compare(findChild(bar, "topBarOverflow").visible, false)
            compare(findChild(bar, "topBarBack").visible, false)
        }

        function test_overflowOnly() {
            const bar = createTemporaryObject(overflowOnlyComponent, root)
            verify(findChild(bar, "topBarOverflow").visible)
            compare(bar.iconActions.length, 0)
            compare(bar.menuActions.length, 1)
        }

        function test_chatBar() {
            const bar = createTemporaryObject(chatBarComponent, root)
            compare(findChild(bar, "topBarLine").text, "bob@example.org")
            verify(findChild(bar, "topBarInfo").visible)
            verify(findChild(bar, "topBarCall").visible)
            compare(findChild(bar, "avatarInitials").text, "BS")
            bar.isGroup = true
            compare(findChild(bar, "topBarInfo").visible, false)
            compare(findChild(bar, "topBarLine").text, "Group")
            bar.memberCount = 3
            compare(findChild(bar, "topBarLine").text, "Group • 3 members")
            widgetsHost.setOnlineState("authFailure")
            compare(findChild(bar, "topBarLine").text, "Offline")
        }

        function test_infoPanelOpensAndCloses() {
            const bar = createTemporaryObject(chatBarComponent, root)
            mouseClick(findChild(bar, "topBarInfo"))
            tryVerify(() => bar.infoShown)
            const panel = bar.infoPanel
            // Only the e-mail alias: no user name and no fingerprint rows.
            compare(findChild(panel.contentItem, "infoUsername").visible, false)
            verify(findChild(panel.contentItem, "infoEmail").visible)
            compare(findChild(panel.contentItem, "infoFingerprint").visible, false)
            mouseClick(root, 5, root.height - 5)
            tryVerify(() => !panel.visible)
        }

        // A group's avatar is the rounded square with the group icon
        // wherever it is drawn from a contact; a person's the circle with
        // initials.
        function test_avatarShapeFollowsTheContactKind_data() {
            return [
                { tag: "group", contact: { display: "Trip Lisbon", isGroup: true }, radius: 0.65 * 24,
                  initials: false, icon: true },
                { tag: "person", contact: { display: "Trip Lisbon", isGroup: false }, radius: 24,
                  initials: true, icon: false },
                { tag: "no kind given", contact: { display: "Trip Lisbon" }, radius: 24, initials: true, icon: false }
            ]
        }
        function test_avatarShapeFollowsTheContactKind(data) {
            const avatar = createTemporaryObject(contactAvatarComponent, root, { contact: data.contact })
            compare(findChild(avatar, "avatarBox").radius, data.radius)
            compare(findChild(avatar, "avatarInitials").visible, data.initials)
            compare(findChild(avatar, "avatarGroupIcon").visible, data.icon)
        }

        // A fingerprint wider than its row wraps and shows whole, beside
        // its whole label, in a narrow profile and in the chat's panel.
        function test_fingerprintShowsWhole() {
            const row = createTemporaryObject(fingerprintRowComponent, root)
            const value = findChild(row, "detailsValue")
            const label = findChild(row, "detailsLabel")
            compare(label.truncated, false)
            compare(value.truncated, false)
            verify(value.lineCount > 1)
            verify(label.x + label.width <= value.x)
            verify(value.x + value.width <= row.width - 16)
            verify(value.y >= 0 && value.y + value.height <= row.height)

            const bar = createTemporaryObject(fingerprintBarComponent, root)
            mouseClick(findChild(bar, "topBarInfo"))
            tryVerify(() => bar.infoShown)
            const panel = bar.infoPanel
            tryCompare(panel, "opened", true)
            const fingerprintRow = findChild(panel.contentItem, "infoFingerprint")
            const text = findChild(fingerprintRow, "copyableText")
            compare(text.text, "3F2A 9C41 07BE D5E8 61AA 4C0D 9E73 B218 05FC 7A6D")
            compare(text.truncated, false)
            verify(text.lineCount > 1)
            const inRow = text.mapToItem(fingerprintRow, 0, 0)
            verify(inRow.x >= findChild(fingerprintRow, "detailsLabel").width + 16)
            verify(inRow.y >= 0 && inRow.y + text.height <= fingerprintRow.height)
            mouseClick(root, 5, root.height - 5)
            tryVerify(() => !panel.visible)
        }

        function test_copyingAValueClosesThePanelWithASheet() {
            const sheets = createTemporaryObject(sheetHostComponent, root)
            widgetsHost.resetSheets()
            const bar = createTemporaryObject(chatBarComponent, root)
            mouseClick(findChild(bar, "topBarInfo"))
            const panel = bar.infoPanel
            tryCompare(panel, "opened", true)
            mouseClick(findChild(findChild(panel.contentItem, "infoEmail"), "copyIcon"))
            tryVerify(() => !panel.visible)
            compare(widgetsHost.clipboardText(), "bob@example.org")
            compare(ModalManager.count, 1)
            tryCompare(sheets.sheets, "count", 1)
            compare(sheets.sheets.objectAt(0).objectName, "resultSheet_success")
            compare(sheets.sheets.objectAt(0).text, "Copied to clipboard")
        }

        function test_scaffoldTopBarFollowsTheCall() {
            EngineContext.router.go("/conversations")
            const page = createTemporaryObject(scaffoldComponent, root)
            const slot = findChild(page, "topBarSlot")
            compare(slot.height, 56)
            compare(findChild(page, "callBanner").visible, false)
            widgetsHost.setInCall(true)
            compare(slot.height, 86)
            const banner = findChild(page, "callBanner")
            verify(banner.visible)
            compare(banner.height, 30)
            compare(banner.children[0].text, "Touch to return to call")
            mouseClick(banner)
            compare(EngineContext.router.location, "/call")
            widgetsHost.setInCall(false)
            compare(slot.height, 56)
            page.showTopBar = false
            compare(slot.visible, false)
        }

        function test_nothingPageHints() {
            const page = createTemporaryObject(nothingComponent, root)
            compare(findChild(page, "nothingWelcome").text, "Welcome to Mervanta")
            compare(findChild(page, "nothingHint").text, "Select or start a new conversation")
            page.hint = EngineContext.l10n.localizations.selectContactOrGroup
            compare(findChild(page, "nothingHint").text, "Select contact or group")
        }

        function test_backgroundLooks_data() {
            return [
                { tag: "light", dark: false, forceDark: false, blurred: false, veil: 184 },
                { tag: "light forced dark", dark: false, forceDark: true, blurred: true, veil: 96 },
                { tag: "dark", dark: true, forceDark: false, blurred: true, veil: 96 },
            ]
        }

        function test_backgroundLooks(data) {
            widgetsHost.setDark(data.dark)
            const background = createTemporaryObject(backgroundComponent, root, { forceDark: data.forceDark })
            compare(findChild(background, "ostrigBlur").visible, data.blurred)
            fuzzyCompare(findChild(background, "ostrigVeil").color.a, data.veil / 255, 0.01)
            waitForRendering(background)
        }

        function test_avatarInitials() {
            const avatar = createTemporaryObject(avatarComponent, root, { personName: "  ", alias: "zed@example.org", radius: 20 })
            compare(findChild(avatar, "avatarInitials").text, "Z")
            compare(avatar.width, 40)
            compare(findChild(avatar, "avatarShield").visible, false)
        }

        function test_selectionBar() {
            const bar = createTemporaryObject(selectionBarComponent, root)
            const buttons = [findChild(bar, "selectionButton_Delete"),
                             findChild(bar, "selectionButton_Forward everything at once, please"),
                             findChild(bar, "selectionButton_Cancel")]
            for (const button of buttons)
                compare(button.width, 100)
            fuzzyCompare(buttons[1].colour.a, 64 / 255, 0.01)
            let cancelled = 0
            bar.cancelled.connect(() => { cancelled += 1 })
            let forwarded = 0
            bar.actions[1].triggered.connect(() => { forwarded += 1 })
            mouseClick(buttons[1])
            mouseClick(buttons[2])
            compare(forwarded, 0)
            compare(cancelled, 1)
            // A long label shrinks to one line.
            const label = findChild(buttons[1], "selectionLabel")
            verify(label.contentWidth <= label.width)
            compare(label.lineCount, 1)
        }

        function test_searchBar() {
            const bar = createTemporaryObject(searchComponent, root)
            const texts = []
            bar.textEdited.connect(text => texts.push(text))
            const field = findChild(bar, "searchField")
            mouseClick(field)
            compare(findChild(bar, "searchClear").visible, false)
            keyClick(Qt.Key_A)
            verify(findChild(bar, "searchClear").visible)
            keyClick(Qt.Key_B)
            compare(texts, ["a", "ab"])
            mouseClick(findChild(bar, "searchClear"))
            compare(texts, ["a", "ab", ""])
            compare(field.text, "")
            compare(field.activeFocus, false)
            compare(findChild(bar, "searchClear").visible, false)
        }

        function test_rows() {
            const rows = createTemporaryObject(rowsComponent, root)
            let taps = 0
            rows.entry.tapped.connect(() => { taps += 1 })
            mouseClick(rows.entry)
            compare(taps, 0)
            const theme = AppThemes.lightTheme
            compare(findChild(rows.entry, "entryTitle").color,
                    theme.surfaceContainer.a > 0 ? theme.surfaceContainer : theme.surface)
            compare(findChild(rows.text, "entryValue").text, "....")
            rows.text.value = ""
            compare(findChild(rows.text, "entryValue").visible, false)
            compare(findChild(rows.details, "detailsValue").visible, false)
        }

        function test_deliveryMarks_data() {
            return [
                { tag: "pending", tick: true, key: false, cross: false },
                { tag: "sent", tick: true, key: false, cross: false },
                { tag: "delivered", tick: true, key: false, cross: false },
                { tag: "cryptoError", tick: false, key: true, cross: false },
                { tag: "badContents", tick: false, key: false, cross: true },
                { tag: "expired", tick: false, key: false, cross: true },
                { tag: "attachmentUnavailable", tick: false, key: false, cross: true },
            ]
        }

        function test_deliveryMarks(data) {
            const mark = createTemporaryObject(markComponent, root, { status: data.tag })
            compare(findChild(mark, "deliveryTick").visible, data.tick)
            compare(findChild(mark, "deliveryKey").visible, data.key)
            compare(findChild(mark, "deliveryCross").visible, data.cross)
        }
    }
}

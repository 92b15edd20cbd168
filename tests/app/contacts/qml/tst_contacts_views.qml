import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Contacts
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: dashboardComponent
        ContactDashboard { anchors.fill: parent }
    }
    Component {
        id: participantsComponent
        ParticipantList {}
    }
    Component {
        id: profileInfoComponent
        ProfileInfo { headerState: ProfileInfoState {} }
    }
    Component {
        id: panelComponent
        ProfileDetailsPanel { width: 300 }
    }
    Component {
        id: profileComponent
        Item {
            width: 800
            height: 600
            readonly property alias profile: body
            ProfilePageState { id: host }
            ContactProfile { id: body; anchors.fill: parent; pageState: host }
        }
    }
    Component {
        id: memberListComponent
        ListView {
            width: 400
            height: 200
            model: [{uid: "0f8fad5b-d9cb-469f-a165-70867728950e", admin: true, own: true},
                    {uid: "7c9e6679-7425-40de-944b-e07fc1f90ae7", admin: false, own: false}]
            delegate: GroupMemberRow {}
        }
    }
    Component {
        id: groupProfileComponent
        Item {
            width: 800
            height: 600
            readonly property alias profile: body
            ProfilePageState { id: groupHost }
            GroupProfile { id: body; anchors.fill: parent; pageState: groupHost }
        }
    }
    Component {
        id: profilePageComponent
        ProfilePage { width: 800; height: 600 }
    }
    Component {
        id: badgeComponent
        ProfileCryptoLevelBadge {}
    }
    Component {
        id: qrComponent
        QrCodeItem { width: 200; height: 200 }
    }
    Component {
        id: cardComponent
        ContactCardQrDialog {}
    }
    // A page that stands right of a side panel and below a top bar.
    Component {
        id: offsetPageComponent
        Rectangle { x: 320; y: 56; width: 400; height: 300; color: "teal" }
    }
    Component {
        id: createGroupComponent
        CreateGroupScreen { width: 800; height: 600 }
    }
    Component {
        id: cameraComponent
        ProfilePicturePicker {}
    }
    Component {
        id: viewerComponent
        ProfilePictureViewer { width: 800; height: 600 }
    }
    Component {
        id: ownProfileComponent
        UserProfilePage { width: 800; height: 600 }
    }
    Component {
        id: fileDragComponent
        Item {
            width: 4
            height: 4
            Drag.keys: ["text/uri-list"]
            Drag.mimeData: ({"text/uri-list": "file:///tmp/notes.txt"})
            Drag.hotSpot.x: 2
            Drag.hotSpot.y: 2
        }
    }

    TestCase {
        name: "ContactsViews"
        when: windowShown

        readonly property var l10n: EngineContext.l10n.localizations

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function tabLabels(dashboard) {
            const labels = []
            for (const kind of dashboard.dashboardState.tabs)
                labels.push(findChild(dashboard, "contactTab_" + kind).text)
            return labels
        }

        // The first image `item` or one of its descendants draws (an icon
        // within a control's content), or null.
        function drawnImageOf(item) {
            const pending = [item]
            while (pending.length > 0) {
                const next = pending.shift()
                if (next.sourceSize !== undefined && next.status !== undefined)
                    return next
                for (let i = 0; i < next.children.length; ++i)
                    pending.push(next.children[i])
            }
            return null
        }

        // The header's icon buttons draw their icons at the icon size, in
        // the middle of the button, not stretched over the whole button.
        function test_profileHeaderIconsAtIconSize() {
            const header = createTemporaryObject(profileInfoComponent, root)
            waitForRendering(header)
            const copy = findChild(header, "profileCopy")
            verify(copy.visible)
            const icon = drawnImageOf(copy.contentItem)
            verify(icon)
            compare(icon.width, 24)
            compare(icon.height, 24)
            const centre = icon.mapToItem(copy, icon.width / 2, icon.height / 2)
            fuzzyCompare(centre.x, copy.width / 2, 1)
            fuzzyCompare(centre.y, copy.height / 2, 1)
        }

        function test_tabsByMode() {
            const browsing = createTemporaryObject(dashboardComponent, root)
            tryVerify(() => findChild(browsing, "contactTab_groups") !== null)
            compare(tabLabels(browsing), [l10n.contacts, l10n.favorites, l10n.groups])
            compare(browsing.dashboardState.currentTab, "contacts")

            const list = createTemporaryObject(participantsComponent, root)
            const picking = createTemporaryObject(dashboardComponent, root, {participants: list})
            tryVerify(() => findChild(picking, "contactTab_conversations") !== null)
            compare(tabLabels(picking), [l10n.conversations, l10n.contacts, l10n.favorites, l10n.groups])
            compare(picking.dashboardState.currentTab, "conversations")

            const groups = createTemporaryObject(dashboardComponent, root, {participants: list, selectionType: 0})
            compare(groups.dashboardState.tabs, ["conversations", "contacts", "favorites"])
        }

        function test_tabTapSelects() {
            const browsing = createTemporaryObject(dashboardComponent, root)
            const favorites = findChild(browsing, "contactTab_favorites")
            tryVerify(() => favorites.width > 0)
            waitForRendering(browsing)
            mouseClick(favorites)
            compare(browsing.dashboardState.currentTab, "favorites")
            compare(browsing.dashboardState.contactFilter, 1)
        }

        // Files dragged over a tab choose it, also after a tap chose another,
        // and the bar's underline moves with it; a drop changes nothing.
        function test_fileDragOverTabSelectsIt() {
            const browsing = createTemporaryObject(dashboardComponent, root)
            const favorites = findChild(browsing, "contactTab_favorites")
            const groups = findChild(browsing, "contactTab_groups")
            tryVerify(() => groups.width > 0)
            waitForRendering(browsing)
            mouseClick(favorites)
            compare(browsing.dashboardState.currentTab, "favorites")

            const dragged = createTemporaryObject(fileDragComponent, root)
            const at = groups.mapToItem(root, groups.width / 2, groups.height / 2)
            dragged.x = at.x - 2
            dragged.y = at.y - 2
            dragged.Drag.active = true
            dragged.x += 1
            tryCompare(browsing.dashboardState, "currentTab", "groups")
            const bar = findChild(browsing, "contactTabs")
            compare(bar.currentIndex, 2)
            compare(browsing.dashboardState.contactFilter, 4)
            // The underline slides under the dragged-over tab.
            const underline = bar.contentItem.highlightItem
            tryVerify(() => Math.abs(underline.x - groups.x) < 1 && Math.abs(underline.width - groups.width) < 1)
            dragged.Drag.drop()
            compare(browsing.dashboardState.currentTab, "groups")
            compare(bar.currentIndex, 2)
        }

        function test_panelTitleInCapitals() {
            const panel = createTemporaryObject(panelComponent, root, {title: "Members", actionLabel: "Edit Group"})
            compare(findChild(panel, "panelTitle").text, "MEMBERS")
            verify(!findChild(panel, "panelButton").visible) // a label without a handler
            let pressed = 0
            const withHandler = createTemporaryObject(panelComponent, root,
                                                      {title: "Members", actionLabel: "Edit Group",
                                                       actionHandler: () => pressed++})
            const button = findChild(withHandler, "panelButton")
            verify(button.visible)
            compare(button.text, "Edit Group")
            waitForRendering(withHandler)
            mouseClick(button)
            compare(pressed, 1)
        }

        function test_greyBadgeWithoutKeys() {
            const badge = createTemporaryObject(badgeComponent, root, {keysAvailable: false, colour: "#FF81807F"})
            verify(!findChild(badge, "cryptoLevelShield").visible)
            compare(badge.Accessible.name, l10n.cryptoLevelNiap)
            let tapped = 0
            badge.tapped.connect(() => tapped++)
            mouseClick(badge)
            compare(tapped, 1)
            const keyed = createTemporaryObject(badgeComponent, root, {keysAvailable: true, colour: "blue"})
            verify(findChild(keyed, "cryptoLevelShield").visible)
            compare(keyed.Accessible.name, l10n.cryptoLevelCnsa)
            // The panel it sits on is not of the badge's grey, which hid it.
            const panel = createTemporaryObject(panelComponent, root, {title: "Security"})
            verify(!Qt.colorEqual(panel.color, "#81807F"), "the panel is " + panel.color)
        }

        // A contact without a fingerprint: "No Keys Available" and the grey
        // NIAP badge without the shield (its taps: test_greyBadgeWithoutKeys).
        function test_profileWithoutKeys() {
            const page = createTemporaryObject(profileComponent, root)
            waitForRendering(page)
            compare(findChild(page, "fingerprintRow").value, l10n.noFingerprint)
            const badge = findChild(page, "cryptoLevelBadge")
            verify(badge.visible && badge.width > 0)
            compare(badge.Accessible.name, l10n.cryptoLevelNiap)
            verify(!findChild(badge, "cryptoLevelShield").visible)
            verify(Qt.colorEqual(badge.colour, "#81807F"))
        }

        function test_qrCodeDraws() {
            const code = createTemporaryObject(qrComponent, root, {text: "secure-contact://uid=X&name=Ann"})
            verify(code.modules >= 23) // version 2 and up, with its quiet zone
            waitForRendering(code)
            const empty = createTemporaryObject(qrComponent, root, {text: ""})
            compare(empty.modules, 0)
        }

        // Without a session the card never arrives: the progress line stays.
        function test_cardGeneratingWithoutAliases() {
            const dialog = createTemporaryObject(cardComponent, root)
            dialog.open()
            tryVerify(() => dialog.opened)
            verify(findChild(dialog.contentItem, "qrGenerating").visible)
            verify(!findChild(dialog.contentItem, "contactCardQr").visible)
            dialog.close()
        }

        // The create button shows for a name of blanks; without members the
        // "no participants" line shows.
        function test_createGroupButtonForAnyName() {
            const page = createTemporaryObject(createGroupComponent, root, {route: null})
            waitForRendering(page)
            const button = findChild(page, "createGroupButton")
            verify(!button.visible)
            verify(findChild(page, "noGroupParticipants").visible)
            page.screenState.groupName = "   "
            verify(button.visible)
            compare(button.text, l10n.createGroup.toUpperCase())
            page.screenState.groupName = "trip"
            compare(findChild(page, "groupInitial").text, "T")
        }

        // Space on the focused create button creates the group once: the
        // button turns off and gives up the focus, so the Space and Enter
        // keys typed while the result sheet shows press nothing more.
        function test_createGroupPressedOnce() {
            const page = createTemporaryObject(createGroupComponent, root, {route: null})
            waitForRendering(page)
            verify(contactsHost.createSucceeds(page.screenState, "7c9e6679-7425-40de-944b-e07fc1f90ae7"))
            page.screenState.groupName = "Trip"
            const button = findChild(page, "createGroupButton")
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(Qt.Key_Space)
            tryVerify(() => !button.enabled)
            verify(!button.activeFocus)
            for (let i = 0; i < 5; ++i) {
                keyClick(Qt.Key_Space)
                keyClick(Qt.Key_Return)
            }
            wait(20)
            compare(contactsHost.creationCount(), 1)
            verify(!button.enabled)
        }

        // No camera here: the dialog stays at "Loading camera" with switching
        // and the option buttons off; back closes it.
        function test_cameraWithoutACamera() {
            const dialog = createTemporaryObject(cameraComponent, root)
            dialog.open()
            tryVerify(() => dialog.opened)
            wait(50)
            verify(findChild(dialog.contentItem, "loadingCamera").visible)
            verify(!findChild(dialog.contentItem, "switchCamera").enabled)
            verify(!findChild(dialog.contentItem, "flashButton").enabled)
            compare(findChild(dialog.contentItem, "switchCamera").Accessible.name, l10n.switchCamera)
            // Every label is the catalogue's, "Auto" too (its entry is auto_).
            compare(findChild(dialog.contentItem, "flashButton").Accessible.name, l10n.cameraFlash)
            compare(findChild(dialog.contentItem, "orientationButton").Accessible.name, l10n.captureOrientation)
            compare(findChild(dialog.contentItem, "flashOff").text, l10n.flashOff)
            compare(findChild(dialog.contentItem, "flashTorch").text, l10n.flashTorch)
            compare(findChild(dialog.contentItem, "flashAuto").text, "Auto")
            mouseClick(findChild(dialog.contentItem, "cameraBack"))
            tryVerify(() => !dialog.visible)
        }

        // The own picture page offers delete, select and take.
        function test_ownPictureRows() {
            const page = createTemporaryObject(viewerComponent, root, {route: null})
            waitForRendering(page)
            verify(page.viewerState.ownPicture)
            verify(findChild(page, "deletePictureRow").visible)
            verify(findChild(page, "selectImageRow").visible)
            verify(findChild(page, "takePictureRow").visible)
        }

        // While the top bar's QR dialog is open a back request leaves the
        // page where it is; the dialog closes, and then back pops the page.
        // The QR card's blur draws its copy of the page where the page
        // stands, at its size, not stretched over the window.
        function test_qrCardBlursThePageInPlace() {
            const page = createTemporaryObject(offsetPageComponent, root)
            const dialog = createTemporaryObject(cardComponent, root, { blurSource: page })
            dialog.open()
            tryVerify(() => dialog.opened)
            const blur = findChild(root.Overlay.overlay, "contactCardQrBlur")
            verify(blur !== null)
            const at = blur.mapToItem(null, 0, 0)
            const pageAt = page.mapToItem(null, 0, 0)
            compare(at.x, pageAt.x)
            compare(at.y, pageAt.y)
            compare(blur.width, page.width)
            compare(blur.height, page.height)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        function test_ownQrDialogHoldsTheBack() {
            const router = EngineContext.router
            router.go("/settings/profile")
            const page = createTemporaryObject(ownProfileComponent, root)
            waitForRendering(page)
            page.showQrDialog()
            tryVerify(() => page.qrDialog.opened)
            verify(page.qrDialogOpen)
            verify(!router.maybePop())
            compare(router.location, "/settings/profile")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !page.qrDialog.visible)
            verify(!page.qrDialogOpen)
            verify(router.maybePop())
            compare(router.location, "/settings")
        }

        // Member rows stay blank until their contact arrives; then the own
        // row reads "You" and an admin's row carries "Admin" beside the name
        // (which appeared without a binding loop: any warning fails).
        function test_memberRowsYouAndAdmin() {
            const list = createTemporaryObject(memberListComponent, root)
            tryVerify(() => list.itemAtIndex(1) !== null)
            const own = list.itemAtIndex(0)
            const other = list.itemAtIndex(1)
            verify(!findChild(own, "memberName").visible)
            verify(contactsHost.deliver(findChild(own, "memberContact"), "Ann Admin"))
            verify(contactsHost.deliver(findChild(other, "memberContact"), "Ben Member"))
            waitForRendering(list)
            const ownName = findChild(own, "memberName")
            const admin = findChild(own, "memberAdmin")
            verify(ownName.visible)
            compare(ownName.text, l10n.you)
            verify(admin.visible)
            compare(admin.text, l10n.admin)
            verify(admin.width > 0)
            verify(ownName.x + ownName.width <= admin.x, ownName.x + ownName.width + " > " + admin.x)
            compare(findChild(other, "memberName").text, "Ben Member")
            verify(!findChild(other, "memberAdmin").visible)
            verify(findChild(other, "memberName").width > ownName.width)
        }

        // In a group profile a secondary click on another member's row opens
        // the member menu where the pointer is, with "View Profile" and
        // "Remove from group"; the removal question names the member and
        // the group. The user's own row (here Ben, who is no admin) opens
        // nothing.
        function test_memberMenuAtThePointer() {
            const ann = "0f8fad5b-d9cb-469f-a165-70867728950e"
            const ben = "7c9e6679-7425-40de-944b-e07fc1f90ae7"
            const page = createTemporaryObject(groupProfileComponent, root)
            verify(contactsHost.giveMembers(page.profile.groupProfileState, "a3bb189e-8bf9-4888-9912-ace4e6543002",
                                            "Trip", ben, [{uid: ann, admin: true}, {uid: ben, admin: false}]))
            const list = findChild(page, "memberList")
            tryVerify(() => list.itemAtIndex(1) !== null)
            const annRow = list.itemAtIndex(0)
            const ownRow = list.itemAtIndex(1)
            verify(contactsHost.deliver(findChild(annRow, "memberContact"), "Ann Admin"))
            verify(contactsHost.deliver(findChild(ownRow, "memberContact"), "Ben Member"))
            waitForRendering(page)
            compare(findChild(ownRow, "memberName").text, l10n.you)
            verify(findChild(annRow, "memberAdmin").visible)

            const ownMenu = findChild(ownRow, "memberMenu")
            mouseClick(ownRow, 100, 20, Qt.RightButton)
            const menu = findChild(annRow, "memberMenu")
            mouseClick(annRow, 120, 15, Qt.RightButton)
            tryVerify(() => menu.opened)
            verify(!ownMenu.visible)
            compare(menu.x, 120)
            compare(menu.y, 15)
            compare(menu.count, 2)
            compare(menu.itemAt(0).text, l10n.viewProfile)
            compare(menu.itemAt(1).text, l10n.removeFromGroup)
            // Each entry draws its icon, loaded, at 20 points.
            for (let i = 0; i < 2; ++i) {
                const icon = drawnImageOf(menu.itemAt(i).contentItem)
                verify(icon !== null, "entry " + i + " draws no icon")
                tryCompare(icon, "status", Image.Ready)
                compare(icon.width, 20)
                compare(icon.height, 20)
            }

            mouseClick(menu.itemAt(1))
            const question = findChild(page.profile, "removeMemberDialog")
            tryVerify(() => question.opened)
            compare(question.message, "Remove Ann Admin from Trip?")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !question.visible)
            verify(!menu.visible)
        }

        // A profile page that cannot follow its contact (here: no session)
        // shows its top bar and says why, instead of staying blank.
        function test_profilePageShowsWhyItIsEmpty() {
            const router = EngineContext.router
            router.go("/conversations/0f8fad5b-d9cb-469f-a165-70867728950e/profile")
            const pages = router.branchNavigator(0).pages
            const route = pages[pages.length - 1]
            compare(route.error, "")
            const page = createTemporaryObject(profilePageComponent, root, {route: route})
            waitForRendering(page)
            verify(findChild(page, "topBarSlot").visible)
            const error = findChild(page, "profileError")
            verify(error !== null && error.visible)
            compare(error.text, l10n.errorMessage("No session is open"))
        }

        // Without a session the own profile stays empty.
        function test_ownProfileEmptyWithoutSession() {
            const page = createTemporaryObject(ownProfileComponent, root)
            waitForRendering(page)
            verify(!findChild(page, "userContactProfile").visible)
            verify(!findChild(page, "profileBusyOverlay").visible)
        }
    }
}

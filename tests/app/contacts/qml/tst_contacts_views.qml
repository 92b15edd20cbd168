import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta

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
        id: panelComponent
        ProfileDetailsPanel { width: 300 }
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

    TestCase {
        name: "ContactsViews"
        when: windowShown

        readonly property var l10n: EngineContext.l10n.localizations

        function init() {
            failOnWarning(/.*/)
        }

        function tabLabels(dashboard) {
            const labels = []
            for (const kind of dashboard.dashboardState.tabs)
                labels.push(findChild(dashboard, "contactTab_" + kind).text)
            return labels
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
    }
}

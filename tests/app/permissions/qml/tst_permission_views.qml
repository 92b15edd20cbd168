import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Permissions
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        name: "PermissionViews"
        when: windowShown

        readonly property AppRouter router: EngineContext.router
        readonly property var l10n: EngineContext.l10n.localizations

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

        // The pager opened over the terms page, once its pages have loaded.
        function openPager(app) {
            router.go("/licensing")
            router.push("/permission-requests-sign-in")
            tryVerify(() => topItem(app) && topItem(app).objectName === "permissionRequests"
                      && !topItem(app).pagerState.loading)
            // The stack takes no input while it moves.
            tryCompare(findChild(app, "rootStack"), "busy", false)
            return topItem(app)
        }

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            devicePermissions.reset()
        }

        function cleanup() {
            devicePermissions.reset()
        }

        function test_onePagePerMissingPermission() {
            devicePermissions.setStatus("camera", "denied")
            const app = createApp()
            const page = openPager(app)
            verify(findChild(page, "indicatorBar_0") !== null)
            compare(findChild(page, "indicatorBar_1"), null)
            const cameraPage = findChild(page, "permissionPage_camera")
            verify(cameraPage !== null)
            compare(findChild(cameraPage, "pageTitle").text, l10n.permissionRequestCameraTitle)
            compare(findChild(page, "permissionsTitle").text, l10n.permissionRequestTitle)
            mouseClick(findChild(page, "permissionNext"))
            tryCompare(router, "location", "/sign-in")
            verify(devicePermissions.calls().indexOf("request:camera") >= 0)
        }

        // Nothing missing: on to the next page, and back from it past the pager.
        function test_everythingGrantedPassesThrough() {
            const app = createApp()
            router.go("/licensing")
            router.push("/permission-requests-sign-up")
            tryCompare(router, "location", "/sign-up-choice")
            router.pop()
            tryCompare(router, "location", "/licensing")
        }

        function test_nextMovesThroughThePages() {
            devicePermissions.setStatus("microphone", "denied")
            devicePermissions.setStatus("bluetoothConnect", "denied")
            const app = createApp()
            const page = openPager(app)
            compare(page.pagerState.pages, ["microphone", "bluetooth"])
            const first = findChild(page, "indicatorBar_0")
            tryCompare(first, "width", 20)
            mouseClick(findChild(page, "permissionNext"))
            tryCompare(page.pagerState, "currentIndex", 1)
            tryCompare(first, "width", 8)
            tryCompare(findChild(page, "indicatorBar_1"), "width", 20)
            tryCompare(findChild(page, "pagesStrip"), "x", -findChild(page, "permissionPage_bluetooth").width)
        }

        // Still missing after the pages: the warning, "Continue" counting down
        // from five; "Back" loads the pages again.
        function test_warningCountsDownAndBackReloads() {
            devicePermissions.setRequestGrants(false)
            devicePermissions.setStatus("microphone", "denied")
            const app = createApp()
            const page = openPager(app)
            mouseClick(findChild(page, "permissionNext"))
            const warning = findChild(page, "permissionWarning")
            verify(warning !== null)
            tryCompare(warning, "opened", true)
            compare(page.pagerState.warningShowing, true)
            const proceed = findChild(warning.contentItem, "warningContinue")
            compare(proceed.enabled, false)
            compare(findChild(warning.contentItem, "warningCountdown").text, " (5)")
            verify(findChild(warning.contentItem, "warningRow_microphone") !== null)
            compare(findChild(warning.contentItem, "warningRow_camera"), null)
            tryCompare(findChild(warning.contentItem, "warningCountdown"), "text", " (4)", 2000)

            devicePermissions.setStatus("microphone", "granted")
            devicePermissions.setStatus("camera", "denied")
            mouseClick(findChild(warning.contentItem, "warningCancel"))
            tryCompare(warning, "visible", false)
            tryCompare(page.pagerState, "pages", ["camera"])
            compare(page.pagerState.currentIndex, 0)
            compare(router.location, "/permission-requests-sign-in")
        }

        function test_warningContinueAfterFiveSeconds() {
            devicePermissions.setRequestGrants(false)
            devicePermissions.setStatus("notifications", "denied")
            const app = createApp()
            const page = openPager(app)
            mouseClick(findChild(page, "permissionNext"))
            const warning = findChild(page, "permissionWarning")
            tryCompare(warning, "opened", true)
            const proceed = findChild(warning.contentItem, "warningContinue")
            tryCompare(proceed, "enabled", true, 7000)
            verify(!findChild(warning.contentItem, "warningCountdown").visible)
            mouseClick(proceed)
            tryCompare(router, "location", "/sign-in")
            tryCompare(warning, "visible", false)
        }

        function test_failedActionShowsMessage() {
            devicePermissions.setStatus("camera", "permanentlyDenied")
            devicePermissions.setSettingsOpen(false)
            const app = createApp()
            const page = openPager(app)
            mouseClick(findChild(page, "permissionNext"))
            tryVerify(() => findChild(page, "pageMessage") && findChild(page, "pageMessage").text
                      === l10n.permissionRequestActionFailed)
            const warning = findChild(page, "permissionWarning")
            tryCompare(warning, "opened", true)
            warning.close()
            tryCompare(page.pagerState, "warningShowing", false)
        }

        Component {
            id: listComponent
            PermissionRequestList {
                width: 600
            }
        }

        function test_listRows_data() {
            return [ { tag: "dark", dark: true }, { tag: "light", dark: false } ]
        }
        function test_listRows(data) {
            devicePermissions.setRequestGrants(false)
            devicePermissions.setStatus("microphone", "denied")
            devicePermissions.setStatus("camera", "permanentlyDenied")
            const list = createTemporaryObject(listComponent, root, { dark: data.dark })
            verify(list !== null)
            const button = row => findChild(findChild(list, row), "permissionButton")
            compare(button("microphoneRow").text, l10n.permissionRequestReview)
            compare(button("notificationsRow").text, l10n.permissionRequestManage)
            compare(button("cameraRow").text, l10n.permissionRequestReview)
            compare(findChild(list, "mediaRow").permissions, ["photos", "videos"])
            mouseClick(button("microphoneRow"))
            tryCompare(button("microphoneRow"), "text", l10n.permissionRequestGrant)
            mouseClick(button("cameraRow"))
            tryCompare(button("cameraRow"), "text", l10n.permissionRequestOpenSettings)
            verify(devicePermissions.calls().indexOf("openSettings") >= 0)
        }
    }
}

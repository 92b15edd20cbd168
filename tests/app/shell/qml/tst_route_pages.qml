import QtQuick
import QtTest
import Mervanta
import "../../../support/qml/view_warnings.js" as ViewWarnings

// Every route's page: its URL names a view of the module that loads, and the
// view builds over the page the router makes for the route (its parameters
// and the extra it asks for), without an error or a warning. A moved or
// renamed file, or a page that no longer builds over its route, fails here
// and not when a user opens the route.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "RoutePages"
        when: windowShown

        // Besides the warnings no view test fails on: the media viewer's
        // player, started as its page builds, waits at most 300 ms for the
        // GUI thread to set up its video surface and says so when it gives
        // up. Here the GUI thread is building the next page at once, every
        // page back to back; the page that played is already gone.
        function init() {
            failOnWarning(new RegExp(ViewWarnings.anyViewWarning.source.replace(
                "^(?!", "^(?!Failed to start video surface due to main thread blocked\\.$|")))
        }

        function test_everyPageLoads() {
            const pages = testHost.routePages()
            verify(pages.length > 10, "only " + pages.length + " pages")
            for (const url of pages) {
                const component = Qt.createComponent(url)
                verify(component.status === Component.Ready, url + ": " + component.errorString())
                component.destroy()
            }
        }

        function test_everyPageBuildsOverItsRoute() {
            const cases = testHost.routeCases()
            compare(cases.map(c => c.page).sort(), testHost.routePages().sort())
            for (const c of cases) {
                const page = testHost.openRoute(c.definition)
                verify(page !== null, c.location + ": no page")
                compare(page.error, "", c.location)
                compare(page.page.toString(), c.page, c.location)
                const component = Qt.createComponent(c.page)
                verify(component.status === Component.Ready, c.page + ": " + component.errorString())
                const view = component.createObject(root, { route: page, width: root.width, height: root.height })
                verify(view !== null, c.location + ": " + c.page + " was not created")
                wait(0)
                view.destroy()
                component.destroy()
                wait(0)
            }
        }
    }
}

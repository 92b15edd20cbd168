import QtQuick
import QtTest
import Mervanta

// Every route's page: its URL names a view of the module that loads without
// an error or a warning (a moved or renamed file fails here, not when a user
// opens the route).
TestCase {
    name: "RoutePages"

    function test_everyPageLoads() {
        const pages = testHost.routePages()
        verify(pages.length > 10, "only " + pages.length + " pages")
        for (const url of pages) {
            const component = Qt.createComponent(url)
            verify(component.status === Component.Ready, url + ": " + component.errorString())
            component.destroy()
        }
    }
}

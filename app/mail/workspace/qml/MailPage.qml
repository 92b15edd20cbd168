pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The page of "/mail": in a window at least 800 wide the call banner stands
// above the workspace (below 800 the narrow top bar carries it). The page
// stays on its branch's stack, but the workspace lives only while the mail
// branch is the one shown: leaving the branch disposes it (its use of the
// mail store with the folders and mails read, its views, and, once no
// workspace is left, the spare compose window), so what the visit read is
// given back; coming back makes a new workspace.
Page {
    id: page

    required property RoutePage route
    // Whether this page is on the navigator of the branch shown.
    readonly property bool branchShown: {
        const router = EngineContext.router
        return router !== null
               && Array.from(router.branchNavigator(router.currentBranch).pages).indexOf(page.route) >= 0
    }
    // The workspace while the branch is shown, else null.
    property MailWorkspace workspace: null
    readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
    readonly property bool wide: windowWidth >= 800

    objectName: "mailPage"
    background: null
    // The back button reaches the workspace when nothing above the page
    // can close.
    Component.onCompleted: {
        page.route.setBackHandler(() => page.workspace !== null && page.workspace.handleBack())
        page.follow()
    }
    onBranchShownChanged: page.follow()

    // Made and destroyed here, not by a repeater: destroy() marks the
    // workspace's whole tree as going, so none of its bindings runs while
    // it goes (a repeater first clears the ids its views are bound to).
    function follow() {
        if (page.branchShown && page.workspace === null) {
            page.workspace = workspaceComponent.createObject(column) as MailWorkspace
        } else if (!page.branchShown && page.workspace !== null) {
            const going = page.workspace
            page.workspace = null
            going.destroy()
        }
    }

    Component {
        id: workspaceComponent
        MailWorkspace {
            width: page.width
            height: page.height - banner.height
            windowWidth: page.windowWidth
        }
    }

    Column {
        id: column
        anchors.fill: parent
        CallBanner {
            id: banner
            objectName: "mailCallBanner"
            width: parent.width
            visible: page.wide
            height: visible ? implicitHeight : 0
        }
    }
}

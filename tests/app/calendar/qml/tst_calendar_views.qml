import QtQuick
import QtQuick.Controls
import QtTest
import Mervanta
import Mervanta.Calendar
import "../../../support/qml/view_warnings.js" as ViewWarnings

Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: monthComponent
        CalendarMonthView {
            width: 700
            height: 500
            localeName: "en_US"
        }
    }
    Component {
        id: gridComponent
        CalendarTimeGridView {
            width: 900
            height: 600
            localeName: "en_US"
            dayTappable: true
        }
    }
    Component {
        id: agendaComponent
        CalendarAgendaView {
            width: 500
            height: 500
            localeName: "en_US"
        }
    }
    Component {
        id: workspaceComponent
        CalendarWorkspace {
            width: 1200
            height: 800
            windowWidth: 1200
        }
    }
    SignalSpy { id: openSpy; signalName: "openEvent" }
    SignalSpy { id: createSpy; signalName: "createEvent" }
    SignalSpy { id: daySpy; signalName: "showDay" }

    TestCase {
        name: "CalendarViews"
        when: windowShown

        function at(month, day, hour, minute) {
            return new Date(2026, month - 1, day, hour || 0, minute || 0)
        }
        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
            calendarHost.reset()
            openSpy.clear()
            createSpy.clear()
            daySpy.clear()
        }
        function findAll(item, name, found) {
            found = found || []
            if (item.objectName === name && item.visible)
                found.push(item)
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                findAll(children[i], name, found)
            if (item.contentItem && item.contentItem.parent !== item)
                findAll(item.contentItem, name, found)
            return found
        }

        function test_monthRowsFollowTheMonthAndHeight() {
            const view = createTemporaryObject(monthComponent, root, { focusedDate: at(2, 14) })
            const model = findChild(view, "monthModel")
            compare(model.weeks, 4)
            compare(model.rowCount(), 28)
            view.focusedDate = at(8, 31)
            compare(model.weeks, 6)
            compare(view.geometry.scrolling, true)
            view.focusedDate = at(3, 15)
            compare(model.weeks, 5)
            fuzzyCompare(view.geometry.rowHeight, 93.58, 1e-9)
            compare(view.geometry.scrolling, false)
            view.focusedDate = at(8, 1)
            view.height = 400
            compare(view.geometry.rowHeight, 84)
            compare(view.geometry.gap, 16)
            const scroller = findChild(view, "monthScroller")
            verify(scroller.interactive)
            verify(scroller.contentHeight > scroller.height)
            // Before the month has weeks: unscrolled rows of the usual height.
            const none = model.geometry(0, 300)
            compare(none.scrolling, false)
            compare(none.rowHeight, 84)
            compare(none.gap, 0)
        }

        function test_cellsShowWhatFitsAndCountTheRest() {
            calendarHost.add("One", at(3, 10, 9), at(3, 10, 10))
            calendarHost.add("Two", at(3, 10, 11), at(3, 10, 12))
            calendarHost.add("Three", at(3, 10, 13), at(3, 10, 14))
            // March 2026 has five weeks: rows of 92 leave a body of 62 under
            // the 26-high top line. (A body under 22 is only reached by the
            // cell's own rule; rows never get that low.)
            const view = createTemporaryObject(monthComponent, root, { focusedDate: at(3, 10), height: 32.1 + 5 * 92 })
            tryVerify(() => findAll(view, "moreRow").length === 1)
            let busy = null
            for (const cell of findAll(view, "monthCell"))
                if (cell.eventCount === 3)
                    busy = cell
            verify(busy)
            compare(findChild(busy, "cellBody").height, 62)
            compare(busy.fit.shown, 1)
            compare(busy.fit.more, 2)
            compare(findAll(busy, "moreRow")[0].children[0].text, "+2 more")
            const under = findChild(view, "monthModel").cellFit(3, 21)
            compare(under.shown, 0)
            compare(under.more, 3)
        }

        function test_gridPlacesBlocksAndCreatesOnTaps() {
            calendarHost.add("Early", at(3, 10, 9), at(3, 10, 9, 5))
            calendarHost.add("Next", at(3, 10, 9, 10), at(3, 10, 9, 40))
            calendarHost.add("Night", at(3, 10, 22), at(3, 11, 2))
            const view = createTemporaryObject(gridComponent, root, { firstDay: at(3, 8), dayCount: 7 })
            createSpy.target = view
            daySpy.target = view
            compare(view.scroller.contentY, 336)
            const model = findChild(view, "gridModel")
            tryVerify(() => model.days[2].blocks.length === 3)
            const blocks = model.days[2].blocks
            compare(blocks[0].height, 22)
            compare(blocks[0].columns, 2)
            compare(blocks[1].column, 1)
            compare(model.days[3].blocks.length, 1)
            compare(model.days[3].blocks[0].top, 0)
            compare(model.days[3].blocks[0].height, 96)

            const columns = findAll(view, "dayColumn")
            compare(columns.length, 7)
            const spot = findChild(columns[1], "emptySpot")
            mouseClick(spot, 10, 500)
            compare(createSpy.count, 1)
            compare(createSpy.signalArguments[0][0].getHours(), 10)
            compare(createSpy.signalArguments[0][0].getDate(), 9)
            view.scroller.contentY = view.scroller.contentHeight - view.scroller.height
            mouseClick(spot, 10, 1110)
            compare(createSpy.signalArguments[1][0].getHours(), 23)

            const labels = findAll(view, "dayLabel")
            mouseClick(labels[4])
            compare(daySpy.count, 1)
            compare(daySpy.signalArguments[0][0].getDate(), 12)
        }

        function test_headerFallsBackToShorterLabels() {
            const view = createTemporaryObject(gridComponent, root, { firstDay: at(3, 8), dayCount: 7 })
            const header = findChild(view, "gridHeader")
            compare(view.headerChoice, 0)
            compare(header.height, 32)
            view.width = 64 + 16 + 7 * 60
            compare(view.headerChoice, 1)
            compare(header.height, 32)
            view.width = 64 + 16 + 7 * 30
            compare(view.headerChoice, 2)
            compare(header.height, 44)
        }

        function test_agendaShowsItsEmptyStateOnlyWhileSearching() {
            calendarHost.add("Dentist", at(3, 10, 9), at(3, 10, 10), "Main St")
            const view = createTemporaryObject(agendaComponent, root, { from: at(3, 1), to: at(4, 1) })
            const empty = findChild(view, "agendaEmpty")
            const model = findChild(view, "agendaModel")
            compare(model.count, 31)
            verify(!empty.visible)
            view.query = "  nothing "
            compare(model.count, 0)
            verify(empty.visible)
            view.query = " DENT"
            tryCompare(model, "count", 1)
            verify(!empty.visible)
            tryVerify(() => findAll(view, "eventDetail").length === 1)
            compare(findAll(view, "eventDetail")[0].text.replace(/\s/g, " "), "9:00 AM - 10:00 AM · Main St")
        }

        function test_workspaceMakesAFreshGridForWeekAndDay() {
            const workspace = createTemporaryObject(workspaceComponent, root)
            const ws = workspace.workspaceState
            ws.view = CalendarWorkspaceState.Week
            let grid = findChild(workspace, "weekGrid")
            verify(grid)
            grid.scroller.contentY = 700
            ws.shift(1)
            compare(grid.scroller.contentY, 700)
            ws.view = CalendarWorkspaceState.Day
            grid = findChild(workspace, "dayGrid")
            verify(grid)
            compare(grid.scroller.contentY, 336)
            compare(grid.dayCount, 1)
        }

        function test_dialogFieldsApplyTheReplacementTable() {
            calendarHost.useReplacement("teh", "the")
            const workspace = createTemporaryObject(workspaceComponent, root)
            mouseClick(findChild(workspace, "newEventButton"))
            const dialog = workspace.eventDialog
            tryCompare(dialog, "opened", true)
            const state = dialog.eventState
            const fields = [["eventTitle", "title"], ["eventLocation", "location"], ["eventNotes", "notes"]]
            for (const [name, value] of fields) {
                const field = findChild(dialog, name)
                field.forceActiveFocus()
                tryVerify(() => field.activeFocus)
                for (const key of [Qt.Key_T, Qt.Key_E, Qt.Key_H, Qt.Key_Space, Qt.Key_A])
                    keyClick(key)
                compare(field.text, "the a", name)
                compare(state[value], "the a", name)
                compare(field.cursorPosition, 5, name)
            }
            // Off while spell checking is off.
            calendarHost.useReplacement("", "")
            const title = findChild(dialog, "eventTitle")
            title.forceActiveFocus()
            for (const key of [Qt.Key_Space, Qt.Key_T, Qt.Key_E, Qt.Key_H, Qt.Key_Period])
                keyClick(key)
            compare(title.text, "the a teh.")
            dialog.close()
        }

        // A day picked in the event dialog's date picker is the dialog's:
        // the month grid behind it gets no tap and stays in the month view.
        function test_pickedDayStaysInThePicker() {
            const workspace = createTemporaryObject(workspaceComponent, root)
            const ws = workspace.workspaceState
            ws.view = CalendarWorkspaceState.Month
            ws.focus(at(3, 12))
            waitForRendering(workspace)
            mouseClick(findChild(workspace, "newEventButton"))
            const dialog = workspace.eventDialog
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog, "startDate"))
            const picker = findAll(dialog, "calendarDatePicker")[0] || findChild(dialog, "calendarDatePicker")
            tryCompare(picker, "opened", true)
            const days = findAll(picker.contentItem, "pickerDay")
            // The 20th of the shown month.
            const day = days.find(d => d.Accessible.name === "20" && d.opacity === 1)
            verify(day !== undefined)
            mouseClick(day)
            tryCompare(picker, "opened", false)
            compare(dialog.eventState.startDate.getDate(), 20)
            wait(50)
            compare(ws.view, CalendarWorkspaceState.Month)
            verify(dialog.opened)
            dialog.close()
        }

        function test_dialogChecksTheRangeAndSaves() {
            const workspace = createTemporaryObject(workspaceComponent, root)
            const ws = workspace.workspaceState
            ws.focus(at(3, 12))
            const newButton = findChild(workspace, "newEventButton")
            mouseClick(newButton)
            const dialog = workspace.eventDialog
            tryCompare(dialog, "opened", true)
            const save = findChild(dialog, "saveEvent")
            verify(!save.enabled)
            const state = dialog.eventState
            compare(state.start, at(3, 12, 9))
            compare(state.end, at(3, 12, 10))
            const title = findChild(dialog, "eventTitle")
            tryVerify(() => title.activeFocus)
            keyClick(Qt.Key_D)
            keyClick(Qt.Key_E)
            verify(save.enabled)
            state.pickEndTime(8, 0)
            const error = findChild(dialog, "rangeError")
            verify(error.visible)
            compare(error.text, "End must be after start")
            verify(!save.enabled)
            state.pickEndTime(10, 30)
            mouseClick(save)
            tryCompare(dialog, "opened", false)
            compare(calendarHost.addedCount(), 1)
            compare(calendarHost.lastAdded().title, "de")
            verify(!calendarHost.lastAdded().hasLocation)
        }

        // The dialog's texts are in its font, as its fields and buttons.
        function test_dialogTextsInTheDialogsFont() {
            const workspace = createTemporaryObject(workspaceComponent, root)
            workspace.workspaceState.focus(at(3, 12))
            const dialog = workspace.eventDialog
            dialog.font.family = "Roboto"
            mouseClick(findChild(workspace, "newEventButton"))
            tryCompare(dialog, "opened", true)
            const texts = []
            const walk = (item) => {
                if (item instanceof Text && item.visible)
                    texts.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(dialog.contentItem)
            verify(texts.length >= 3)
            for (const text of texts)
                compare(text.font.family, "Roboto", text.text)
            dialog.close()
        }

        // Space on the focused save button saves once: the button stays off
        // while the dialog closes, so the Space and Enter keys that follow
        // write nothing more.
        function test_saveByKeyWritesOnce() {
            const workspace = createTemporaryObject(workspaceComponent, root)
            workspace.workspaceState.focus(at(3, 12))
            mouseClick(findChild(workspace, "newEventButton"))
            const dialog = workspace.eventDialog
            tryCompare(dialog, "opened", true)
            const title = findChild(dialog, "eventTitle")
            tryVerify(() => title.activeFocus)
            keyClick(Qt.Key_D)
            const save = findChild(dialog, "saveEvent")
            save.forceActiveFocus()
            verify(save.activeFocus)
            keyClick(Qt.Key_Space)
            tryVerify(() => !save.enabled)
            for (let i = 0; i < 5; ++i) {
                keyClick(Qt.Key_Space)
                keyClick(Qt.Key_Return)
            }
            tryCompare(dialog, "opened", false)
            wait(20)
            compare(calendarHost.addedCount(), 1)
            compare(calendarHost.editedCount(), 0)
        }
    }
}

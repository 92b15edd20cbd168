pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQml.Models
import Mervanta
import Mervanta.Mail

// The mail editor's toolbar strip: the caller's own buttons, the emoji and
// formatting-marks buttons, then the standard tools in this order: undo,
// redo, font family, font size, bold, italic, underline, clear formatting,
// four alignments, heading menu, numbered list, bullet list, quote, link.
// After any button the editor gets the keyboard focus back (`afterPress`).
Item {
    id: strip

    required property MailEditorState editorState
    required property TextEdit textEdit
    // The caller's buttons: {glyph, tip, action, and optionally enabled
    // (true when left out) and name (the object name)} each.
    property var customButtons: []
    property bool emojiOpen: false
    readonly property alias fontMenu: fontMenu
    readonly property alias sizeMenu: sizeMenu
    readonly property alias headingMenu: headingMenu
    readonly property alias row: tools

    signal emojiToggled(bool open)
    signal afterPress()

    // The standard tools' texts: tooltips and accessible names.
    readonly property var standardTips: ({
        undo: Tr.mailUndo, redo: Tr.mailRedo, bold: Tr.mailBold, italic: Tr.mailItalic,
        underline: Tr.mailUnderline, clear: Tr.mailClearFormatting, left: Tr.mailAlignLeft,
        center: Tr.mailAlignCenter, right: Tr.mailAlignRight, justify: Tr.mailAlignJustify,
        heading: Tr.mailHeadingStyle, ordered: Tr.mailNumberedList, bullet: Tr.mailBulletList,
        quote: Tr.mailQuote, link: Tr.mailLink
    })

    function toggle(key, value) {
        const current = strip.editorState.attribute(key)
        strip.editorState.setAttribute(key, current === value ? null : value)
        strip.afterPress()
    }

    // A button reached by Tab scrolls into the strip's view.
    readonly property Item focusedItem: strip.Window.activeFocusItem
    onFocusedItemChanged: {
        const item = strip.focusedItem
        if (item === null || item.parent !== tools)
            return
        if (item.x < scroller.contentX)
            scroller.contentX = item.x
        else if (item.x + item.width > scroller.contentX + scroller.width)
            scroller.contentX = Math.min(item.x + item.width, scroller.contentWidth) - scroller.width
    }

    objectName: "mailEditorToolbar"
    implicitHeight: 61.6
    implicitWidth: tools.implicitWidth

    MailToolbarScroll { id: wheelScroll }

    Flickable {
        id: scroller

        objectName: "mailToolbarScroller"

        anchors.fill: parent
        contentWidth: tools.implicitWidth
        contentHeight: height
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar { policy: hover.hovered ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        HoverHandler { id: hover }

        Row {
            id: tools

            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Repeater {
                model: strip.customButtons
                delegate: MailToolbarButton {
                    // A caller's button: {glyph, tip, action, enabled, name}.
                    required property var modelData
                    objectName: modelData.name !== undefined ? modelData.name : ""
                    glyph: modelData.glyph
                    tip: modelData.tip
                    enabled: modelData.enabled !== false
                    onClicked: { modelData.action(); strip.afterPress() }
                }
            }
            MailToolbarButton {
                objectName: "emojiButton"
                glyph: "\u263A"
                tip: Tr.mailInsertEmoji
                selected: strip.emojiOpen
                onClicked: { strip.emojiToggled(!strip.emojiOpen); strip.afterPress() }
            }
            MailToolbarButton {
                objectName: "marksButton"
                glyph: "\u00B6"
                tip: Tr.mailShowFormattingMarks
                selected: strip.editorState.formattingMarks
                onClicked: { strip.editorState.formattingMarks = !strip.editorState.formattingMarks; strip.afterPress() }
            }
            MailToolbarButton {
                objectName: "undoButton"
                glyph: "\u21B6"
                tip: strip.standardTips.undo
                enabled: strip.editorState.canUndo
                onClicked: { strip.editorState.undo(); strip.afterPress() }
            }
            MailToolbarButton {
                objectName: "redoButton"
                glyph: "\u21B7"
                tip: strip.standardTips.redo
                enabled: strip.editorState.canRedo
                onClicked: { strip.editorState.redo(); strip.afterPress() }
            }
            MailToolbarButton {
                id: fontButton

                objectName: "fontButton"
                width: 120
                glyph: strip.editorState.fontLabel
                tip: Tr.mailFontFamily
                font.pixelSize: 14
                onClicked: fontMenu.popup(fontButton, 0, fontButton.height)

                PaneMenu {
                    id: fontMenu

                    Instantiator {
                        model: strip.editorState.fontMenu(Tr.mailResetFont)
                        onObjectAdded: (index, object) => fontMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => fontMenu.removeItem(object)
                        delegate: PaneMenuItem {
                            // A font entry: {label, value}.
                            required property var modelData
                            text: modelData.label
                            onTriggered: { strip.editorState.chooseFont(modelData.value); strip.afterPress() }
                        }
                    }
                }
            }
            MailToolbarButton {
                id: sizeButton

                objectName: "sizeButton"
                width: 72
                glyph: strip.editorState.sizeLabel
                tip: Tr.mailFontSize
                font.pixelSize: 14
                onClicked: sizeMenu.popup(sizeButton, 0, sizeButton.height)

                PaneMenu {
                    id: sizeMenu

                    Instantiator {
                        model: strip.editorState.sizeMenu(Tr.mailResetSize)
                        onObjectAdded: (index, object) => sizeMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => sizeMenu.removeItem(object)
                        delegate: PaneMenuItem {
                            // A size entry: {label, value}.
                            required property var modelData
                            text: modelData.label
                            onTriggered: { strip.editorState.chooseSize(modelData.value); strip.afterPress() }
                        }
                    }
                }
            }
            MailToolbarButton { objectName: "boldButton"; glyph: "B"; font.bold: true; tip: strip.standardTips.bold; onClicked: strip.toggle("bold", true) }
            MailToolbarButton { objectName: "italicButton"; glyph: "I"; font.italic: true; tip: strip.standardTips.italic; onClicked: strip.toggle("italic", true) }
            MailToolbarButton { objectName: "underlineButton"; glyph: "U"; font.underline: true; tip: strip.standardTips.underline; onClicked: strip.toggle("underline", true) }
            MailToolbarButton {
                objectName: "clearButton"
                glyph: "T\u0338"
                tip: strip.standardTips.clear
                onClicked: { strip.editorState.clearFormatting(); strip.afterPress() }
            }
            MailToolbarButton { objectName: "alignLeftButton"; iconName: "align_left"; tip: strip.standardTips.left; onClicked: strip.toggle("align", null) }
            MailToolbarButton { objectName: "alignCenterButton"; iconName: "align_center"; tip: strip.standardTips.center; onClicked: strip.toggle("align", "center") }
            MailToolbarButton { objectName: "alignRightButton"; iconName: "align_right"; tip: strip.standardTips.right; onClicked: strip.toggle("align", "right") }
            MailToolbarButton { objectName: "alignJustifyButton"; iconName: "align_justify"; tip: strip.standardTips.justify; onClicked: strip.toggle("align", "justify") }
            MailToolbarButton {
                id: headingButton

                objectName: "headingButton"
                glyph: "H"
                tip: strip.standardTips.heading
                onClicked: headingMenu.popup(headingButton, 0, headingButton.height)

                PaneMenu {
                    id: headingMenu

                    Instantiator {
                        model: [0, 1, 2, 3, 4, 5, 6]
                        onObjectAdded: (index, object) => headingMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => headingMenu.removeItem(object)
                        delegate: PaneMenuItem {
                            required property int modelData
                            text: modelData === 0 ? Tr.mailNormalText : Tr.mailHeadingLevel(modelData)
                            onTriggered: {
                                strip.editorState.setAttribute("header", modelData === 0 ? null : modelData)
                                strip.afterPress()
                            }
                        }
                    }
                }
            }
            MailToolbarButton { objectName: "orderedButton"; glyph: "1."; tip: strip.standardTips.ordered; onClicked: strip.toggle("list", "ordered") }
            MailToolbarButton { objectName: "bulletButton"; glyph: "\u2022"; tip: strip.standardTips.bullet; onClicked: strip.toggle("list", "bullet") }
            MailToolbarButton { objectName: "quoteButton"; glyph: "\u201D"; tip: strip.standardTips.quote; onClicked: strip.toggle("blockquote", true) }
            MailToolbarButton {
                id: linkButton

                objectName: "linkButton"
                glyph: "\u{1F517}"
                tip: strip.standardTips.link
                onClicked: linkPopup.open()

                Popup {
                    id: linkPopup

                    y: linkButton.height
                    onOpened: linkField.text = strip.editorState.attribute("link") || ""
                    TextField {
                        id: linkField

                        objectName: "linkField"
                        width: 260
                        placeholderText: "https://"
                        Accessible.name: strip.standardTips.link
                        onAccepted: {
                            strip.editorState.setAttribute("link", linkField.text.trim() === "" ? null : linkField.text.trim())
                            linkPopup.close()
                            strip.afterPress()
                        }
                    }
                }
            }
        }
    }

    // A vertical wheel turn moves the buttons sideways; over a toolbar that
    // fits, the turn goes on to what scrolls around it. Presses go through.
    MouseArea {
        objectName: "mailToolbarWheel"
        anchors.fill: scroller
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            wheel.accepted = wheelScroll.wheel(scroller, wheel.angleDelta, wheel.pixelDelta)
        }
    }

    // A button that takes the keyboard focus is scrolled into sight.
    Connections {
        target: strip.Window.window

        function onActiveFocusItemChanged() {
            const window = strip.Window.window
            const item = window ? window.activeFocusItem : null
            if (item && item.parent === tools)
                strip.bringIntoView(item)
        }
    }

    // Scrolls the row so that `item` (one of its buttons) shows whole.
    function bringIntoView(item) {
        const start = item.x
        const end = item.x + item.width
        const room = scroller.width - 2 * strip.edgeWidth
        if (start < scroller.contentX + strip.edgeWidth)
            scroller.contentX = Math.max(0, start - strip.edgeWidth)
        else if (end > scroller.contentX + strip.edgeWidth + room)
            scroller.contentX = Math.min(scroller.contentWidth - scroller.width, end + strip.edgeWidth - scroller.width)
    }

    // Where the row is cut, its edge fades and an arrow moves it on by most
    // of a width: the sign that more buttons lie beyond.
    readonly property real edgeWidth: 32
    readonly property bool cutAtStart: scroller.contentX > 0.5
    readonly property bool cutAtEnd: scroller.contentX < scroller.contentWidth - scroller.width - 0.5
    // The colour behind the strip, into which its cut edges fade.
    property color backdrop: Theme.surface

    component Edge: Item {
        id: edge

        // -1: the start of the row (left), 1: its end (right).
        required property int direction

        width: strip.edgeWidth
        height: scroller.height
        y: scroller.y

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: edge.direction < 0 ? strip.backdrop : Qt.rgba(strip.backdrop.r, strip.backdrop.g, strip.backdrop.b, 0) }
                GradientStop { position: 0.6; color: strip.backdrop }
                GradientStop { position: 1; color: edge.direction < 0 ? Qt.rgba(strip.backdrop.r, strip.backdrop.g, strip.backdrop.b, 0) : strip.backdrop }
            }
        }
        // Pointer only: the keyboard reaches every button by itself.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                const step = Math.max(40, scroller.width - 2 * strip.edgeWidth - 40)
                scroller.contentX = Math.max(0, Math.min(scroller.contentWidth - scroller.width,
                                                         scroller.contentX + edge.direction * step))
            }
        }
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: Assets.tinted("qrc:/mail/editor/icons/" + (edge.direction < 0 ? "chevron_left" : "chevron_right")
                                  + ".svg", Theme.onSurface)
            sourceSize.width: 40
            sourceSize.height: 40
        }
        Accessible.ignored: true
    }

    Edge {
        objectName: "mailToolbarScrollStart"
        direction: -1
        x: scroller.x
        visible: strip.cutAtStart
    }
    Edge {
        objectName: "mailToolbarScrollEnd"
        direction: 1
        x: scroller.x + scroller.width - width
        visible: strip.cutAtEnd
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Input

// The secure keyboard panel: the toolbar or the suggestion row, the keys of
// the current layout and page, and over them the swipe trail, the cursor
// overlay, the accent pop-up and the language picker. Touches of the keys
// area go to the panel's state, which tells taps, long presses and swipes
// apart; the keys have no gesture handling of their own.
Rectangle {
    id: panel

    readonly property SecureKeyboardState keyboardState: keyboard
    readonly property bool dark: Theme.dark
    readonly property real unit: keyboard.unit
    readonly property color panelColor: dark ? "#202224" : "#e7e9eb"
    readonly property color keyColor: dark ? "#333638" : "#ffffff"
    readonly property color pressedKeyColor: dark ? "#4a4d50" : "#d0d3d6"
    property real bottomInset: 0

    function withAlpha(colour, alpha) {
        return Qt.rgba(colour.r, colour.g, colour.b, alpha / 255)
    }
    // A special key's fill: the normal fill mixed 15 % toward black.
    function darker(colour) {
        return Qt.rgba(colour.r * 0.85, colour.g * 0.85, colour.b * 0.85, 1)
    }

    objectName: "secure-keyboard-panel"
    color: panelColor
    Behavior on color { ColorAnimation { duration: 200 } }
    LayoutMirroring.enabled: keyboard.rightToLeft
    LayoutMirroring.childrenInherit: true

    SecureKeyboardState {
        id: keyboard

        appLanguage: EngineContext.l10n.localeName.split(/[_-]/)[0]
        l10n: EngineContext.l10n
        shortestSide: panel.Window.window ? Math.min(panel.Window.width, panel.Window.height)
                                          : Math.min(panel.width, panel.height)
        keysWidth: keysArea.width
    }

    // The top border line.
    Rectangle {
        width: parent.width
        height: 1
        color: panel.withAlpha(Theme.onSurface, 32)
    }

    component Tool: AbstractButton {
        id: tool

        property string iconName: ""
        property string label: ""

        width: 48
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        contentItem: Item {
            WidgetIcon {
                anchors.centerIn: parent
                name: tool.iconName
                size: 20
                color: Theme.onSurfaceVariant
            }
        }
        background: Item {}
    }

    // The toolbar: the title, the language tool and the hide tool.
    Item {
        id: toolbar

        objectName: "secure-keyboard-toolbar"
        visible: !keyboard.showSuggestions
        width: parent.width
        height: 44

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            WidgetIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "keyboard"
                size: 18
                color: Theme.onSurfaceVariant
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.secureKeyboard
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.onSurfaceVariant
            }
        }
        Row {
            anchors.right: parent.right
            Tool {
                objectName: "secure-keyboard-change-language"
                visible: keyboard.showLanguageTool
                iconName: "language"
                label: Tr.secureKeyboardChangeLanguage
                onClicked: keyboard.openLanguagePicker()
            }
            Tool {
                objectName: "secure-keyboard-hide"
                iconName: "keyboard_hide"
                label: Tr.secureKeyboardHide
                onClicked: keyboard.hideKeyboard()
            }
        }
    }

    // The suggestion row: the hide tool and three equal slots.
    Item {
        objectName: "secure-keyboard-suggestions"
        visible: keyboard.showSuggestions
        width: parent.width
        height: 44

        Tool {
            id: hideSuggestions
            objectName: "secure-keyboard-hide-suggestions"
            iconName: "arrow_back"
            label: Tr.secureKeyboardHideSuggestions
            onClicked: keyboard.hideSuggestions()
        }
        Row {
            anchors.left: hideSuggestions.right
            anchors.right: parent.right
            height: parent.height

            Repeater {
                model: 3

                Item {
                    id: suggestion
                    required property int index
                    readonly property string word: suggestion.index < keyboard.suggestionWords.length
                                                   ? keyboard.suggestionWords[suggestion.index] : ""

                    width: (parent.width) / 3
                    height: 44

                    Rectangle {
                        visible: suggestion.index > 0
                        width: 1
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        color: panel.withAlpha(Theme.onSurface, 40)
                    }
                    AbstractButton {
                        objectName: "secure-keyboard-suggestion-" + suggestion.index
                        anchors.fill: parent
                        enabled: suggestion.word !== ""
                        Accessible.role: Accessible.Button
                        Accessible.name: suggestion.word
                        contentItem: Label {
                            text: suggestion.word
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: Theme.onSurface
                        }
                        background: Item {}
                        onClicked: keyboard.pickSuggestion(suggestion.index)
                    }
                }
            }
        }
    }

    // The keys area, always laid out left to right.
    Item {
        id: keysArea

        objectName: "secure-keyboard-keys"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        x: 14.75 * panel.unit
        y: 44 + 5.75 * panel.unit
        width: panel.width - 2 * 14.75 * panel.unit
        height: keyboard.firstRowHeight + 4 * keyboard.rowHeight

        // One item per key, kept while the number of keys stays: a press
        // or a shift redraws the keys without making them anew.
        Repeater {
            model: keyboard.keys.length

            Item {
                id: cell

                required property int index
                // A laid-out key, a map from the state (id, kind, text, x, y, width, ...).
                readonly property var modelData: keyboard.keys[index]
                readonly property bool special: ["layout", "more-symbols", "alphabet", "backspace", "return",
                                                 "shift"].indexOf(modelData.id) >= 0
                readonly property bool active: modelData.kind === "active"
                readonly property color fill: modelData.pressed ? panel.pressedKeyColor : panel.keyColor
                readonly property string shownText: modelData.id === "space" ? Tr.secureKeyboardSpace
                                                                             : modelData.text

                objectName: "secure-key-" + modelData.id
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                Accessible.role: Accessible.Button
                Accessible.name: modelData.labelKey !== "" ? Tr[modelData.labelKey] : modelData.text
                Accessible.onPressAction: keyboard.tapKey(modelData.id)

                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: (8.25 + cell.modelData.gapLeft) * panel.unit
                    anchors.rightMargin: (8.25 + cell.modelData.gapRight) * panel.unit
                    anchors.topMargin: 16.75 * panel.unit
                    anchors.bottomMargin: 16.75 * panel.unit
                    radius: 19 * panel.unit
                    color: cell.active ? panel.withAlpha(Theme.primary, cell.modelData.pressed ? 90 : 46)
                                       : cell.special ? panel.darker(cell.fill) : cell.fill
                    border.width: cell.active ? 1 : 0
                    border.color: Theme.primary

                    Label {
                        anchors.fill: parent
                        visible: cell.modelData.icon === ""
                        text: cell.shownText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 6
                        font.pixelSize: Math.max(1, (cell.shownText.length <= 2 ? 59.06
                                                     : cell.shownText.length === 3 ? 52.5 : 34.65) * panel.unit)
                        font.weight: Font.Medium
                        color: cell.active ? Theme.primary : Theme.onSurface
                        Accessible.ignored: true
                    }
                    WidgetIcon {
                        anchors.centerIn: parent
                        visible: cell.modelData.icon !== ""
                        name: cell.modelData.icon
                        size: Math.max(1, 55.13 * panel.unit)
                        color: cell.active ? Theme.primary : Theme.onSurface
                        Accessible.ignored: true
                    }
                }
            }
        }

        // Every pointer of the keys area goes to the panel's state.
        MultiPointTouchArea {
            objectName: "secure-keyboard-touch"
            anchors.fill: parent
            mouseEnabled: true
            maximumTouchPoints: 5
            onPressed: (points) => points.forEach(p => keyboard.pointerDown(p.pointId, p.x, p.y))
            onUpdated: (points) => points.forEach(p => keyboard.pointerMove(p.pointId, p.x, p.y))
            onReleased: (points) => points.forEach(p => keyboard.pointerUp(p.pointId, p.x, p.y))
            onCanceled: (points) => points.forEach(p => keyboard.pointerCancel(p.pointId))
        }

        // The swipe trail; it never takes touches and repaints on its own.
        Canvas {
            id: trail

            objectName: "secure-keyboard-swipe-trail"
            anchors.fill: parent
            visible: keyboard.swiping
            onPaint: {
                const ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                const points = keyboard.trail
                if (points.length < 2)
                    return
                ctx.strokeStyle = panel.withAlpha(Theme.primary, 170)
                ctx.lineWidth = 6
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                ctx.beginPath()
                ctx.moveTo(points[0].x, points[0].y)
                for (let i = 1; i < points.length; ++i)
                    ctx.lineTo(points[i].x, points[i].y)
                ctx.stroke()
            }
            Connections {
                target: keyboard
                function onTrailChanged() { trail.requestPaint() }
            }
        }
    }

    // Cursor mode on the space bar.
    Rectangle {
        objectName: "secure-keyboard-cursor-overlay"
        visible: keyboard.cursorMode
        anchors.fill: parent
        color: panel.withAlpha(panel.panelColor, 210)

        Column {
            anchors.centerIn: parent
            spacing: 8
            WidgetIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "open_with"
                size: 36
                color: Theme.onSurface
            }
            Label {
                text: Tr.secureKeyboardSwipeToMoveCursor
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurface
            }
        }
    }

    // The accent pop-up over a scrim.
    Rectangle {
        objectName: "secure-keyboard-accent-scrim"
        visible: accentPopup.visible
        anchors.fill: parent
        color: panel.withAlpha(panel.panelColor, 210)
    }
    Rectangle {
        id: accentPopup

        // The accent popup's characters and place, a map from the state (empty: none).
        readonly property var popup: keyboard.accentPopup
        objectName: "secure-keyboard-accent-popup"
        visible: popup.characters !== undefined
        x: keysArea.x + (popup.left || 0)
        y: keysArea.y + (popup.top || 0)
        width: visible ? popup.characters.length * popup.cellWidth : 0
        height: popup.height || 0
        radius: 8
        color: panel.dark ? "#333638" : "#ffffff"

        Row {
            anchors.fill: parent
            Repeater {
                model: accentPopup.visible ? accentPopup.popup.characters : []

                Item {
                    id: accentKey
                    required property int index
                    required property string modelData
                    width: accentPopup.popup.cellWidth
                    height: accentPopup.height

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 5
                        color: accentKey.index === accentPopup.popup.selected ? Theme.primary : "transparent"
                    }
                    Label {
                        anchors.centerIn: parent
                        text: accentKey.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.weight: Font.Medium
                        color: accentKey.index === accentPopup.popup.selected ? Theme.onPrimary : Theme.onSurface
                    }
                }
            }
        }
    }

    // The language picker over a scrim that closes it.
    Rectangle {
        objectName: "secure-keyboard-language-scrim"
        visible: keyboard.languagePickerOpen
        anchors.fill: parent
        color: panel.withAlpha(panel.panelColor, 210)

        // The scrim, not a control.
        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            onClicked: keyboard.closeLanguagePicker()
        }
        Rectangle {
            objectName: "secure-keyboard-language-popup"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -(16 + panel.bottomInset) / 2
            width: Math.min(320, parent.width - 32)
            height: Math.min(languageList.contentHeight + 16, parent.height - 32 - panel.bottomInset)
            radius: 12
            color: panel.dark ? "#333638" : "#ffffff"

            // Taps on the card stay on the card.
            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
            }

            ListView {
                id: languageList
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                clip: true
                model: keyboard.languagePickerOpen ? keyboard.languages : []
                delegate: ItemDelegate {
                    id: languageRow
                    // A language: {code, name, current}.
                    required property var modelData
                    objectName: "secure-keyboard-language-" + languageRow.modelData.code
                    width: ListView.view.width
                    height: 40
                    Accessible.name: languageRow.modelData.name
                    Accessible.checkable: true
                    Accessible.checked: languageRow.modelData.current
                    contentItem: Item {
                        Label {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: languageRow.modelData.name
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: Font.Medium
                            color: Theme.onSurface
                        }
                        WidgetIcon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: languageRow.modelData.current
                            name: "check"
                            size: 20
                            color: Theme.primary
                        }
                    }
                    onClicked: keyboard.pickLanguage(languageRow.modelData.code)
                }
            }
        }
    }
}

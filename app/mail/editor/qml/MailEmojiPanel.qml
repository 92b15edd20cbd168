import QtQuick
import Mervanta
import Mervanta.Mail

// The mail editor's emoji panel, placed under the toolbar while it is
// open: the shared emoji panel, 152 high, whose choice replaces the
// editor's selection and leaves the caret after the emoji, then a 1-pixel
// divider in the mail border colour. The panel stays open after a choice.
Column {
    id: panel

    required property MailEditorState editorState
    readonly property alias keyboard: keyboard

    // After a choice, so that the owner can give the editor the focus back.
    signal picked()

    objectName: "mailEmojiPanel"

    EmojiKeyboard {
        id: keyboard

        width: panel.width
        fixedHeight: 152
        onEmojiSelected: (emoji) => {
            panel.editorState.insertEmoji(emoji)
            panel.picked()
        }
    }
    Rectangle {
        objectName: "mailEmojiDivider"
        width: panel.width
        height: 1
        color: Theme.dark ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 32 / 255) : Theme.divider
    }
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QMimeData;

namespace mervanta {

// The state of the chat's input bar: the text and its draft, edit mode, the
// send button's state, the Enter rules and pasting from the clipboard. The
// bar serves one conversation for its whole life. Sending belongs to the
// chat screen: the bar hands the trimmed text over and does not wait.
class ChatInputState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The conversation: the key of the draft.
    Q_PROPERTY(QString conversationUid READ conversationUid WRITE setConversationUid NOTIFY conversationUidChanged)
    // The text of the own message being edited; empty: not editing.
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(QString editingText READ editingText WRITE setEditingText NOTIFY editingChanged)
    // What the field holds; the view writes every change here.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The box is expanded: Enter inserts a line break.
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool showSendButton READ showSendButton NOTIFY textChanged)
    Q_PROPERTY(bool emojiPanelOpen READ emojiPanelOpen WRITE setEmojiPanelOpen NOTIFY emojiPanelOpenChanged)

public:
    enum class EnterAction { Send, NewLine };
    Q_ENUM(EnterAction)

    // Where pasting reads from; the system clipboard unless replaced.
    using ClipboardReader = std::function<const QMimeData*()>;
    // Writes a pasted picture to a staged file and gives its path.
    using ImageStager = std::function<QCoro::Task<QString>(QByteArray png)>;

    explicit ChatInputState(QObject* parent = nullptr);

    const QString& conversationUid() const { return m_conversationUid; }
    void setConversationUid(const QString& uid);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    const QString& editingText() const { return m_editingText; }
    void setEditingText(const QString& text);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool canSend() const { return !m_text.trimmed().isEmpty(); }
    bool showSendButton() const { return m_editing || !m_text.isEmpty(); }
    bool emojiPanelOpen() const { return m_emojiPanelOpen; }
    void setEmojiPanelOpen(bool open);

    void setClipboardReader(ClipboardReader reader) { m_clipboard = std::move(reader); }
    void setImageStager(ImageStager stager) { m_stageImage = std::move(stager); }

    // Sends (or submits the edit of) the trimmed text; nothing for blank text.
    Q_INVOKABLE void sendMessage();
    // What Enter does: send unless Shift is held or the box is expanded.
    Q_INVOKABLE mervanta::ChatInputState::EnterAction enterAction(bool shift) const;
    // The draft was put back by the chat screen: shown when the field is
    // empty and no edit runs.
    Q_INVOKABLE void reloadDraft();
    // Pastes the clipboard's last local file, else its picture (staged as
    // PNG), else its text. A second paste while one runs is dropped.
    Q_INVOKABLE void paste();
    // The emoji and attachment buttons: logged; their panels come with the
    // file screens.
    Q_INVOKABLE void toggleEmojiPanel();
    // Stores the opposite of the expanded preference, for every chat.
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void pickAttachments();
    bool pasting() const { return m_pasting; }
    QCoro::Task<void> pasteTask();

    // The local files of a clipboard: the file list of a copy in the file
    // manager ("x-special/gnome-copied-files"), else its URLs.
    static QStringList localFiles(const QMimeData& data);

signals:
    void conversationUidChanged();
    void editingChanged();
    void textChanged();
    void expandedChanged();
    void emojiPanelOpenChanged();
    // The field shows `text` now, caret at the end.
    void textReplaced(const QString& text);
    // The field should take the keyboard focus after the current frame
    // (an edit started: the text to edit is in the field).
    void focusRequested();
    // Insert `text` at the caret (replacing the selection).
    void insertRequested(const QString& text);
    void sendRequested(const QString& text);
    void editSubmitted(const QString& text);
    // Files to stage for sending, not compressed.
    void attachmentsPicked(const QStringList& paths);

private:
    void replaceText(const QString& text);

    QString m_conversationUid;
    bool m_editing = false;
    QString m_editingText;
    QString m_text;
    bool m_expanded = false;
    bool m_emojiPanelOpen = false;
    bool m_pasting = false;
    ClipboardReader m_clipboard;
    ImageStager m_stageImage;
};

} // namespace mervanta

/*
 * Keeps the text of the input bar in step with the stored draft, the edit mode and the view's
 * field. Typing arrives through setText(), which also saves the draft unless an edit runs; changes
 * made from this side go through replaceText(), which tells the field as well. sendMessage() hands
 * the trimmed text on by signal, as a new message or as an edit. Pasting runs as a coroutine that
 * stages a picture before it reports it, so it checks that the object still exists afterwards.
 */
#include "app/chats/chat/states/chat_input_state.h"

#include "api/async/detached_task.h"
#include "app/chats/chat/engine/chat_drafts.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/preferences.h"
#include "app/services/attachment_staging.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace mervanta {

namespace {

// A failure to log is caught and printed here, so it cannot stop the send or edit that called it.
void logChat(const QString& event)
{
    try {
        LogService::instance().logEvent(event, LogCategory::messageEvent, QStringLiteral("chat"),
                                        event == QLatin1String("message_sent")
                                            ? OrderedJsonMap{{QStringLiteral("type"), QStringLiteral("text")}}
                                            : OrderedJsonMap{});
    } catch (const std::exception& e) {
        qWarning("chat input: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

void logAction(const QString& event)
{
    try {
        LogService::instance().logEvent(event, LogCategory::userAction, QStringLiteral("chat"));
    } catch (const std::exception& e) {
        qWarning("chat input: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

} // namespace

// The clipboard is looked up at each paste, not once here, so a paste reads its contents of that
// moment.
ChatInputState::ChatInputState(QObject* parent)
    : QObject(parent), m_clipboard([]() -> const QMimeData* { return QGuiApplication::clipboard()->mimeData(); }),
      m_stageImage([](QByteArray png) { return AttachmentStaging::stageClipboardImage(std::move(png)); })
{
}

void ChatInputState::setConversationUid(const QString& uid)
{
    if (uid == m_conversationUid)
        return;
    // The uid changes before the text does, so setText() saves the loaded draft under the new
    // conversation and not over the old one's.
    m_conversationUid = uid;
    emit conversationUidChanged();
    // During an edit the field keeps the edited text. The new conversation's draft appears when
    // the edit ends, because setEditing() loads it by the current uid.
    if (!m_editing)
        replaceText(ChatDrafts::instance().text(uid));
}

void ChatInputState::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    // The flag has to change before replaceText(): with it set, setText() does not save the
    // message being edited as the draft.
    m_editing = editing;
    emit editingChanged();
    // Entering edit mode shows the message's text; leaving it brings the
    // draft back. The draft itself is left alone while editing.
    replaceText(editing ? m_editingText : ChatDrafts::instance().text(m_conversationUid));
    if (editing) {
        setEmojiPanelOpen(false);
        emit focusRequested();
    }
}

void ChatInputState::setEditingText(const QString& text)
{
    if (text == m_editingText)
        return;
    m_editingText = text;
    emit editingChanged();
    // The view may set the mode and the text in either order. If the mode comes first, the field
    // is filled again here when the text arrives.
    if (m_editing) {
        replaceText(text);
        setEmojiPanelOpen(false);
        emit focusRequested();
    }
}

void ChatInputState::setText(const QString& text)
{
    // This also ends the round trip when the field writes back the text that textReplaced just
    // gave it.
    if (text == m_text)
        return;
    m_text = text;
    // Without a conversation there is no key to save a draft under.
    if (!m_editing && !m_conversationUid.isEmpty())
        ChatDrafts::instance().setText(m_conversationUid, text);
    emit textChanged();
}

void ChatInputState::replaceText(const QString& text)
{
    setText(text);
    // Sent even when setText() found nothing new, so the field is put in line with m_text in any
    // case.
    emit textReplaced(text);
}

void ChatInputState::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
}

void ChatInputState::setEmojiPanelOpen(bool open)
{
    if (open == m_emojiPanelOpen)
        return;
    m_emojiPanelOpen = open;
    emit emojiPanelOpenChanged();
}

void ChatInputState::sendMessage()
{
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The field is not cleared after an edit; setEditing(false) puts the draft back in place of
    // the edited text.
    if (m_editing) {
        logChat(QStringLiteral("message_edited"));
        emit editSubmitted(trimmed);
        return;
    }
    // Clearing the field also empties the stored draft through setText(). It happens before
    // sendRequested, so a draft that the receiver puts back is not wiped afterwards, and
    // reloadDraft() finds the field empty.
    replaceText(QString());
    logChat(QStringLiteral("message_sent"));
    emit sendRequested(trimmed);
}

ChatInputState::EnterAction ChatInputState::enterAction(bool shift) const
{
    return shift || m_expanded ? EnterAction::NewLine : EnterAction::Send;
}

void ChatInputState::reloadDraft()
{
    // Text typed in the meantime wins over the draft that was put back.
    if (m_editing || !m_text.isEmpty())
        return;
    replaceText(ChatDrafts::instance().text(m_conversationUid));
}

QStringList ChatInputState::localFiles(const QMimeData& data)
{
    QStringList files;
    const QByteArray copied = data.data(QStringLiteral("x-special/gnome-copied-files"));
    if (!copied.isEmpty()) {
        // "copy" or "cut", then one URL a line.
        const QList<QByteArray> lines = copied.split('\n');
        // Counting from 1 skips the action word. Lines that are not local file URLs, such as an
        // empty last line, are passed over.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QUrl url(QString::fromUtf8(lines[i].trimmed()));
            if (url.isLocalFile())
                files << url.toLocalFile();
        }
        if (!files.isEmpty())
            return files;
    }
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void ChatInputState::toggleEmojiPanel()
{
    // Logged before the switch, so an open panel means that this click closes it.
    logAction(m_emojiPanelOpen ? QStringLiteral("emoji_keyboard_close") : QStringLiteral("emoji_keyboard_open"));
    setEmojiPanelOpen(!m_emojiPanelOpen);
}

void ChatInputState::toggleExpanded()
{
    // Only the preference is written here; m_expanded changes when setExpanded() is called.
    DetachedTask::start(CoreService::instance().preferences().setIsMessagingTextBoxExpanded(!m_expanded));
}

void ChatInputState::pickAttachments()
{
    logAction(QStringLiteral("attachment_menu_open"));
}

void ChatInputState::paste()
{
    if (m_pasting)
        return;
    DetachedTask::start(pasteTask());
}

QCoro::Task<void> ChatInputState::pasteTask()
{
    // Checked again because this task can also be started without paste().
    if (m_pasting)
        co_return;
    m_pasting = true;
    QPointer<ChatInputState> self(this);
    try {
        const QMimeData* data = m_clipboard ? m_clipboard() : nullptr;
        if (data) {
            const QStringList files = localFiles(*data);
            QByteArray png;
            // An image that cannot be decoded leaves png empty, and the paste falls back to the
            // text.
            if (files.isEmpty() && data->hasImage()) {
                const QImage image = qvariant_cast<QImage>(data->imageData());
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (!image.isNull())
                    image.save(&buffer, "PNG");
            }
            // The text is read before the first suspension, like the files and the picture,
            // because the clipboard may change while the picture is being staged and data may then
            // no longer be valid.
            const QString text = data->hasText() ? data->text() : QString();
            if (!files.isEmpty()) {
                emit attachmentsPicked({files.last()});
            } else if (!png.isEmpty()) {
                const QString path = co_await m_stageImage(png);
                if (self)
                    emit self->attachmentsPicked({path});
            } else if (!text.isEmpty()) {
                emit insertRequested(text);
            }
        }
    } catch (const std::exception& e) {
        // A paste that fails leaves the bar as it was.
        qWarning("chat input: paste failed: %s", e.what());
    }
    // Reached after a failure too; a flag left set would block every later paste.
    if (self)
        self->m_pasting = false;
}

} // namespace mervanta

#include "moc_chat_input_state.cpp"

// The chat screen's files and other things sent from its menus: staged
// files and drops, the file picker, contact cards, voice notes, and the call
// id a call record copies.

#include "app/chats/chat/states/chat_screen_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/errors/mervanta_error.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/messaging_session.h"
#include "app/services/attachment_staging.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace mervanta {

namespace chat_files_detail {

// The folder of the files picked last in this run; empty before.
QString& lastPickedFolder()
{
    // One value for the whole process, so every chat screen's picker opens where the last pick was
    // made, and a restart forgets it.
    static QString folder;
    return folder;
}

} // namespace chat_files_detail

QUrl ChatScreenState::pickerFolder()
{
    const QString& last = chat_files_detail::lastPickedFolder();
    // Before the first pick the picker opens in the home folder.
    return QUrl::fromLocalFile(last.isEmpty() ? QDir::homePath() : last);
}

std::optional<AttachmentList> ChatScreenState::attachmentList() const
{
    // The source's own list comes before the open session's. An empty result means nothing can be
    // sent, and the callers check for it.
    if (!m_source)
        return std::nullopt;
    if (m_source->attachments)
        return m_source->attachments;
    if (const MessagingSession* session = CoreService::instance().session())
        return session->attachmentList();
    return std::nullopt;
}

void ChatScreenState::logFrom(const QString& event, LogCategory category, const QString& screen)
{
    // A logging error is caught here so that the action being logged still goes ahead.
    try {
        LogService::instance().logEvent(event, category, screen);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

void ChatScreenState::stageFiles(const QStringList& paths, bool compress)
{
    m_staged->add(paths, compress);
}

void ChatScreenState::setDragOver(bool over)
{
    if (m_dragOver == over)
        return;
    m_dragOver = over;
    emit dragOverChanged();
}

void ChatScreenState::dropEntered(const QVariantMap& drag)
{
    // The drag arrives as a map from QML and is turned back into mime data. Entering only logs
    // what is being dragged; the files are taken in dropped().
    const std::unique_ptr<QMimeData> data = ChatFileDrop::mimeDataOf(drag);
    ChatFileDrop::logDiagnostics(QStringLiteral("drop_enter"), ChatFileDrop::itemsOf(*data),
                                 Qt::DropActions(drag.value(QStringLiteral("actions")).toInt()));
}

void ChatScreenState::dropped(const QVariantMap& drop)
{
    // A drop ends the drag, so the mark is taken off before the files are handled.
    setDragOver(false);
    const std::unique_ptr<QMimeData> data = ChatFileDrop::mimeDataOf(drop);
    m_fileDrop->handleMimeDrop(*data, Qt::DropActions(drop.value(QStringLiteral("actions")).toInt()));
}

void ChatScreenState::sendStaged()
{
    DetachedTask::start(sendStagedFiles());
}

void ChatScreenState::closeStaged()
{
    AttachmentStaging::cleanupStagedAttachmentDirs();
    // The entries go together with the staged folders, so none is left naming a file that was in
    // them.
    m_staged->clear();
}

void ChatScreenState::stagePickedFiles(const QList<QUrl>& files)
{
    QStringList paths;
    for (const QUrl& file : files) {
        if (file.isLocalFile())
            paths << file.toLocalFile();
    }
    if (!paths.isEmpty()) {
        // The first local file decides the folder: picking /home/u/docs/a.pdf makes the next
        // picker open in /home/u/docs. A pick without local files leaves the folder as it was.
        chat_files_detail::lastPickedFolder() = QFileInfo(paths.first()).absolutePath();
        emit pickerFolderChanged();
    }
    stageFiles(paths, false);
}

void ChatScreenState::logFilePickerOpened()
{
    logFrom(QStringLiteral("file_picker_opened"), LogCategory::media, QStringLiteral("attachment_menu"));
}

void ChatScreenState::shareContactsFromMenu()
{
    DetachedTask::start(shareContacts());
}

QCoro::Task<void> ChatScreenState::shareContacts()
{
    // Logged before anything is picked: a cancelled pick is logged too.
    logFrom(QStringLiteral("contact_shared"), LogCategory::media, QStringLiteral("attachment_menu"));
    if (!m_source)
        co_return;
    // The screen may be closed while the picker is open or a contact is being sent, so this
    // pointer is tested after a wait before members are used.
    QPointer<ChatScreenState> self(this);
    // A copy, so the lookups after the picker closes do not need the screen or its source.
    const ContactList contacts = m_source->contacts;
    const std::optional<ContactShareView::Selection> picked =
        co_await pickParticipants(QPointer<QObject>(m_router.data()), 1, true);
    // A cancelled, unchanged or empty pick sends nothing.
    if (!self || !picked || !picked->changed || picked->uids.isEmpty())
        co_return;
    QList<Contact> chosen;
    // All contacts are looked up before the first is sent, so a lookup that throws leaves nothing
    // half sent.
    for (const Uid& uid : picked->uids) {
        Stream<Contact> found = ContactListCalls::getByUid(contacts, uid);
        chosen << co_await found.first();
    }
    for (const Contact& contact : chosen) {
        // Tested in each round, because the screen or its conversation may go away during the send
        // before it.
        if (!self || !self->m_current)
            co_return;
        Stream<Done> command = ConversationCalls::sendContact(*self->m_current, contact, std::nullopt);
        // Waiting for each send before starting the next keeps the contacts in the order they were
        // picked.
        co_await command.first();
    }
}

void ChatScreenState::sendStagedFromPanel()
{
    logFrom(QStringLiteral("file_list_send"), LogCategory::messageEvent, QStringLiteral("file_list_popup"));
    sendStaged();
}

// Sends a copy of the staged list in one batch, then removes the entries that were handled and
// reports at most one error. One batch runs at a time, guarded by m_sendingStaged.
QCoro::Task<void> ChatScreenState::sendStagedFiles()
{
    // While the conversation takes no messages (a group the user left)
    // nothing staged is sent; the files stay until the user discards them.
    if (m_staged->isEmpty() || m_sendingStaged || !m_sendAllowed || !m_uid || !m_source)
        co_return;
    QPointer<ChatScreenState> self(this);
    // Files staged while this batch runs are not in the copy, so they stay in the panel for the
    // next send.
    const QList<ChatStagedFiles::Entry> entries = m_staged->entries();
    // The reply has to be taken before cancelReply() below, which ends it on the screen.
    const std::optional<ConversationItem> replyTo = reply();
    log(QStringLiteral("attachment_sent"), LogCategory::messageEvent,
        {{QStringLiteral("count"), qint64(entries.size())}, {QStringLiteral("reply"), replyTo.has_value()}});
    cancelReply();
    const std::optional<AttachmentList> attachments = attachmentList();
    if (!attachments) {
        emit sendFailed(QStringLiteral("No session is open"), false);
        co_return;
    }
    // Set only after the last early return, so that none of them can leave the panel marked as
    // sending.
    m_sendingStaged = true;
    emit sendingStagedChanged();
    QList<StagedFile> files;
    for (const ChatStagedFiles::Entry& entry : entries)
        files << entry.file;
    AttachmentSending::Target target{*attachments, m_source->conversations, *m_uid, replyTo};
    const AttachmentSending::Outcome outcome =
        co_await AttachmentSending::sendAttachmentFiles(std::move(files), std::move(target));
    if (!self)
        co_return;
    self->m_sendingStaged = false;
    emit self->sendingStagedChanged();
    QList<quint64> sent;
    // Handled entries are counted from the front: with 5 entries and 3 handled, the first 3 are
    // removed and 2 stay for another try. They are removed by serial and not by position, because
    // the list may have changed during the send.
    for (int i = 0; i < outcome.handled && i < entries.size(); ++i)
        sent << entries.at(i).serial;
    self->m_staged->removeSerials(sent);
    if (outcome.handled > 0)
        self->m_justSent = true;
    // The staged folders are cleared only when no entry is left, since the remaining ones still
    // need their files.
    if (self->m_staged->isEmpty())
        AttachmentStaging::cleanupStagedAttachmentDirs();
    // A save error is reported in place of a failure, so the user sees one message even if both
    // are set.
    if (outcome.saveError) {
        emit self->sendFailed(*outcome.saveError, false);
    } else if (outcome.failure) {
        const QString text = failureText(outcome.failure);
        qWarning("chat: staged files could not be sent: %s", qUtf8Printable(text));
        self->log(QStringLiteral("attachment_send_error"), LogCategory::error, {{QStringLiteral("error"), text}});
        emit self->sendFailed(text, false);
    }
}


namespace {

// A free coroutine that takes its arguments by value, so it owns them for the whole send and needs
// no screen. For the same reason an error is shown directly and not through one of the screen's
// signals.
QCoro::Task<void> sendVoiceNoteOf(QByteArray bytes, AttachmentSending::Target target)
{
    const std::optional<QString> saveError = co_await AttachmentSending::sendVoiceNoteBytes(std::move(bytes), target);
    if (saveError)
        showActionResults(*saveError, ActionResultState::failure);
}

} // namespace

// Builds a sender that keeps working after this screen is gone. Without a source, a conversation
// or an attachment list it returns an empty function, which the caller has to test before calling.
std::function<void(QByteArray, std::optional<ConversationItem>)> ChatScreenState::voiceNoteSender() const
{
    if (!m_source || !m_uid)
        return nullptr;
    const std::optional<AttachmentList> attachments = attachmentList();
    if (!attachments)
        return nullptr;
    const AttachmentSending::Target base{*attachments, m_source->conversations, *m_uid, std::nullopt};
    // Captures the target by value and not this object. Each call copies it and sets its own
    // reply, so one note's quotation does not carry over to the next.
    return [base](QByteArray bytes, std::optional<ConversationItem> replyTo) {
        AttachmentSending::Target target = base;
        target.replyTo = std::move(replyTo);
        DetachedTask::start(sendVoiceNoteOf(std::move(bytes), std::move(target)));
    };
}


void ChatScreenState::copyCallId(const QString& messageId)
{
    // The id of the call record's message is what gets copied as the call id.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(messageId);
    Clock& clock = Clock::instance();
    // Without this, a second copy made while the notice still shows would have it cleared early by
    // the first copy's timer.
    if (m_transientTimer)
        clock.cancel(*m_transientTimer);
    m_transientMessage = onboardingCatalogue(this)->callUuidCopied();
    emit transientMessageChanged();
    m_transientTimer = clock.singleShot(transientTime, this, [this] {
        // Forgets the timer that has run, so the next copy does not try to cancel it.
        m_transientTimer.reset();
        m_transientMessage.clear();
        emit transientMessageChanged();
    });
}

} // namespace mervanta

/*
 * Bridges coroutines that wait for an answer and views that give one later. Each question stores a
 * completer under a new id, emits its signal and suspends; the answering method takes the
 * completer out of the map and completes it, which lets the coroutine go on. Both kinds of
 * question draw on one counter, so an id is not reused between them. Since an answer removes its
 * entry, a second answer to the same id is ignored.
 */
#include "app/attachments/states/view_export_prompts.h"

#include <QMetaMethod>

namespace mervanta {

ViewExportPrompts::ViewExportPrompts(QObject* parent) : QObject(parent) {}

ViewExportPrompts* ViewExportPrompts::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/)
{
    // The engine owns its singleton.
    return new ViewExportPrompts;
}

QCoro::Task<bool> ViewExportPrompts::confirm(Confirmation confirmation)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ViewExportPrompts::confirmationRequested))) {
        co_return false;
    }
    const int id = ++m_lastId;
    auto answer = Completer<bool>::create();
    // The entry must be stored before the signal goes out: a directly connected view may answer
    // during the emit, and the answer is looked up by this id.
    m_confirmations.insert(id, PendingConfirmation{answer, confirmation.onDontShowAgain});
    emit confirmationRequested(id, confirmation.title, confirmation.message, confirmation.confirmLabel,
                               confirmation.cancelLabel, confirmation.dontShowAgainLabel);
    const bool confirmed = co_await answer->wait();
    co_return confirmed;
}

QCoro::Task<std::optional<QString>> ViewExportPrompts::pickDirectory()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ViewExportPrompts::folderRequested))) {
        co_return std::nullopt;
    }
    const int id = ++m_lastId;
    auto answer = Completer<std::optional<QString>>::create();
    m_folders.insert(id, answer);
    emit folderRequested(id);
    std::optional<QString> folder = co_await answer->wait();
    co_return folder;
}

void ViewExportPrompts::answerConfirmation(int requestId, bool confirmed)
{
    const PendingConfirmation pending = m_confirmations.take(requestId);
    if (pending.answer) {
        pending.answer->complete(confirmed);
    }
}

void ViewExportPrompts::setDontShowAgain(int requestId, bool ticked)
{
    // The entry is only looked at, not taken, since the box may change several times before the
    // question is answered. Changes that arrive after the answer find nothing and are dropped.
    const auto found = m_confirmations.constFind(requestId);
    if (found != m_confirmations.constEnd() && found->onDontShowAgain) {
        // The preference holds whether the confirmation is still required.
        found->onDontShowAgain(!ticked);
    }
}

void ViewExportPrompts::answerFolder(int requestId, const QUrl& folder)
{
    const auto answer = m_folders.take(requestId);
    if (!answer) {
        return;
    }
    // A cancelled picker's empty URL is not a local file, so it ends up as an empty path and then
    // as no folder; a remote URL takes the same way.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : QString();
    answer->complete(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
}

} // namespace mervanta

#include "moc_view_export_prompts.cpp"

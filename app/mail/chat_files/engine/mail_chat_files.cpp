/*
 * Copies stored chat attachments into a new mail draft and hands that draft to the compose
 * workspace, in one coroutine that spans the store's start and stop. Each id is looked up, the
 * stored attachments become file records, and the store attaches them while the dialog follows by
 * index. Success and failure meet in one closing sequence, so that the store's start is given back
 * on either path. The helpers before it supply the application's defaults and keep no state of
 * their own.
 */
#include "app/mail/chat_files/engine/mail_chat_files.h"

#include "api/attachments/attachment_list_calls.h"
#include "api/errors/state_error.h"
#include "app/core/core_service.h"
#include "app/core/messaging_session.h"
#include "app/mail/chat_files/states/mail_attaching_dialog_state.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "app/l10n/localization_scope.h"
#include "app/routing/app_router.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <memory>

namespace mervanta {

namespace mail_chat_files_detail {

QCoro::Task<Attachment> sessionLookup(QUuid id)
{
    // A missing session throws into the returned task; send() awaits it inside its try block, so
    // this ends as an ordinary failed attach.
    const MessagingSession* session = CoreService::instance().session();
    if (!session)
        throw StateError(QStringLiteral("No session to read the attachment from"));
    // The stream is a local of the coroutine, so it lives in the frame until its first state has
    // arrived.
    Stream<Attachment> states = AttachmentListCalls::getById(session->attachmentList(), id);
    co_return co_await states.first();
}

// The new mail's body and format as the preferences give them.
std::shared_ptr<MailDraft> newDraft()
{
    const Preferences& preferences = CoreService::instance().preferences();
    auto draft = std::make_shared<MailDraft>();
    draft->body = mailComposeBody(preferences.emailSignature(), preferences.emailAddSignature());
    draft->format = MailFormat::fromPreferences(preferences.getEmailFont(), preferences.getEmailTextSize(),
                                                preferences.getEmailTextBulletStyle(),
                                                preferences.getEmailNumberingStyle());
    return draft;
}

// The type is joined from its two parts: main "image" and sub "png" give "image/png".
MailChatFile chatFileOf(const Attachment::Stored& stored)
{
    const Mimetype& type = stored.metadata.mimetype;
    return {stored.attachment, stored.id, stored.metadata.name, type.main() + QLatin1Char('/') + type.sub()};
}

// The catalogue of the router's engine (English without one).
std::shared_ptr<const AppLocalizations> catalogueOf(const AppRouter* router)
{
    // The router may already be gone when a failure is reported, so null is a normal input here
    // and leads to the fallback.
    const auto* context = router ? qobject_cast<const EngineContext*>(router->parent()) : nullptr;
    if (context && context->localizationScope())
        return context->localizationScope()->sharedCatalogue();
    return onboardingCatalogue(nullptr);
}

} // namespace mail_chat_files_detail

QCoro::Task<void> MailChatFiles::send(QList<QUuid> ids, QPointer<AppRouter> router)
{
    return send(std::move(ids), std::move(router), Services());
}

// The parameters are taken by value because the coroutine's frame must own them across its waits.
// The router is a QPointer for the same reason: its window can go during a wait, so it is checked
// again before it is used.
QCoro::Task<void> MailChatFiles::send(QList<QUuid> ids, QPointer<AppRouter> router, Services services)
{
    using namespace mail_chat_files_detail;
    MailStore& store = services.store ? *services.store : MailStore::instance();
    if (!services.lookup)
        services.lookup = &sessionLookup;
    if (!services.showDialog)
        services.showDialog = [](MailAttachingDialogState& dialog, AppRouter* on) { return dialog.show(on); };

    // A start taken before the session ended is not given back after it.
    const int epoch = store.teardowns();
    store.start();
    const auto dialog = std::make_unique<MailAttachingDialogState>(int(ids.size()));
    services.showDialog(*dialog, router.data());

    std::shared_ptr<MailDraft> draft;
    bool failed = false;
    try {
        // Tasks are made before their co_await: g++ 12 destroys converted
        // temporaries of a co_await expression twice.
        QCoro::Task<bool> waiting = store.waitReady(std::chrono::milliseconds(readyLimit));
        const bool ready = co_await std::move(waiting);
        if (!ready)
            throw StateError(QStringLiteral("The mail store did not get ready"));
        QList<MailChatFile> files;
        for (const QUuid& id : ids) {
            // Only a stored attachment goes into the mail; one still
            // arriving, failed or gone is left out.
            const Attachment state = co_await services.lookup(id);
            if (const Attachment::Stored* stored = state.stored())
                files << chatFileOf(*stored);
        }
        draft = newDraft();
        MailAttachingDialogState* progress = dialog.get();
        // The plain pointer is enough: the dialog is owned by this frame, which stays until the
        // attaching task has finished.
        const std::function<void(int)> onProgress = [progress](int index) { progress->setProgress(index); };
        QCoro::Task<void> attaching = store.attachChatFiles(draft, files, onProgress);
        co_await std::move(attaching);
        dialog->close();
        store.requestCompose(draft);
        if (router)
            router->go(QStringLiteral("/mail"));
    } catch (...) {
        // A handler cannot contain co_await, so the failure is only noted here and the discarding,
        // which has to wait, follows after the block.
        failed = true;
    }
    if (failed) {
        dialog->close();
        // A failure in the wait or in a lookup comes before the draft is made, and then there is
        // nothing to discard.
        if (draft && draft->email) {
            try {
                co_await store.discardDraft(draft);
            } catch (...) {
                // The failure sheet below is all the user hears.
            }
        }
        showActionResults(catalogueOf(router.data())->mailErrorAttachFailed(), ActionResultState::failure);
    }
    dialog->close();
    if (draft)
        co_await store.settled(draft);
    // If the count was 3 at the start and is 4 now, a teardown came in between and the stop is
    // skipped.
    if (store.teardowns() == epoch)
        store.stop();
}

} // namespace mervanta

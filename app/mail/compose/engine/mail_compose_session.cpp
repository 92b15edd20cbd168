/*
 * Runs the main window's side of writing a mail. An edit goes into the session's own fields and
 * document, is pushed to the pop-out window unless it came from there, and restarts the autosave
 * timer. The store commands that save, send or change attachments work on the shared draft, so the
 * body is copied into it just before them. Sending, discarding, closing and signing out all end in
 * finish(), which takes the session off the open list at once. The store's start is given back
 * later, and the object goes once its views, channel and store hold are gone, so coroutines that
 * touch the session after a wait check a guarded pointer first.
 */
#include "app/mail/compose/engine/mail_compose_session.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/mail/compose/engine/mail_compose_spare.h"
#include "app/mail/compose/engine/mail_sent_notice.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_first_within.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/mail/engine/mail_store.h"
#include "app/platform/multi_window_facility.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include "app_localizations.h"

#include <QJsonDocument>
#include <QMetaMethod>

namespace mervanta {

namespace mail_compose_detail {

// Built at the first call, so other static initialisers cannot meet it unbuilt. finish() takes a
// session out of `open`, while `all` keeps it until its destructor.
SessionsState& state()
{
    static SessionsState value;
    return value;
}

// The address is what counts, not the value: it marks an edit as coming from the pop-out window.
const char kPopoutMarker = 0;

} // namespace mail_compose_detail

using mail_compose_detail::state;

// ------------------------------------------------------------------ registry

void MailComposeRegistry::setHasPopouts(bool on)
{
    // Reporting the same state again is harmless, as the signal goes out for a real change only.
    if (on == m_hasPopouts)
        return;
    m_hasPopouts = on;
    emit hasPopoutsChanged();
}

void MailComposeRegistry::setFocused(bool on)
{
    if (on == m_focused)
        return;
    m_focused = on;
    emit focusedChanged();
}

bool MailComposeRegistry::hasSentListener() const
{
    // isSignalConnected is a protected member of QObject, so the question has to be asked from
    // inside the class. finish() uses the answer to choose between emitting `sent` and showing the
    // notice itself.
    return isSignalConnected(QMetaMethod::fromSignal(&MailComposeRegistry::sent));
}

MailComposeRegistry& MailComposeSession::shared()
{
    // The lambda runs once, so the teardown connection and the sign-out hook are installed a
    // single time. The session constructor calls shared() first, which puts both in place before
    // any session is listed.
    static auto* registry = [] {
        auto* made = new MailComposeRegistry;
        // A teardown that nobody prepared (another device took the account)
        // leaves no session of the old account; nothing can be saved then.
        QObject::connect(&CoreService::instance(), &CoreService::messagingServicesEnding, made, [] {
            // A copy, because finish() removes the session from state().open while this loop runs.
            const QList<MailComposeSession*> open = state().open;
            for (MailComposeSession* session : open) {
                session->cancelAutosave();
                session->finish(false);
            }
        });
        // Before a prepared sign-out tears the services down, every session
        // closes and its save runs while the account's session still does.
        CoreService::instance().addSessionEndingHook([](bool erasing) { return closeAllForSignOut(erasing); });
        return made;
    }();
    return *registry;
}

QList<MailComposeSession*> MailComposeSession::sessions()
{
    return state().open;
}

const void* MailComposeSession::popoutSource()
{
    return &mail_compose_detail::kPopoutMarker;
}

MailComposeSession* MailComposeSession::anchoredTo(const QVariant& anchor)
{
    const QList<MailComposeSession*>& open = state().open;
    // Walks from the newest: if A and then B were opened on the same anchor, B is returned.
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if ((*it)->m_anchor == anchor)
            return *it;
    }
    return nullptr;
}

MailComposeSession* MailComposeSession::forEmail(const std::optional<QUuid>& id)
{
    // A draft that was not saved yet has no id either, and two empty optionals compare equal, so
    // without this check an empty `id` would match such a draft.
    if (!id)
        return nullptr;
    for (MailComposeSession* session : state().open) {
        if (session->m_draft->email == id)
            return session;
    }
    return nullptr;
}

bool MailComposeSession::dismissed(const QUuid& id)
{
    // The list holds the shared drafts rather than their ids, so an id that a draft receives after
    // its session closed is still found here.
    for (const std::shared_ptr<MailDraft>& draft : state().dismissed) {
        if (draft->email == id)
            return true;
    }
    return false;
}

void MailComposeSession::closeDetached()
{
    // Copied for the same reason as in the teardown handler: close() shortens the open list.
    const QList<MailComposeSession*> open = state().open;
    for (MailComposeSession* session : open) {
        if (!session->m_windowId)
            session->close(false);
    }
}

QCoro::Task<void> MailComposeSession::closeAllForSignOut(bool erasing)
{
    const QList<MailComposeSession*> open = state().open;
    QList<std::shared_ptr<MailDraft>> saving;
    QList<QPointer<MailStore>> stores;
    // The pop-out windows close once the drafts they show are saved, and the
    // spare goes now: no window outlives the account that opened it.
    QList<std::shared_ptr<WindowChannel>> windows;
    releaseSpare();
    for (MailComposeSession* session : open) {
        // finish() emits signals during this walk over a copy, so a handler may already have
        // closed a later entry.
        if (session->m_closed)
            continue;
        session->cancelAutosave();
        // A new draft that was not touched is dropped. One that already exists as a core mail is
        // saved even if nothing changed here.
        if (!erasing && (session->m_changed || session->m_draft->email)) {
            saving.append(session->m_draft);
            stores.append(session->m_store);
            // QCoro tasks start running when called, so closingSave() has copied the body and
            // handed the draft to the store before the session is finished below.
            DetachedTask::start(session->closingSave());
        }
        if (session->m_windowReady && session->m_channel)
            windows.append(session->m_channel);
        // Must be set before finish(), which would otherwise push "close" at once and take the
        // window away before its draft is saved.
        session->m_windowClosesLater = true;
        session->finish(false);
    }
    // The channels come in as a parameter, not a capture: parameters are copied into the
    // coroutine's frame and outlive this lambda. The try block sits inside the loop so that one
    // failing window does not keep the others open.
    auto closeWindows = [](QList<std::shared_ptr<WindowChannel>> channels) -> QCoro::Task<void> {
        for (const std::shared_ptr<WindowChannel>& channel : channels) {
            try {
                co_await channel->invoke(QStringLiteral("close"));
            } catch (...) {
                // A window that went already.
            }
        }
    };
    // With nothing to save, sign-out goes on without waiting for the windows to answer.
    if (saving.isEmpty()) {
        DetachedTask::start(closeWindows(windows));
        co_return;
    }
    // Every save is queued already; waiting for the last of them in turn
    // waits for all. The limit is the store's for one command.
    auto done = Completer<bool>::create();
    auto waitAll = [](QList<std::shared_ptr<MailDraft>> drafts, QList<QPointer<MailStore>> stores,
                      std::shared_ptr<Completer<bool>> done) -> QCoro::Task<void> {
        for (int i = 0; i < drafts.size(); ++i) {
            if (stores[i])
                co_await stores[i]->settled(drafts[i]);
        }
        done->complete(true);
    };
    DetachedTask::start(waitAll(saving, stores, done));
    // The timer's context object, living as long as this coroutine's frame.
    auto context = std::make_unique<QObject>();
    Clock& clock = Clock::instance();
    // Whichever comes first decides `ended`: the saves (true) or the time limit (false). Both
    // sides share ownership of `done`, so the later one still finds a valid object.
    const Clock::TimerId timer = clock.singleShot(kMailCommandWait, context.get(), [done] { done->complete(false); });
    const bool ended = co_await done->wait();
    clock.cancel(timer);
    DetachedTask::start(closeWindows(windows));
    // Running out of time is logged and does not stop the sign-out; the windows are closed in
    // either case.
    if (!ended) {
        OrderedJsonMap details;
        details.insert(QStringLiteral("drafts"), QString::number(saving.size()));
        LogService::instance().logEvent(QStringLiteral("mail_compose_signout_save_timeout"), LogCategory::error,
                                        QStringLiteral("mail_composer"), details);
    }
}

// --------------------------------------------------------------- construction

MailComposeSession::MailComposeSession(std::shared_ptr<MailDraft> draft, QVariant anchor)
    : MailComposeSession(std::move(draft), std::move(anchor), MailStore::instance())
{
}

MailComposeSession::MailComposeSession(std::shared_ptr<MailDraft> draft, QVariant anchor, MailStore& store)
    : m_draft(std::move(draft)), m_anchor(std::move(anchor)), m_store(&store)
{
    MailComposeRegistry& registry = shared();
    m_topic = m_draft->topic;
    m_format = m_draft->format;
    m_reply = m_draft->reply;
    m_forward = m_draft->forward;
    m_to = m_draft->recipients;
    m_cc = m_draft->cc;
    m_bcc = m_draft->bcc;
    setBody(m_draft->body);
    m_attachments = m_draft->attachments;

    Preferences& preferences = CoreService::instance().preferences();
    m_showCc = preferences.emailShowCc();
    m_showBcc = preferences.emailShowBcc();

    store.start();
    m_storeHeld = true;
    // giveBackStore() compares this count with the store's current one. If it was 2 here and is 3
    // then, the start taken above is already gone, and a stop() would use up a start that belongs
    // to someone else.
    m_storeEpoch = store.teardowns();

    // Set before this session begins to listen, so its own starting value does not come back to it
    // as a change.
    MailFormattingMarks::instance().setValue(preferences.emailShowFormatting());
    listenToSharedValues();

    // Listed once it is fully set up, and announced after that, so a listener that asks for
    // sessions() finds it complete.
    state().open.append(this);
    state().all.append(this);
    emit registry.changed();
}

MailComposeSession::~MailComposeSession()
{
    // Repeats the removal in finish() for a session that is destroyed without having been
    // finished.
    state().open.removeAll(this);
    state().all.removeAll(this);
    if (m_spare)
        m_spare->release();
    // The channel is shared and may outlive the session, so its handler must not keep calling into
    // a destroyed object.
    if (m_channel)
        m_channel->setHandler({});
    QObject::disconnect(m_windowsSubscription);
}

void MailComposeSession::listenToSharedValues()
{
    CoreService& core = CoreService::instance();
    Preferences& preferences = core.preferences();
    // The connections are collected so that finish() can cut them: a finished session may live on
    // for a while and must not go on forwarding these values.
    m_sharedListeners << connect(&MailFormattingMarks::instance(), &MailFormattingMarks::valueChanged, this,
                                 [this] { push(QStringLiteral("marks"), MailFormattingMarks::instance().value()); });
    m_sharedListeners << connect(&preferences, &Preferences::textReplacementsChanged, this, [this] {
        // Pairs are laid out one after the other: a to b and c to d become the list a, b, c, d, so
        // the length is even.
        QVariantList flat;
        for (const auto& [word, replacement] : CoreService::instance().preferences().textReplacements())
            flat << word << replacement;
        push(QStringLiteral("replacements"), flat);
    });
    m_sharedListeners << connect(&core, &CoreService::lockedChanged, this,
                                 [this] { push(QStringLiteral("locked"), CoreService::instance().locked()); });
    m_sharedListeners << connect(&core, &CoreService::obscuredChanged, this,
                                 [this] { push(QStringLiteral("obscured"), CoreService::instance().obscured()); });
    m_sharedListeners << connect(&preferences, &Preferences::autoCapitalizeChanged, this, [this] {
        push(QStringLiteral("autoCapitalize"), CoreService::instance().preferences().getAutoCapitalize());
    });
}

// ------------------------------------------------------------------ views

void MailComposeSession::addView()
{
    ++m_views;
}

void MailComposeSession::removeView()
{
    if (m_views > 0)
        --m_views;
    // For a session that is already finished, losing its last view may be what allows the
    // deletion.
    releaseIfUnused();
}

void MailComposeSession::releaseIfUnused()
{
    // A finished session goes once nothing refers to it any more: no view,
    // no window channel, and the store given back.
    if (m_closed && m_views == 0 && !m_channel && !m_storeHeld)
        deleteLater();
}

// ------------------------------------------------------------------ editing

void MailComposeSession::editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                                    const QString& topic, const void* source)
{
    if (m_closed)
        return;
    m_to = to;
    m_cc = cc;
    m_bcc = bcc;
    m_topic = topic;
    // The window applied its own edit before sending it, so echoing it back would be redundant.
    if (source != popoutSource())
        push(QStringLiteral("fields"), fieldsMap());
    emitEdit(MailComposeEdit{source, true, std::nullopt, std::nullopt, false});
    change();
}

void MailComposeSession::editBody(const QJsonArray& delta, int length, const void* source)
{
    if (m_closed)
        return;
    // A delta that does not fit ends the edit here: the window is sent the whole current body to
    // start again from, no edit is emitted and no save is armed.
    if (!composeBody(delta)) {
        push(QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body()).toJson(QJsonDocument::Compact)));
        return;
    }
    if (source != popoutSource()) {
        QVariantMap argument;
        argument.insert(QStringLiteral("delta"), QString::fromUtf8(QJsonDocument(delta).toJson(QJsonDocument::Compact)));
        argument.insert(QStringLiteral("length"), length);
        push(QStringLiteral("delta"), argument);
    }
    emitEdit(MailComposeEdit{source, false, delta, length, false});
    change();
}

void MailComposeSession::resync()
{
    // Carries neither fields nor a delta, just the resync flag, which tells the views to take the
    // body afresh. The window gets the same body as text below.
    emitEdit(MailComposeEdit{nullptr, false, std::nullopt, std::nullopt, true});
    push(QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body()).toJson(QJsonDocument::Compact)));
}

void MailComposeSession::change()
{
    // Stays set after a successful autosave, so close() still queues a final save.
    m_changed = true;
    m_draft->topic = m_topic;
    m_draft->recipients = m_to;
    m_draft->cc = m_cc;
    m_draft->bcc = m_bcc;
    // Each edit restarts the delay: edits at 0, 300 and 500 ms lead to one save at 1100 ms.
    cancelAutosave();
    m_saved = false;
    m_error.reset();
    update();
    m_autosave = Clock::instance().singleShot(autosaveDelay, this, [this] {
        // The timer has fired, so its id is dropped first; autosavePending() then reads false and
        // cancelAutosave() does not cancel a spent timer.
        m_autosave.reset();
        DetachedTask::start(autosave());
    });
}

void MailComposeSession::writeBody()
{
    // Once per store command rather than per edit: a keystroke composes
    // into the session's document only.
    m_draft->body = body();
}

void MailComposeSession::cancelAutosave()
{
    // The id is cleared before the cancel, so this can be called repeatedly and with no timer
    // pending.
    if (const std::optional<Clock::TimerId> timer = std::exchange(m_autosave, std::nullopt))
        Clock::instance().cancel(*timer);
}

QCoro::Task<void> MailComposeSession::autosave()
{
    // The session may be finished or deleted while the store saves, so the result is recorded just
    // for one that is still there and open.
    QPointer<MailComposeSession> self(this);
    QPointer<MailStore> store = m_store;
    if (!store)
        co_return;
    bool failed = false;
    writeBody();
    try {
        co_await store->saveDraft(m_draft);
    } catch (...) {
        failed = true;
    }
    if (!self || m_closed)
        co_return;
    if (failed)
        m_error = MailComposeError::saveFailed;
    else
        m_saved = true;
    update();
}

void MailComposeSession::setError(std::optional<MailComposeError> error)
{
    if (m_closed || error == m_error)
        return;
    m_error = error;
    update();
}

// ------------------------------------------------------------------ status

QVariantMap MailComposeSession::status() const
{
    QJsonArray attachments;
    for (const MailAttachment& attachment : m_attachments)
        attachments.append(mailAttachmentJson(attachment));
    QVariantMap map;
    map.insert(QStringLiteral("saved"), m_saved);
    map.insert(QStringLiteral("busy"), m_busy);
    // No error is sent as an explicit null under the same key, so the window can tell that an
    // earlier error was cleared.
    map.insert(QStringLiteral("error"), m_error ? QVariant(int(*m_error)) : QVariant::fromValue(nullptr));
    map.insert(QStringLiteral("attachments"),
               QString::fromUtf8(QJsonDocument(attachments).toJson(QJsonDocument::Compact)));
    return map;
}

void MailComposeSession::update()
{
    emit changed();
    const QVariantMap now = status();
    // Views are notified on each call, the window just when the status differs. The first
    // keystroke after a save turns `saved` to false and is pushed; the second yields an equal map
    // and is not.
    if (m_lastStatus && *m_lastStatus == now)
        return;
    m_lastStatus = now;
    push(QStringLiteral("status"), now);
}

// ------------------------------------------------------------- attachments

QCoro::Task<void> MailComposeSession::attach(QStringList paths)
{
    if (paths.isEmpty() || m_closed)
        co_return;
    QPointer<MailComposeSession> self(this);
    QPointer<MailStore> store = m_store;
    m_busy = true;
    m_error.reset();
    update();
    // A store that is gone counts as a failure, but the method still runs to its end so that the
    // busy flag is cleared.
    bool failed = !store;
    writeBody();
    if (store) {
        try {
            co_await store->attach(m_draft, paths);
        } catch (...) {
            failed = true;
        }
    }
    if (!self)
        co_return;
    if (failed && !m_closed)
        m_error = MailComposeError::attachFailed;
    // Taken from the draft after a failure too, so the list shows what the draft really holds.
    m_attachments = m_draft->attachments;
    m_busy = false;
    if (!m_closed)
        update();
}

void MailComposeSession::openAttachment(const MailAttachment& attachment)
{
    emit shared().attachmentOpenWanted(attachment);
}

QCoro::Task<void> MailComposeSession::removeAttachment(MailAttachment attachment)
{
    if (m_closed)
        co_return;
    QPointer<MailComposeSession> self(this);
    QPointer<MailStore> store = m_store;
    m_busy = true;
    update();
    bool failed = !store;
    writeBody();
    if (store) {
        try {
            co_await store->removeAttachment(m_draft, attachment);
        } catch (...) {
            failed = true;
        }
    }
    if (!self)
        co_return;
    // A failed removal is reported with the same error as a failed attach.
    if (failed && !m_closed)
        m_error = MailComposeError::attachFailed;
    m_attachments = m_draft->attachments;
    m_busy = false;
    if (!m_closed)
        update();
}

// ------------------------------------------------------------------ sending

QCoro::Task<bool> MailComposeSession::send(QString noSubject)
{
    // The busy flag is shared with attaching and removing, so a mail cannot be sent while its
    // attachments are changing, nor sent twice at once.
    if (m_closed || m_busy)
        co_return false;
    QPointer<MailComposeSession> self(this);
    QPointer<MailStore> store = m_store;
    // Otherwise a pending autosave could fire while the mail is being sent.
    cancelAutosave();
    m_busy = true;
    m_error.reset();
    update();
    std::optional<MailSendError> failure;
    writeBody();
    if (!store) {
        failure = MailSendError::failed;
    } else {
        try {
            co_await store->send(m_draft, noSubject);
        } catch (const MailSendException& refused) {
            failure = refused.error();
        } catch (...) {
            failure = MailSendError::failed;
        }
    }
    // The session is gone, but the caller still learns whether the mail went out.
    if (!self)
        co_return !failure;
    m_busy = false;
    if (failure) {
        // The session stays open after a refusal, with the reason as its error, so the user can
        // correct the mail and send it again.
        m_error = MailComposeErrorExtension::ofSend(*failure);
        if (!m_closed)
            update();
        co_return false;
    }
    finish(true);
    co_return true;
}

// ------------------------------------------------------- discard and close

void MailComposeSession::discard()
{
    if (m_closed)
        return;
    cancelAutosave();
    if (m_store) {
        // Failures change nothing: the draft was given up.
        auto deleting = [](QPointer<MailStore> store, std::shared_ptr<MailDraft> draft) -> QCoro::Task<void> {
            try {
                co_await store->discardDraft(draft);
            } catch (...) {
            }
        };
        // Store and draft are copied into the coroutine's frame, so the deletion does not depend
        // on the session, which may go first.
        DetachedTask::start(deleting(m_store, m_draft));
    }
    finish(false);
}

void MailComposeSession::close(bool dismiss)
{
    if (m_closed)
        return;
    if (dismiss)
        state().dismissed.append(m_draft);
    cancelAutosave();
    if (m_changed || m_draft->email)
        DetachedTask::start(closingSave());
    // Comes after the save is queued, because giveBackStore() waits for the draft's queued
    // commands before it stops the store.
    finish(false);
}

QCoro::Task<void> MailComposeSession::closingSave()
{
    QPointer<MailStore> store = m_store;
    if (!store)
        co_return;
    // Held separately because the session may be deleted during the save. Everything that needs
    // the session, writeBody() included, happens before the wait.
    const std::shared_ptr<MailDraft> draft = m_draft;
    writeBody();
    QString failure;
    try {
        co_await store->saveDraft(draft);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown");
    }
    // The composer is gone: the user learns of the lost edits on the main
    // window's result sheet.
    OrderedJsonMap details;
    details.insert(QStringLiteral("error"), failure);
    LogService::instance().logEvent(QStringLiteral("mail_compose_close_save_failed"), LogCategory::error,
                                    QStringLiteral("mail_composer"), details);
    showActionResults(onboardingCatalogue(store)->mailDraftSaveFailed(), ActionResultState::failure);
}

// ------------------------------------------------------------------ finish

void MailComposeSession::finish(bool sent)
{
    if (m_closed)
        return;
    // Set before anything is emitted, so a handler that calls close() or discard() in response
    // returns at once.
    m_closed = true;
    cancelAutosave();
    for (const QMetaObject::Connection& listener : std::exchange(m_sharedListeners, {}))
        QObject::disconnect(listener);
    // Removed before the signals below, so listeners no longer see this session among the open
    // ones.
    state().open.removeAll(this);
    setWindowFocused(false);
    if (!m_windowClosesLater)
        push(QStringLiteral("close"));
    MailComposeRegistry& registry = shared();
    if (sent) {
        // The notice is the fallback for when nobody is connected to `sent`, so a sent mail is
        // announced one way or the other.
        if (registry.hasSentListener())
            emit registry.sent(this);
        else
            showMailSentNotice(this);
    }
    emit changed();
    closeEdits();
    emit registry.changed();
    // Started last, since it can end in the session's deletion.
    DetachedTask::start(giveBackStore());
}

QCoro::Task<void> MailComposeSession::giveBackStore()
{
    QPointer<MailComposeSession> self(this);
    QPointer<MailStore> store = m_store;
    const std::shared_ptr<MailDraft> draft = m_draft;
    const int epoch = m_storeEpoch;
    if (store) {
        try {
            // Commands still queued for this draft need the running store, so the start is kept
            // until they are through. A failed wait does not prevent giving it back.
            co_await store->settled(draft);
        } catch (...) {
        }
        // A start taken before the session ended went with its teardown.
        if (store && store->teardowns() == epoch)
            store->stop();
    }
    if (!self)
        co_return;
    // Cleared even if the store itself is gone, since releaseIfUnused() would otherwise keep the
    // finished session forever.
    m_storeHeld = false;
    releaseIfUnused();
}

// ------------------------------------------------------------- recipients

QCoro::Task<std::optional<QStringList>> MailComposeSession::pickRecipients(std::shared_ptr<MailPickerContext> context,
                                                                           QStringList addresses)
{
    QCoro::Task<std::optional<QStringList>> picking = pickMailRecipients(std::move(context), std::move(addresses), m_store);
    co_return co_await picking;
}

MailDirectory* MailComposeSession::directory() const
{
    // Null once the store is destroyed, so callers have to check.
    return m_store ? &m_store->directory() : nullptr;
}

QCoro::Task<QList<MailSuggestion>> MailComposeSession::suggestions(QString query, QStringList exclude)
{
    // Without a store there is nothing to suggest, and the answer is an empty list rather than an
    // error. expandGroup() does the same.
    if (!m_store)
        co_return QList<MailSuggestion>();
    co_return m_store->directory().contactSuggestions(query, exclude);
}

QCoro::Task<QStringList> MailComposeSession::expandGroup(MailSuggestion suggestion)
{
    QPointer<MailStore> store = m_store;
    if (!store)
        co_return QStringList();
    QCoro::Task<QStringList> expanding = store->expandGroup(suggestion.id);
    co_return co_await expanding;
}

} // namespace mervanta

#include "moc_mail_compose_session.cpp"

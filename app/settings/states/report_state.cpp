/*
 * Runs a problem report as a chain of coroutines. Each submit method starts runSubmission, which
 * marks the page busy, awaits shareFile or sendToContacts, turns an exception into a failure
 * message and then makes the page idle again. Both paths first await extractLogs, which writes
 * into a staging folder held by shared pointer. The page may be destroyed at a co_await, so the
 * coroutines work on copied services and values and check a QPointer to the page before touching
 * it again. A contact report leaves its folder and stream to a ReportHandover, whose static
 * registry outlives both the coroutine and the page.
 */
#include "app/settings/states/report_state.h"

#include "api/app/app.h"
#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/messaging_session.h"
#include "app/services/attachment_actions.h"
#include "app/settings/states/settings_event_log.h"
#include "app/utils/desktop_files.h"
#include "app/utils/file_system_error.h"
#include "app/utils/private_staging_folder.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/picker_share_view.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <set>

namespace mervanta {

// The report's own folder: made private (0700) under the staging root and
// removed with everything in it when the last holder lets go.
class ReportState::Staging {
public:
    explicit Staging(const QString& root)
    {
        // The root has to be in place before QTemporaryDir can create a folder below it.
        // QTemporaryDir replaces the X's with random characters, so two reports running at once
        // get different folders.
        PrivateStagingFolder::ensureRootHeld(root);
        m_folder = std::make_unique<QTemporaryDir>(root + QStringLiteral("/report-XXXXXX"));
        if (!m_folder->isValid())
            throw FileSystemError(QStringLiteral("Cannot create a folder in %1: %2").arg(root, m_folder->errorString()));
        // These three owner bits make 0700. The execute bit is needed too, since a directory
        // cannot be entered without it.
        QFile::setPermissions(m_folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_folder->path(); }
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {

void logReportEvent(const char* event)
{
    logSettingsEvent(QString::fromLatin1(event), LogCategory::userAction, QStringLiteral("report"));
}

// Throws when nobody is signed in. The exception passes through the awaiting report coroutine to
// runSubmission, which shows it. Category and description stay unset here; the callers fill them
// in.
QCoro::Task<ProblemReportFacts> platformReportFacts()
{
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw StateError(QStringLiteral("No signed-in session"));
    Stream<UserContact> own = MessagingCalls::userContact(*messaging);
    const UserContact contact = co_await own.first();
    ProblemReportFacts facts;
    facts.aliases = UserContactCalls::aliases(contact);
    const CoreService& core = CoreService::instance();
    facts.device = core.deviceInformation().deviceName;
    facts.os = core.deviceInformation().osDescription;
    facts.appVersion = core.appVersionBuild();
    facts.coreVersion = App::versions().coreVersion;
    co_return facts;
}

// Parameters are taken by value because the coroutine frame must own them across the awaits. A
// missing session or a uid that does not parse throws before anything is sent.
QCoro::Task<void> platformSendReport(QString uid, AttachmentReady attachment, QString text)
{
    MessagingSession* session = CoreService::instance().session();
    if (!session)
        throw StateError(QStringLiteral("No signed-in session"));
    const ConversationList list = session->conversationList();
    const std::optional<Uid> target = Uid::parse(uid);
    if (!target)
        throw StateError(QStringLiteral("Not a conversation: %1").arg(uid));
    Stream<Conversation> found = ConversationListCalls::writeOnlyByUid(list, *target);
    const Conversation conversation = co_await found.first();
    Stream<Done> sendingAttachment = ConversationCalls::sendAttachment(conversation, attachment, std::nullopt);
    // Waiting for the attachment's first result before starting the text keeps the two messages in
    // that order in the conversation.
    co_await sendingAttachment.first();
    Stream<Done> sendingText = ConversationCalls::sendText(conversation, text, std::nullopt);
    co_await sendingText.first();
}

// The callables and the path are by value, so they live in this coroutine's frame however long the
// export questions stay open. Without a destination the task ends normally, not with an error, so
// shareFile carries on as it does after an export.
QCoro::Task<void> exportAndRevealFile(ReportState::AskDestination askDestination, ReportState::Reveal reveal,
                                      QString path)
{
    const std::optional<ExportDestination> destination = co_await askDestination();
    if (!destination)
        co_return;
    // The staging folder goes once the report ends, so it is the copy, not `path`, that is
    // revealed.
    const QString copy = co_await ProblemReport::copyIntoFolder(path, destination->folder, destination->mode);
    const QStringList shown{copy};
    co_await reveal(shown);
}

// An extract handed to the attachment store: its staging folder and the
// store's stream, held (in `live`) until the first completed or failed item
// settles it. The stream is dropped and the folder removed after the item's
// handler has returned.
struct ReportHandover {
    // ReportState::Staging is private and cannot be named here. A shared_ptr<void> made from a
    // shared_ptr<Staging> keeps the original deleter, so letting go still removes the folder.
    std::shared_ptr<void> staging;
    StreamSubscription subscription;
    // Set at once by settle(), while the clean-up waits in the event queue. Items that arrive in
    // between are turned away by it.
    bool settled = false;

    // Holds the strong references that keep handovers alive after sendToContacts has returned. The
    // stream callbacks have only weak ones, so an entry missing here is soon gone for them.
    static std::set<std::shared_ptr<ReportHandover>>& live()
    {
        static std::set<std::shared_ptr<ReportHandover>> handovers;
        return handovers;
    }

    // True for the first call on a handover that is still held.
    static bool settle(const std::weak_ptr<ReportHandover>& weak)
    {
        // After the entry was erased, lock() gives null and a late item is ignored. With two
        // "completed" items in a row, the first call returns true and the second false, either by
        // the flag or by the null pointer.
        const std::shared_ptr<ReportHandover> held = weak.lock();
        if (!held || held->settled)
            return false;
        held->settled = true;
        // Queued because settle() is called from inside the stream's own callback: cancelling
        // there could destroy the handler that is still running. It also lets listen() return and
        // `subscription` be assigned first, should an item arrive during listen(). The captured
        // `held` keeps the handover valid until the erase is done.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [held] {
                held->subscription.cancel();
                held->staging.reset();
                live().erase(held);
            },
            Qt::QueuedConnection);
        return true;
    }
};

} // namespace

ReportState::Services ReportState::platformServices()
{
    Services services;
    services.extractLogs = [](const QString& path) { return App::extractLogs(path); };
    services.facts = platformReportFacts;
    services.hand = exportAndReveal(&AttachmentActions::askDestination, [](QStringList paths) -> QCoro::Task<void> {
        co_await DesktopFiles::instance().shareFiles(paths);
    });
    services.pickContacts = [](QPointer<AppRouter> router, QPointer<ParticipantList> participants) {
        return PickerShareView::pickInto(router, participants, 1, false);
    };
    // The throw happens in the call itself, before a stream exists, so sendToContacts passes it on
    // to runSubmission.
    services.saveAttachment = [](const QString& path) {
        MessagingSession* session = CoreService::instance().session();
        if (!session)
            throw StateError(QStringLiteral("No signed-in session"));
        return AttachmentListCalls::save(session->attachmentList(), path, EncryptionVersion::scoreV3File);
    };
    services.sendToRecipient = platformSendReport;
    services.showFailure = [](const QString& text) { showActionResults(text, ActionResultState::failure); };
    services.stagingRoot = PrivateStagingFolder::defaultRoot();
    return services;
}

std::function<QCoro::Task<void>(QString)> ReportState::exportAndReveal(AskDestination askDestination, Reveal reveal)
{
    // (The coroutine is a function of its own: a lambda's frame would refer
    // to captures that may go before it ends.)
    return [askDestination, reveal](QString path) { return exportAndRevealFile(askDestination, reveal, path); };
}

ReportState::ReportState(QObject* parent) : ReportState(platformServices(), parent) {}

// The participant list is a child of the page and is deleted with it, which is why other holders
// keep a QPointer to it.
ReportState::ReportState(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_participants(new ParticipantList(this))
{
}

ReportState::~ReportState() = default;

std::shared_ptr<const AppLocalizations> ReportState::texts() const
{
    return m_services.localizations ? m_services.localizations : onboardingCatalogue(this);
}

void ReportState::go(const QString& location)
{
    emit wentTo(location);
    if (m_router)
        m_router->go(location);
}

void ReportState::setDescription(const QString& text)
{
    if (m_description == text)
        return;
    m_description = text;
    emit descriptionChanged();
}

QStringList ReportState::categories() const
{
    const std::shared_ptr<const AppLocalizations> catalogue = texts();
    return {catalogue->call(),     catalogue->videoCall(),      catalogue->messages(),
            catalogue->filesAttachments(), catalogue->contactsGroups(), catalogue->other()};
}

// The choice is kept as its translated label, not as an index. With "Call" chosen, toggling "Call"
// empties it, while toggling "Other" replaces it.
void ReportState::toggleCategory(const QString& label)
{
    m_category = m_category == label ? QString() : label;
    emit categoryChanged();
}

QString ReportState::categoryOrOther() const
{
    return m_category.isEmpty() ? texts()->other() : m_category;
}

// Mode and progress share one signal, sent only on a real change: (Share, 0.5) set twice in a row
// emits once.
void ReportState::setSubmission(Mode mode, double progress)
{
    if (m_mode == mode && m_progress == progress)
        return;
    m_mode = mode;
    m_progress = progress;
    emit submissionChanged();
}

void ReportState::clearForm(bool clearSelection)
{
    if (!m_category.isEmpty()) {
        m_category.clear();
        emit categoryChanged();
    }
    if (clearSelection) {
        // A new empty list: the picker of the finished report keeps its own.
        m_participants = new ParticipantList(this);
        emit participantsChanged();
    }
    setDescription(QString());
}

void ReportState::submitViaShare()
{
    if (!busy())
        DetachedTask::start(runSubmission(Share));
}

void ReportState::submitViaEmail()
{
    if (!busy())
        DetachedTask::start(runSubmission(Email));
}

void ReportState::submitViaContact()
{
    if (!busy())
        DetachedTask::start(runSubmission(Contact));
}

// Can be awaited directly, so it repeats the busy check of the submit methods. The mode is set
// before the first co_await, so a second press finds the page busy.
QCoro::Task<void> ReportState::runSubmission(Mode mode)
{
    if (busy())
        co_return;
    logReportEvent(mode == Share ? "report_submitted_share"
                   : mode == Email ? "report_submitted_email"
                                   : "report_submitted_contact");
    setSubmission(mode, 0.0);
    const QPointer<ReportState> self(this);
    // The failure text and the callback are fetched now because the page, and m_services with it,
    // may be gone when the catch block runs.
    const QString failedText = texts()->reportSubmissionFailed();
    const std::function<void(const QString&)> showFailure = m_services.showFailure;
    try {
        if (mode == Contact)
            co_await sendToContacts();
        else
            co_await shareFile(mode);
    } catch (...) {
        const QString text = failedText + QLatin1Char('\n') + failureText(std::current_exception());
        if (showFailure)
            showFailure(text);
    }
    // Reached after success, failure and an early return alike, so the page does not stay busy.
    if (self)
        self->setSubmission(None, 0.0);
}

// Returns the path of the finished extract and moves the page's progress meanwhile. It goes on
// without the page: the callbacks use `self` only when it is still there.
QCoro::Task<QString> ReportState::extractLogs(QString folder)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(ProblemReport::extractName);
    Stream<ExtractLogsProgress> stream = m_services.extractLogs(path);
    auto done = Completer<bool>::create();
    const QPointer<ReportState> self(this);
    StreamSubscription subscription = stream.listen(
        [self, done](const ExtractLogsProgress& item) {
            // An item after the end must not set progress again, as the page may already be idle
            // or in another submission.
            if (done->isCompleted())
                return;
            const std::optional<double> progress = ProblemReport::progressOf(item);
            // An item without a progress value leaves the last percentage standing. The current
            // mode is passed back unchanged.
            if (self && progress)
                self->setSubmission(Mode(self->m_mode), *progress);
            if (item.finished)
                done->complete(true);
        },
        [done](std::exception_ptr failure) {
            if (!done->isCompleted())
                done->fail(failure);
        },
        [done] {
            if (!done->isCompleted())
                done->complete(true);
        });
    // The subscription is a local of this coroutine, so it stays in place during the wait. A
    // finished item, an error or the end of the stream settles the completer, whichever comes
    // first.
    co_await done->wait();
    subscription.cancel();
    co_return path;
}

QCoro::Task<void> ReportState::shareFile(Mode mode)
{
    // Everything the report needs after the page may have gone.
    const Services services = m_services;
    const QPointer<ReportState> self(this);
    const auto staging = std::make_shared<Staging>(services.stagingRoot);
    // Category and description are read before the first co_await, so later edits do not reach
    // this report and a closed page is not read.
    const QString category = categoryOrOther();
    const QString description = m_description;
    const QString extract = co_await extractLogs(staging->path());
    ProblemReportFacts facts = co_await services.facts();
    facts.category = category;
    facts.description = description;
    const QString text = ProblemReport::text(facts);
    QString handed = extract;
    if (mode == Share) {
        const QString textPath = staging->file(ProblemReport::textName);
        QFile file(textPath);
        // QFile buffers writes, so a full disk may only show at flush(). Checking it here keeps a
        // truncated text out of the archive.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.flush())
            throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(textPath, file.errorString()));
        file.close();
        handed = staging->file(ProblemReport::archiveName);
        ProblemReport::writeArchive(handed, textPath, extract);
    }
    if (!self)
        co_return;
    // `staging` lives in this frame until the coroutine ends, so the file still exists while
    // `hand` copies it.
    co_await services.hand(handed);
    if (!self)
        co_return;
    // Sharing empties category and description but keeps the chosen contacts; an e-mail report
    // leaves the whole form as it was.
    if (mode == Share)
        self->clearForm(false);
    self->go(QStringLiteral("/conversations"));
}

QCoro::Task<void> ReportState::sendToContacts()
{
    const Services services = m_services;
    const QPointer<ReportState> self(this);
    auto staging = std::make_shared<Staging>(services.stagingRoot);
    const QString extract = co_await extractLogs(staging->path());
    if (!self)
        co_return;
    // Remembers the list the picker works on, because clearForm(true) can put another one into
    // m_participants.
    const QPointer<ParticipantList> participants = m_participants;
    const std::optional<bool> changed = co_await services.pickContacts(m_router, participants);
    if (!self || !participants)
        co_return;
    const QString category = categoryOrOther();
    // A picker that was left (no value), one confirmed without a change (false) and an empty list
    // all end the report here, and the staging folder goes with this frame.
    if (!changed.value_or(false) || participants->count() == 0)
        co_return;

    const QString description = m_description;
    const QStringList recipients = participants->uids();
    ProblemReportFacts facts = co_await services.facts();
    facts.category = category;
    facts.description = description;
    const QString text = ProblemReport::text(facts);

    // The store reads the extract while it saves; the staging folder is held
    // until the first completed or failed item, then the stream is dropped,
    // so a repeated "completed" never sends the report twice.
    auto handover = std::make_shared<ReportHandover>();
    // From here the handover owns the folder. If saveAttachment throws, the handover is not
    // registered yet, so it dies with this frame and the folder is removed.
    handover->staging = std::move(staging);
    Stream<Attachment> saving = services.saveAttachment(extract);
    // Registered before listen(), so that an item delivered at once already finds the handover
    // held.
    ReportHandover::live().insert(handover);
    const std::weak_ptr<ReportHandover> weak = handover;
    handover->subscription = saving.listen(
        [weak, services, recipients, text](const Attachment& item) {
            const Attachment::Stored* stored = item.stored();
            const bool failed = std::holds_alternative<Attachment::Error>(item.value)
                                || (stored && std::holds_alternative<CompletionStatus::Error>(stored->completion.value));
            // An item still in progress is neither failed nor completed, so it is passed over and
            // the handover stays.
            if (!failed && !(stored && stored->completion.isCompleted()))
                return;
            if (!ReportHandover::settle(weak))
                return;
            // The lambda captures nothing and takes its data as parameters, which are copied into
            // the coroutine frame; captures would end with the temporary lambda. Recipients are
            // served one after another.
            if (stored && !failed)
                DetachedTask::start([](Services services, QStringList recipients, AttachmentReady attachment,
                                       QString text) -> QCoro::Task<void> {
                    for (const QString& uid : recipients)
                        co_await services.sendToRecipient(uid, attachment, text);
                }(services, recipients, stored->attachment, text));
        },
        [weak](std::exception_ptr failure) {
            // An error of the stream settles the handover too, as does its plain end below;
            // otherwise the folder would stay in live().
            ReportHandover::settle(weak);
            reportUncaught(failure);
        },
        [weak] { ReportHandover::settle(weak); });
    if (!self)
        co_return;
    // Does not wait for the store or the sends. One recipient "a" leads to "/conversations/a", two
    // or more lead to the list.
    self->go(recipients.size() == 1 ? QStringLiteral("/conversations/") + recipients.first()
                                    : QStringLiteral("/conversations"));
    self->clearForm(true);
}

} // namespace mervanta

#include "moc_report_state.cpp"

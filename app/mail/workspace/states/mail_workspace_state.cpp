#include "app/mail/workspace/states/mail_workspace_state.h"

#include "api/async/detached_task.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "app/platform/free_memory.h"
#include "app/platform/notification_service.h"
#include "app/widgets/onboarding_catalogue.h"

#include "app_localizations.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTimer>

#include <cmath>

namespace mervanta {

namespace mail_workspace_detail {

int& workspaceCount()
{
    static int count = 0;
    return count;
}

// The compose pane's session, shared by every workspace; it outlives them.
QPointer<MailComposeSession>& paneSlot()
{
    static QPointer<MailComposeSession> slot;
    return slot;
}

} // namespace mail_workspace_detail

using namespace mail_workspace_detail;

MailWorkspaceState::MailWorkspaceState(QObject* parent)
    : MailWorkspaceState(MailStore::instance(), CoreService::instance().preferences(), parent)
{
}

MailWorkspaceState::MailWorkspaceState(MailStore& store, Preferences& preferences, QObject* parent)
    : QObject(parent), m_store(store), m_preferences(preferences)
{
    m_report.setService(NotificationService::latest());
    start();
}

MailWorkspaceState::~MailWorkspaceState()
{
    // The notice goes with the workspace: a permanent deletion still
    // pending behind it commits.
    closeNotice(false);
    // The shown thread is cleared as the workspace goes.
    m_report.report(std::nullopt);
    for (const QMetaObject::Connection& listener : std::as_const(m_listeners))
        disconnect(listener);
    m_store.stop();
    // Sessions without a window close, and the spare window goes, once the
    // frame in which the last workspace went has passed (a workspace that
    // replaces it in that frame keeps them).
    if (--workspaceCount() < 1) {
        QTimer::singleShot(0, QCoreApplication::instance(), [engine = m_engine] {
            if (workspaceCount() < 1) {
                MailComposeSession::closeDetached();
                MailComposeSession::releaseSpare();
                // The workspace's views, rows and mails are gone by now; the
                // script heap still holds what referred to them until its
                // next collection, which may be long in coming on other
                // pages.
                if (engine)
                    engine->collectGarbage();
                giveBackFreeMemory();
            }
        });
    }
}

void MailWorkspaceState::componentComplete()
{
    // Taken now: the context it was made in is gone by the time the state
    // is destroyed.
    m_engine = qmlEngine(this);
}

void MailWorkspaceState::start()
{
    ++workspaceCount();
    m_store.start();
    const Preferences& preferences = m_preferences;
    m_store.setFolderPaneWidth(preferences.emailFolderListWidth().value_or(mailFolderDefaultWidth));
    const std::optional<int> list = preferences.emailSelectedFolderListWidth();
    m_store.setListPaneWidth(list ? std::optional<double>(*list) : std::nullopt);

    MailComposeRegistry& registry = MailComposeSession::shared();
    m_listeners << connect(&m_store, &MailStore::changed, this, [this] {
        openRequested();
        rebuild();
    });
    m_listeners << connect(&registry, &MailComposeRegistry::sent, this, &MailWorkspaceState::onSent);
    m_listeners << connect(&registry, &MailComposeRegistry::changed, this, &MailWorkspaceState::rebuild);
    m_listeners << connect(&CallingService::instance(), &CallingService::isInCallChanged, this,
                           &MailWorkspaceState::rebuild);

    // A draft handed over before the workspace existed shows once it has
    // been built.
    if (std::shared_ptr<MailDraft> draft = m_store.takeRequestedDraft()) {
        QPointer<MailWorkspaceState> self(this);
        QTimer::singleShot(0, this, [self, draft] {
            if (self)
                self->showPane(draft);
        });
    }
}

int MailWorkspaceState::count()
{
    return workspaceCount();
}

MailComposeSession* MailWorkspaceState::paneSession()
{
    MailComposeSession* session = paneSlot().data();
    return session && !session->closed() ? session : nullptr;
}

QObject* MailWorkspaceState::paneSessionObject() const
{
    return paneSession();
}

MailComposeLink* MailWorkspaceState::paneSessionLink() const
{
    return paneSession();
}

QString MailWorkspaceState::folderId() const
{
    return MailMessageListState::folderIdOf(m_folder);
}

QString MailWorkspaceState::ownAddress() const
{
    return m_store.directory().me().address;
}

void MailWorkspaceState::rebuild()
{
    // A key that named a mail inside a thread becomes the thread's.
    if (const std::optional<MailConversation> shown = current()) {
        const QString key = shown->keyText();
        if (m_openKey != key)
            m_openKey = key;
    }
    reportOpenThread();
    emit changed();
}

// The thread on screen: the open conversation's, while no compose pane
// covers it, the reader shows (one pane: reader shown) and the page is the
// visible route.
void MailWorkspaceState::reportOpenThread()
{
    std::optional<QString> thread;
    if (!paneSession() && (!singlePane() || m_readerShown) && m_active) {
        if (const std::optional<MailConversation> shown = current())
            thread = shown->id.toString(QUuid::WithoutBraces);
    }
    m_report.report(thread);
}

void MailWorkspaceState::openRequested()
{
    if (std::shared_ptr<MailDraft> draft = m_store.takeRequestedDraft()) {
        emit closeDrawer();
        showPane(draft);
    }
}

void MailWorkspaceState::onSent(MailComposeSession* session)
{
    showNotice(catalogue()->mailSentNotice());
    if (session && paneSlot().data() == session)
        paneSlot().clear();
    rebuild();
}

bool MailWorkspaceState::firstFrameShown()
{
    if (m_firstFrame)
        return false;
    // The spare compose window (an engine with a hidden composer, built on
    // this thread) waits for a frame drawn after the folder's list has
    // loaded and the views being made between frames (the list's rows
    // among them) are made, rather than the workspace's very first: the
    // user waits for the rows, not for the spare. The first frame that
    // finds all that done may have been drawn before (the list can arrive
    // between a frame and the report that it was shown), so the spare
    // waits for the one after it.
    const QQmlEngine* engine = qmlEngine(this);
    const QQmlIncubationController* making = engine ? engine->incubationController() : nullptr;
    if ((m_list && m_list->loading()) || (making && making->incubatingObjectCount() > 0)) {
        m_listLoadedAtFrame = false;
        return true;
    }
    if (!m_listLoadedAtFrame) {
        m_listLoadedAtFrame = true;
        return true;
    }
    m_firstFrame = true;
    MailComposeSession::prewarm();
    return false;
}

std::shared_ptr<const AppLocalizations> MailWorkspaceState::catalogue() const
{
    return onboardingCatalogue(this);
}

// ------------------------------------------------------------------ layout

void MailWorkspaceState::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
}

void MailWorkspaceState::setWindowWidth(double width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    emit changed();
}

void MailWorkspaceState::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rebuild();
}

void MailWorkspaceState::setTheme(const AppTheme& theme)
{
    m_theme = theme;
    emit changed();
}

MailWorkspaceLayout MailWorkspaceState::layout() const
{
    return mailWorkspaceLayout(m_width, m_windowWidth, m_store.foldersVisible(), m_store.folderPaneWidth());
}

bool MailWorkspaceState::foldersVisible() const
{
    return m_store.foldersVisible();
}

bool MailWorkspaceState::inCall() const
{
    return CallingService::instance().isInCall();
}

double MailWorkspaceState::rightWidth() const
{
    const MailWorkspaceLayout shape = layout();
    return m_width - (shape.foldersInline ? shape.folderWidth + mailPaneDividerWidth : 0);
}

MailListSplit MailWorkspaceState::listSplit() const
{
    return mailListSplit(rightWidth(), layout().wide, m_store.listPaneWidth());
}

void MailWorkspaceState::toggleFolders()
{
    m_store.setFoldersVisible(!m_store.foldersVisible());
}

MailWorkspaceState::Back MailWorkspaceState::back(bool drawerOpen)
{
    if (drawerOpen) {
        emit closeDrawer();
        return Back::CloseDrawer;
    }
    if (!singlePane())
        return Back::NotHandled;
    if (paneSession()) {
        releasePane();
        return Back::Handled;
    }
    if (m_readerShown) {
        setReaderShown(false);
        return Back::Handled;
    }
    return Back::NotHandled;
}

void MailWorkspaceState::setReaderShown(bool shown)
{
    if (shown == m_readerShown)
        return;
    m_readerShown = shown;
    rebuild();
}

void MailWorkspaceState::setOpenKey(const std::optional<QString>& key)
{
    if (key == m_openKey)
        return;
    m_openKey = key;
    rebuild();
}

void MailWorkspaceState::setSelection(const QSet<QString>& keys)
{
    if (keys == m_selection)
        return;
    m_selection = keys;
    emit changed();
}

// ---------------------------------------------------------------- dividers

void MailWorkspaceState::folderDragStart()
{
    m_store.setFolderPaneWidth(folderWidth());
}

void MailWorkspaceState::folderDrag(double delta)
{
    const double largest = largestFolderWidth();
    m_store.setFolderPaneWidth(std::clamp(m_store.folderPaneWidth() + delta, mailFolderMinWidth, largest));
    m_store.notifyLayout();
}

void MailWorkspaceState::folderDragEnd()
{
    const int width = static_cast<int>(std::lround(m_store.folderPaneWidth()));
    DetachedTask::start(m_preferences.setEmailFolderListWidth(width));
}

void MailWorkspaceState::folderReset()
{
    m_store.setFolderPaneWidth(mailFolderDefaultWidth);
    m_store.notifyLayout();
    DetachedTask::start(m_preferences.setEmailFolderListWidth(std::nullopt));
}

void MailWorkspaceState::listDragStart()
{
    m_store.setListPaneWidth(listWidth());
}

void MailWorkspaceState::listDrag(double delta)
{
    const MailListSplit split = listSplit();
    const double from = m_store.listPaneWidth().value_or(split.shown);
    m_store.setListPaneWidth(std::max(split.smallest, std::min(from + delta, split.largest)));
    m_store.notifyLayout();
}

void MailWorkspaceState::listDragEnd()
{
    if (const std::optional<double> width = m_store.listPaneWidth()) {
        DetachedTask::start(
            m_preferences.setEmailSelectedFolderListWidth(static_cast<int>(std::lround(*width))));
    }
}

void MailWorkspaceState::listReset()
{
    m_store.setListPaneWidth(std::nullopt);
    m_store.notifyLayout();
    DetachedTask::start(m_preferences.setEmailSelectedFolderListWidth(std::nullopt));
}

// ------------------------------------------------------------ compose pane

void MailWorkspaceState::compose()
{
    composeTo(QString());
}

void MailWorkspaceState::composeTo(const QString& address)
{
    const Preferences& preferences = m_preferences;
    auto draft = std::make_shared<MailDraft>();
    draft->format = MailFormat::fromPreferences(preferences.getEmailFont(), preferences.getEmailTextSize(),
                                                preferences.getEmailTextBulletStyle(),
                                                preferences.getEmailNumberingStyle());
    draft->body = mailComposeBody(preferences.emailSignature(), preferences.emailAddSignature());
    if (!address.isEmpty())
        draft->recipients = {address};
    showPane(draft);
}

void MailWorkspaceState::showPane(std::shared_ptr<MailDraft> draft)
{
    MailComposeSession* existing = MailComposeSession::forEmail(draft->email);
    if (existing && existing->anchor().isValid() && !existing->anchor().isNull()) {
        // An inline reply shows under its conversation.
        releasePane();
        setOpenKey(existing->anchor().toString());
        setReaderShown(true);
        setSelection({});
        if (existing->windowId())
            existing->popOut();
        return;
    }
    if (existing && existing == paneSession())
        return;
    releasePane();
    paneSlot() = existing ? existing : new MailComposeSession(draft, {}, m_store);
    setSelection({});
    rebuild();
}

void MailWorkspaceState::showSession(QObject* object)
{
    auto* session = qobject_cast<MailComposeSession*>(object);
    if (!session || session->closed())
        return;
    const QVariant anchor = session->anchor();
    if (anchor.isValid() && !anchor.isNull()) {
        showReply(anchor.toString());
        if (session->windowId())
            session->popOut();
        return;
    }
    if (session == paneSession())
        return;
    releasePane();
    paneSlot() = session;
    setSelection({});
    rebuild();
}

void MailWorkspaceState::showReply(const QString& key)
{
    releasePane();
    m_openKey = key;
    m_readerShown = true;
    m_selection.clear();
    rebuild();
}

void MailWorkspaceState::followList(const QString& openKey, const QStringList& selection, bool readerShown)
{
    const std::optional<QString> key = openKey.isEmpty() ? std::nullopt : std::optional<QString>(openKey);
    const QSet<QString> keys(selection.begin(), selection.end());
    if (key == m_openKey && keys == m_selection && readerShown == m_readerShown)
        return;
    m_openKey = key;
    m_selection = keys;
    m_readerShown = readerShown;
    rebuild();
}

void MailWorkspaceState::releasePane()
{
    MailComposeSession* session = paneSession();
    paneSlot().clear();
    if (session && !session->windowId())
        session->close(false);
    rebuild();
}

} // namespace mervanta

#include "moc_mail_workspace_state.cpp"

#include "app/shell/root_view_state.h"

#include "api/async/detached_task.h"
#include "api/async/uncaught_error_hook.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/startup_timeline.h"
#include "app/l10n/locale_resolution.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/attachments/states/mail_attachments_state.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/platform/crash_reporting.h"
#include "app/platform/window_manager.h"
#include "app/routing/app_route_observer.h"
#include "app/routing/app_router.h"
#include "app/widgets/engine_context.h"
#include "app_localizations.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace mervanta {

namespace {

Preferences& theme()
{
    return CoreService::instance().preferences();
}

// The hooks and the lifecycle log without ever failing themselves: a log
// that cannot be written is only printed.
void logEvent(const QString& event, LogCategory category, const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, std::nullopt, details);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Event log unavailable (%1): %2").arg(event, failureText(error));
    }
}

} // namespace

RootViewState::RootViewState(EngineContext& context, QObject* parent)
    : RootViewFacts(parent)
    , m_context(context)
    , m_notifications(QString::fromLatin1(NotificationService::channelName), context.messenger())
    , m_windowsNotifications(new NotificationService(m_notifications, context.uidText, this))
    , m_activation(QString::fromLatin1(activationChannel), context.messenger())
{
    // The theme and the text size the views bind to follow the preferences
    // from the start, not only once start() has run.
    connect(&theme(), &Preferences::themeModeChanged, this, &RootViewState::darkChanged);
    connect(&theme(), &Preferences::textScaleChanged, this, &RootViewState::textScaleChanged);
}

RootViewState::~RootViewState()
{
    if (m_backgroundTimer)
        Clock::instance().cancel(*m_backgroundTimer);
    if (m_lockDueTimer)
        Clock::instance().cancel(*m_lockDueTimer);
    m_notifications.setMethodCallHandler({});
    m_activation.setMethodCallHandler({});
    setUncaughtErrorHandler({});
    m_context.router()->setErrorReporter({});
}

void RootViewState::start()
{
    AppRouter* router = m_context.router();

    // 1. The notifications channel.
    m_notifications.setMethodCallHandler(
        [this](const QString& method, const QVariant& arguments) { return handleNotifications(method, arguments); });
    // 2. Keep the plug-in told which conversation is open.
    m_windowsNotifications->trackOpenConversation(*router);
    // ... and whether the application is locked.
    connect(router, &AppRouter::lockPageChanged, this, &RootViewState::updateLockedForNotifications);
    connect(&theme(), &Preferences::pinChanged, this, &RootViewState::updateLockedForNotifications);
    connect(&CoreService::instance(), &CoreService::lockedChanged, this,
            &RootViewState::updateLockedForNotifications);
    updateLockedForNotifications();
    // 3. This platform has no local-notifications facility of its own: the
    // application shows no local notifications, so there is nothing to set up.
    // 4. The error hooks, again whenever the crash-reporting preference changes.
    installErrorHooks();
    connect(&theme(), &Preferences::crashReportingChanged, this, &RootViewState::installErrorHooks);
    // 5. Lifecycle changes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            switch (state) {
            case Qt::ApplicationActive: lifecycleChanged(QStringLiteral("resumed")); break;
            case Qt::ApplicationInactive: lifecycleChanged(QStringLiteral("inactive")); break;
            case Qt::ApplicationHidden: lifecycleChanged(QStringLiteral("hidden")); break;
            case Qt::ApplicationSuspended: lifecycleChanged(QStringLiteral("paused")); break;
            }
        });
    }
    // 6. The window listener: only a close request acts.
    connect(&m_context.windowManager(), &WindowManager::closeRequested, this, &RootViewState::onWindowClose);
    // 7. The tray, with texts of the system's locale.
    DetachedTask::start(configureTray());
    // 8. The activation channel.
    m_activation.setMethodCallHandler(
        [this](const QString& method, const QVariant& arguments) { return handleActivation(method, arguments); });
    // 9. The title.
    DetachedTask::start(m_context.windowManager().setTitle(QString::fromLatin1(windowTitle)));
    // 10. Closing follows minimise-to-tray.
    DetachedTask::start(m_context.windowManager().setPreventClose(theme().minimizeToTray()));
    connect(&theme(), &Preferences::minimizeToTrayChanged, this, [this] {
        DetachedTask::start(m_context.windowManager().setPreventClose(theme().minimizeToTray()));
    });
    // 11. A starting call.
    connect(&CallingService::instance(), &CallingService::isInCallChanged, this, [this] {
        if (CallingService::instance().isInCall())
            inCallStep();
    });
    // 12. A pop-out compose window taking or losing the focus.
    connect(&MailComposeSession::shared(), &MailComposeRegistry::focusedChanged, this, [this] {
        if (MailComposeSession::shared().focused())
            activate();
        else
            deactivate();
    });

    // 13. A pop-out compose window asking for the main window.
    connect(&MailComposeSession::shared(), &MailComposeRegistry::mainWindowWanted, this, [this] {
        WindowManager& window = m_context.windowManager();
        if (window.isMinimized())
            window.restore();
        window.show();
        window.focus();
    });
    // 14. A mail attachment to open in this window: a composer's chip, or a
    // pop-out compose window's request.
    connect(&MailComposeSession::shared(), &MailComposeRegistry::attachmentOpenWanted, this,
            [this](const MailAttachment& attachment) {
                MailAttachmentsState::openInWindow(m_context.router(), attachment);
            });

    // What the frame rebuilds on (besides the theme and the text size).
    connect(&theme(), &Preferences::languageChanged, this, &RootViewState::applyLocale);
    connect(router, &AppRouter::lockPageChanged, this, &RootViewState::runPendingNavigation);
    applyLocale();
}

void RootViewState::afterFirstFrame()
{
    // The phases of this start go to the event log once it has a frame.
    StartupTimeline::instance().mark(StartupTimeline::firstFrame);
    StartupTimeline::instance().flush();
    m_firstFrameSeen = true;
    emit firstFrameShown();
    if (CallingService::instance().isInCall())
        inCallStep();
}

bool RootViewState::dark() const
{
    switch (theme().themeMode()) {
    case ThemeMode::dark: return true;
    case ThemeMode::light: return false;
    case ThemeMode::system: break;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

AppLocale RootViewState::resolvedLocale() const
{
    const QString name = AppLanguagePreferenceExtension::localeName(theme().language());
    if (!name.isEmpty())
        return resolveSupportedLocale(AppLocale::fromName(name), AppLocalizations::supportedLocales());
    const AppLocale system = AppLocale::system();
    return resolveSupportedLocale(system.languageCode().isEmpty() || system.languageCode() == QLatin1String("C")
                                      ? std::nullopt
                                      : std::optional<AppLocale>(system),
                                  AppLocalizations::supportedLocales());
}

AppLocale RootViewState::resolveSupportedLocale(const std::optional<AppLocale>& wanted, const QList<AppLocale>& supported)
{
    if (!wanted)
        return AppLocale(QStringLiteral("en"));
    return LocaleResolution::resolve(*wanted, supported);
}

bool RootViewState::isRightToLeft(const QString& languageCode)
{
    static const QStringList rtl{"ar", "he", "fa", "ur"};
    return rtl.contains(AppLocale::canonicalLanguageCode(languageCode));
}

bool RootViewState::rightToLeft() const
{
    // The direction of the texts actually shown, whether the user chose the
    // language or it came from the system: an Arabic system with the
    // preference `system` shows Arabic and so reads right to left, while a
    // Hebrew system, which has no catalogue, shows English left to right.
    return isRightToLeft(m_context.localizationScope()->locale().languageCode());
}

QString RootViewState::localeName() const
{
    return m_context.localizationScope()->localeName();
}

double RootViewState::textScale() const
{
    return theme().textScale();
}

void RootViewState::applyLocale()
{
    m_context.localizationScope()->setLocale(resolvedLocale());
    emit localeChanged();
}

QCoro::Task<void> RootViewState::configureTray()
{
    const std::shared_ptr<const AppLocalizations> texts = co_await LocaleResolution::loadForSystemLocale();
    co_await m_windowsNotifications->configureTray(texts->systemTrayExit(), texts->systemTrayOpen());
}

QCoro::Task<QVariant> RootViewState::handleNotifications(QString method, QVariant arguments)
{
    if (method == QLatin1String("navigateToConversation")) {
        if (arguments.metaType() != QMetaType::fromType<QString>())
            throw StateError(QStringLiteral("navigateToConversation needs the conversation's id as text"));
        navigateToConversation(arguments.toString());
    } else if (method == QLatin1String("exitApp")) {
        // Ends the process at once; the session is not torn down.
        m_context.exitProcess(0);
    }
    // "navigateToEmail" and anything else: nothing.
    co_return QVariant();
}

QCoro::Task<QVariant> RootViewState::handleActivation(QString method, QVariant arguments)
{
    if (method == QLatin1String("active")) {
        if (arguments.metaType() != QMetaType::fromType<bool>())
            throw StateError(QStringLiteral("active needs a boolean"));
        setHostActive(arguments.toBool());
    }
    co_return QVariant();
}

void RootViewState::navigateToConversation(const QString& id)
{
    // Only an identifier makes a location; anything else could name another
    // route.
    const std::optional<QString> uid = m_context.uidText(id);
    if (!uid)
        throw StateError(QStringLiteral("not a conversation id: %1").arg(id));
    m_pendingConversation = *uid;
    runPendingNavigation();
}

void RootViewState::runPendingNavigation()
{
    // A navigation never replaces the lock page: it waits until unlocking
    // has taken the page away.
    if (!m_pendingConversation || m_context.router()->hasLockPage())
        return;
    const QString id = *std::exchange(m_pendingConversation, std::nullopt);
    m_context.router()->go(QStringLiteral("/conversations/") + id);
}

bool RootViewState::appActive() const
{
    return m_hostActive || MailComposeSession::shared().focused();
}

void RootViewState::setHostActive(bool active)
{
    m_hostActive = active;
    if (active)
        activate();
    else
        deactivate();
}

void RootViewState::activate()
{
    if (m_backgroundTimer)
        Clock::instance().cancel(*std::exchange(m_backgroundTimer, std::nullopt));
    if (!m_inBackground)
        return;
    m_inBackground = false;
    hideBlur();
    resumeRule(ResumeForm::resume);
    CoreService::instance().setInBackground(false);
    if (m_lockDueTimer)
        Clock::instance().cancel(*std::exchange(m_lockDueTimer, std::nullopt));
    m_lockDue = false;
    updateLockedForNotifications();
}

void RootViewState::deactivate()
{
    if (appActive())
        return;
    Clock& clock = Clock::instance();
    const QDateTime wall = clock.now();
    const std::int64_t boot = clock.sinceBootMs();
    if (m_backgroundTimer)
        clock.cancel(*std::exchange(m_backgroundTimer, std::nullopt));
    if (MailComposeSession::shared().hasPopouts()) {
        m_backgroundTimer = clock.singleShot(std::chrono::milliseconds(200), &m_timerContext, [this, wall, boot] {
            m_backgroundTimer.reset();
            if (!appActive())
                enterBackground(wall, boot);
        });
        return;
    }
    enterBackground(wall, boot);
}

void RootViewState::enterBackground(const QDateTime& wallTime, std::int64_t bootMs)
{
    m_inBackground = true;
    CoreService::instance().setBackgroundSince(wallTime, bootMs);
    CoreService::instance().setInBackground(true);
    showBlur();
    // From the time-out on, the next show would be the lock page.
    Clock& clock = Clock::instance();
    if (m_lockDueTimer)
        clock.cancel(*std::exchange(m_lockDueTimer, std::nullopt));
    const std::int64_t timeoutMs = TimeoutOptionsExtension::duration(theme().lockTimeout()).count();
    const std::int64_t left = timeoutMs - (clock.sinceBootMs() - bootMs);
    m_lockDue = left <= 0;
    if (!m_lockDue) {
        m_lockDueTimer = clock.singleShot(std::chrono::milliseconds(left), &m_timerContext, [this] {
            m_lockDueTimer.reset();
            m_lockDue = m_inBackground;
            updateLockedForNotifications();
        });
    }
    updateLockedForNotifications();
}

void RootViewState::updateLockedForNotifications()
{
    m_windowsNotifications->setLocked(theme().pinSet() && (m_context.router()->hasLockPage() ||
                                                           CoreService::instance().locked() || m_lockDue));
}

void RootViewState::showBlur()
{
    if (m_blurShown || !theme().pinSet())
        return;
    m_blurShown = true;
    emit blurShownChanged();
    CoreService::instance().setObscured(true);
}

void RootViewState::hideBlur()
{
    if (m_blurShown) {
        m_blurShown = false;
        emit blurShownChanged();
    }
    CoreService::instance().setObscured(false);
}

void RootViewState::resumeRule(ResumeForm form)
{
    if (!theme().pinSet())
        return;
    // Measured on the clock that counts through suspend and that the user
    // cannot set; never having been in the background counts as infinitely
    // long ago.
    const std::optional<std::int64_t> since = CoreService::instance().backgroundSinceBoot();
    if (since) {
        const std::int64_t elapsed = Clock::instance().sinceBootMs() - *since;
        if (elapsed < TimeoutOptionsExtension::duration(theme().lockTimeout()).count())
            return;
    }
    if (form == ResumeForm::call && !theme().requiredForCalls())
        return;
    CoreService::instance().setLocked(true);
    // One lock page is enough, wherever it lies (under a call screen too).
    if (!m_context.router()->hasLockPage())
        m_context.router()->push(QStringLiteral("/pin-lock"));
}

void RootViewState::inCallStep()
{
    if (theme().requiredForCalls())
        resumeRule(ResumeForm::call);
    if (!m_context.router()->isOnCallRoute())
        m_context.router()->push(QStringLiteral("/call"));
}

void RootViewState::onWindowClose()
{
    WindowManager& window = m_context.windowManager();
    if (!window.isPreventClose())
        return;
    // Without a tray a hidden window could not be found again.
    if (window.trayAvailable())
        window.hide();
    else
        window.minimize();
}

void RootViewState::lifecycleChanged(const QString& state)
{
    logEvent(QStringLiteral("app_lifecycle_change"), LogCategory::lifecycle, {{QStringLiteral("state"), state}});
    if (state != QLatin1String("resumed"))
        return;
    emit resumed();
    // No local notifications exist to cancel on this platform.
    if (!CoreService::instance().servicesReady())
        DetachedTask::start(CoreService::instance().initServicesIfReady());
}

void RootViewState::installErrorHooks()
{
    m_reportToCrashReporting = m_context.crashReporting().started() && theme().crashReporting();
    setUncaughtErrorHandler([this](std::exception_ptr failure) {
        reportUncaughtError(failureText(failure), QString());
    });
    m_context.router()->setErrorReporter([this](const QString& error) { reportToolkitError(error, std::nullopt); });
    if (QQmlEngine* engine = m_context.engine()) {
        disconnect(engine, &QQmlEngine::warnings, this, nullptr);
        connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings)
                reportToolkitError(warning.toString(), std::nullopt);
        });
    }
}

void RootViewState::reportToolkitError(const QString& error, const std::optional<QString>& stack)
{
    logEvent(QStringLiteral("toolkit_error"), LogCategory::error,
             {{QStringLiteral("error"), error}, {QStringLiteral("stack"), stack ? QVariant(*stack) : QVariant()}});
    if (m_reportToCrashReporting)
        m_context.crashReporting().captureException(error, stack.value_or(QString()));
}

void RootViewState::reportUncaughtError(const QString& error, const QString& stack)
{
    logEvent(QStringLiteral("uncaught_error"), LogCategory::error,
             {{QStringLiteral("error"), error}, {QStringLiteral("stack"), stack}});
    if (m_reportToCrashReporting)
        m_context.crashReporting().captureException(error, stack);
}

} // namespace mervanta

#include "moc_root_view_state.cpp"

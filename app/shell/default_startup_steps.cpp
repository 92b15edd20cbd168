#include "app/shell/default_startup_steps.h"

#include "api/startup/messaging_app_init.h"
#include "app/attachments/engine/export_journal.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/signal_within.h"
#include "app/core/startup_timeline.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/input/states/secure_keyboard_binding.h"
#include "app/mail/compose/states/mail_compose_window.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/platform/crash_reporting.h"
#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/registry_store.h"
#include "app/platform/theme_integrations.h"
#include "app/platform/unread_badge.h"
#include "app/platform/updater_launcher.h"
#include "app/platform/updater_run_entry.h"
#include "app/platform/version_document_fetcher.h"
#include "app/platform/video_playback.h"
#include "app/platform/window_manager.h"
#include "app/routing/app_router.h"
#include "app/shell/root_view_state.h"
#include "app/utils/private_staging_folder.h"
#include "app/widgets/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>

#include <QCoroSignal>

namespace mervanta {

DefaultStartupSteps::DefaultStartupSteps(EngineContext& context)
    : m_context(context)
{
}

DefaultStartupSteps::~DefaultStartupSteps() = default;

QCoro::Task<void> DefaultStartupSteps::runMailComposeWindow(QString argument)
{
    return MailComposeWindow::run(m_context, std::move(argument));
}

void DefaultStartupSteps::installSecureKeyboardBinding()
{
    SecureKeyboardBinding::install();
}

void DefaultStartupSteps::initVideoPlayback()
{
    // Without the library only video playback is missing: logged, not fatal.
    QString error;
    if (!VideoPlayback::ensureInitialized(&error))
        LogService::instance().logEvent(QStringLiteral("video_playback_unavailable"), LogCategory::error,
                                        std::nullopt, {{QStringLiteral("error"), error}});
}

void DefaultStartupSteps::removeExportLeftovers()
{
    ExportJournal().removeLeftovers();
    // Decrypted copies that a killed run left in the staging folder.
    PrivateStagingFolder::instance().sweepLeftovers();
}

QCoro::Task<void> DefaultStartupSteps::messagingAppInit()
{
    return mervanta::messagingAppInit(&appCfg, &initProviders);
}

void DefaultStartupSteps::prepareLaunchAtStartup()
{
    LaunchAtLoginWrapper::instance().setup(QCoreApplication::applicationFilePath());
}

QCoro::Task<void> DefaultStartupSteps::coreServiceInit()
{
    connectSessionToViews();
    return CoreService::instance().init();
}

void DefaultStartupSteps::connectSessionToViews()
{
    CoreService& core = CoreService::instance();
    // The platform's facilities behind the session's services: launch at
    // login, the updater's start entry and the export folder for the
    // preferences; the unread total on the taskbar badge.
    Preferences& preferences = core.preferences();
    preferences.setIntegrations(platformThemeIntegrations(preferences));
    m_badge = std::make_unique<UnreadBadge>(core, m_context.messenger());
    // A sign-out removes the decrypted copies of the session.
    QObject::connect(&core, &CoreService::messagingServicesTornDown, &core, [] {
        PrivateStagingFolder& staging = PrivateStagingFolder::instance();
        staging.removeStaged();
        staging.sweepLeftovers();
    });
    // What follows the session from above core listens before it opens:
    // the calling service and the mail composer's formatting marks.
    CallingService::instance();
    MailFormattingMarks::instance();
    core.setNavigation({[this] { return m_context.router()->isOnOnboardingRoute(); },
                        [this] { return m_context.appState() != nullptr && m_context.contentParent() != nullptr; },
                        [this](const QString& path) { m_context.router()->go(path); },
                        [this] { return showAuthErrorDialog(); }});
}

QCoro::Task<void> DefaultStartupSteps::showAuthErrorDialog()
{
    // A tap outside does not close it; its one button does.
    static const QByteArray view = R"(import QtQuick
import QtQuick.Controls
import Mervanta
Dialog {
    readonly property var l10n: EngineContext.l10n.localizations
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    title: l10n.authErrorTitle
    Label {
        width: parent.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: l10n.authErrorMessage
    }
    footer: DialogButtonBox {
        Button {
            text: l10n.ok
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onClosed: EngineContext.core.closeAuthErrorDialog()
})";
    CoreService& core = CoreService::instance();
    QQmlComponent component(m_context.engine());
    component.setData(view, QUrl(QStringLiteral("qrc:/Mervanta/Shell/qml/AuthErrorDialog.qml")));
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(static_cast<QObject*>(m_context.contentParent()))}});
    if (dialog == nullptr) {
        for (const QQmlError& error : component.errors())
            qCritical().noquote() << error.toString();
        co_return;
    }
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(&core, &CoreService::authErrorDialogClosed);
    dialog->deleteLater();
}

QCoro::Task<void> DefaultStartupSteps::initCrashReporting(std::function<void()> appRunner)
{
    m_context.setCrashReporting(std::make_unique<CrashReporting>(CrashReporting::Options{
        CrashReporting::configuredEndpoint(), true, QCoreApplication::applicationVersion()}));
    co_await m_context.crashReporting().init(std::move(appRunner));
}

WindowManager& DefaultStartupSteps::windowManager()
{
    return m_context.windowManager();
}

LaunchAtStartupOption DefaultStartupSteps::launchAtStartup()
{
    return CoreService::instance().preferences().getLaunchAtStartup();
}

bool DefaultStartupSteps::autoUpdateAutoCheck()
{
    return CoreService::instance().preferences().getAutoUpdateAutoCheck();
}

void DefaultStartupSteps::updateRegistry()
{
    updater().updateRegistry();
}

QCoro::Task<void> DefaultStartupSteps::autoInstallUpdate()
{
    return updater().autoInstallUpdate();
}

void DefaultStartupSteps::registerEnglishWordList()
{
    // Read once on the GUI thread (a single pass over the file, some tens of
    // milliseconds, and some megabytes held) when the first spell-checked
    // text field is made, not during start-up: the first screens have none.
    // Without the list the text fields only miss their marks and
    // corrections: logged, not fatal.
    SpellCheckWordList::instance().deferEnglish(SpellCheckWordList::defaultEnglishPath(), [] {
        LogService::instance().logEvent(QStringLiteral("spell_check_word_list_unavailable"), LogCategory::error,
                                        std::nullopt,
                                        {{QStringLiteral("path"), SpellCheckWordList::defaultEnglishPath()}});
    });
}

void DefaultStartupSteps::startRootView()
{
    auto* state = new RootViewState(m_context, &m_context);
    m_context.setAppState(state);
    state->start();
    if (load(QStringLiteral("qrc:/Mervanta/Shell/qml/RootView.qml"), {})) {
        StartupTimeline::instance().mark(StartupTimeline::rootViewCreated);
        m_context.router()->go(QString::fromLatin1(AppRouter::initialLocation));
    }
}

QCoro::Task<void> DefaultStartupSteps::firstFrameShown()
{
    auto* state = qobject_cast<RootViewState*>(m_context.appState());
    if (state == nullptr || state->firstFrameSeen())
        co_return;
    // A window started into the tray may draw no frame: the later steps
    // then run after a short wait all the same.
    (void)co_await signalWithin(static_cast<RootViewFacts*>(state), &RootViewFacts::firstFrameShown, std::chrono::milliseconds(firstFrameWaitMs));
}

void DefaultStartupSteps::crashReportingRunning()
{
    // Crash reporting hears of failures through the root view's error hooks,
    // installed again now that it runs.
    if (auto* state = qobject_cast<RootViewState*>(m_context.appState()))
        state->installErrorHooks();
}

void DefaultStartupSteps::showStartupFailure(const QString& error)
{
    load(QStringLiteral("qrc:/Mervanta/Shell/qml/StartupFailureView.qml"),
         {{QStringLiteral("error"), error}, {QStringLiteral("logFolder"), logFolder()}});
    m_context.windowManager().show();
}

QString DefaultStartupSteps::logFolder()
{
    QString profile = qEnvironmentVariable("MERVANTA_PROFILE_DIR");
    if (profile.isEmpty())
        profile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervanta");
    return QDir(profile).filePath(QStringLiteral("logs"));
}

UpdateService& DefaultStartupSteps::updater()
{
    if (!m_updater) {
        m_updater = std::make_unique<UpdateService>(UpdateService::Environment{
            UpdateService::runningExecutableFolder(), QCoreApplication::applicationVersion(),
            [] { return CoreService::instance().preferences().autoUpdateAutoCheckOnBoot(); },
            VersionDocumentFetcher::platformDefault(), UpdaterLauncher::platformDefault(),
            std::make_shared<UpdaterRunEntry>(RegistryStore::platformDefault())});
    }
    return *m_updater;
}

bool DefaultStartupSteps::load(const QString& file, const QVariantMap& properties)
{
    QQmlComponent component(m_context.engine(), QUrl(file));
    if (!component.isReady()) {
        for (const QQmlError& error : component.errors())
            qCritical().noquote() << error.toString();
        return false;
    }
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        for (const QQmlError& error : component.errors())
            qCritical().noquote() << error.toString();
        return false;
    }
    item->setParentItem(m_context.contentParent());
    item->setParent(m_context.contentParent());
    emit m_context.contentStarted();
    return true;
}

} // namespace mervanta

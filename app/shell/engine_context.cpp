/*
 * Binds to one QML engine the objects its views share, such as the router, the localization scope,
 * the themes and the attachment exporter. The constructor enters the context in a map keyed by
 * engine, through which C++ code and the QML singleton factory reach the same instance. It also
 * sets process-wide hooks that find their way back to the right context or library when called.
 * Plug-ins, themes and exports are built on first use, and the destructor takes the parts down in
 * a deliberate order.
 */
#include "app/shell/engine_context.h"

#include "api/errors/state_error.h"
#include "app/attachments/engine/attachment_exporter.h"
#include "app/attachments/engine/export_journal.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/attachments/states/view_export_prompts.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_state.h"
#include "app/contacts/engine/contacts_media.h"
#include "app/core/core_service.h"
#include "app/l10n/locale_resolution.h"
#include "app/l10n/localization_scope.h"
#include "app/platform/crash_reporting.h"
#include "app/platform/engine_plugin_registrars.h"
#include "app/platform/notification_service.h"
#include "app/platform/video_texture_registry.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_actions.h"
#include "app/shell/root_view_state.h"
#include "app/shell/session_export_source.h"
#include "app/shell/theme_export_preferences.h"
#include "app/theme/app_themes.h"
#include "app/utils/rgba_image_source.h"
#include "app/widgets/software_video_preview.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace mervanta {

namespace {

// A function-local static exists from its first use, whatever the order of static initialization.
// No lock guards it, so contexts have to be made, looked up and destroyed on one thread.
QHash<QQmlEngine*, EngineContext*>& contexts()
{
    static QHash<QQmlEngine*, EngineContext*> map;
    return map;
}

QCoro::Task<void> exportOneThrough(QPointer<EngineContext> context, Attachment::Stored attachment, bool openAfterwards,
                                   bool tooBig)
{
    // The guarded pointer turns a call that arrives after the window's context is gone into a task
    // that finishes without doing anything. tooBig goes in twice: true gives false, true as the
    // last two arguments.
    if (context)
        co_await context->attachmentExporter().exportAttachment(std::move(attachment), openAfterwards, !tooBig, tooBig);
}

QCoro::Task<void> shareOneThrough(QPointer<EngineContext> context, Attachment::Stored attachment)
{
    if (context)
        co_await context->attachmentExporter().shareAttachment(std::move(attachment));
}

QCoro::Task<void> manyThrough(QPointer<EngineContext> context, QList<QUuid> ids, bool share)
{
    if (!context)
        co_return;
    if (share)
        co_await context->attachmentExporter().shareAttachments(std::move(ids));
    else
        co_await context->attachmentExporter().exportAttachments(std::move(ids));
}

QCoro::Task<std::optional<ExportDestination>> destinationThrough(QPointer<EngineContext> context)
{
    // A context that is gone gives the same empty optional as an exporter that returns no
    // destination, so callers handle one case.
    if (!context)
        co_return std::nullopt;
    std::optional<ExportDestination> destination =
        co_await context->attachmentExporter().chooseDestination(false, true, false);
    co_return destination;
}

QCoro::Task<void> openExternallyThrough(QPointer<EngineContext> context, QString name, QByteArray bytes)
{
    if (context)
        co_await context->attachmentExporter().confirmOpenAttachmentExternally(std::move(name), std::move(bytes));
}

// The features' attachment flows, carried out by a window's exporter.
AttachmentActions::Flows flowsOf(QPointer<EngineContext> context)
{
    // The entries match the members of Flows by position, so their order has to follow its
    // declaration. The lambdas are not coroutines themselves: they call free functions whose
    // parameters live in the coroutine frame, whereas a coroutine lambda would read its captures
    // from a lambda object that may be gone after a suspension.
    return {
        [context](Attachment::Stored attachment, bool openAfterwards, bool tooBig) -> QCoro::Task<void> {
            return exportOneThrough(context, std::move(attachment), openAfterwards, tooBig);
        },
        [context](Attachment::Stored attachment) -> QCoro::Task<void> {
            return shareOneThrough(context, std::move(attachment));
        },
        [context](QList<QUuid> ids) -> QCoro::Task<void> { return manyThrough(context, std::move(ids), false); },
        [context](QList<QUuid> ids) -> QCoro::Task<void> { return manyThrough(context, std::move(ids), true); },
        [context]() -> QCoro::Task<std::optional<ExportDestination>> { return destinationThrough(context); },
        [context](QString name, QByteArray bytes) -> QCoro::Task<void> {
            return openExternallyThrough(context, std::move(name), std::move(bytes));
        },
    };
}

} // namespace

// Members are destroyed in reverse order, so the exporter, declared last, goes while the journal
// and the other members it was built on still exist.
struct EngineContext::Exports {
    ThemeExportPreferences preferences{CoreService::instance().preferences()};
    SessionExportSource source;
    ExportJournal journal;
    std::unique_ptr<AttachmentExporter> exporter;
};

EngineContext::EngineContext(QQmlEngine* engine, WindowManager* windowManager, QObject* parent)
    : QObject(parent)
    , uidText(NotificationService::coreUidText())
    , exitProcess([](int code) { QCoreApplication::exit(code); })
    , m_engine(engine)
    , m_windowManager(windowManager)
    , m_router(new AppRouter(this))
    , m_l10n(new LocalizationScope(LocaleResolution::resolvedSystemLocale(), this))
    , m_crashReporting(std::make_unique<CrashReporting>(CrashReporting::Options{}))
{
    m_router->setUidCheck([this](const QString& text) { return isUid(text); });
    // One context per engine: inserting a second one under the same key would replace this entry.
    contexts().insert(engine, this);
    // The call screen asks its engine's call-window channel.
    CallScreenState::setMessengerLookup([](QObject* object) -> ChannelMessenger* {
        // An object outside a QML engine, or an engine without a context, ends in a null
        // messenger, so the hook's user has to expect null.
        QQmlEngine* owner = qmlEngine(object);
        EngineContext* context = owner ? EngineContext::of(owner) : nullptr;
        return context ? &context->messenger() : nullptr;
    });
    // The camera previews of a software-drawn window read their frames
    // through the media library, opened when the first one needs it.
    SoftwareVideoPreview::setFrameWatch([](QObject* videoSink, QObject* context, std::function<bool()> wanted,
                                           std::function<void(const QImage&)> onFrame) {
        // Without the media library the caller gets a default-constructed connection, which tests
        // as false.
        const ContactsMedia* media = ContactsMedia::get();
        return media != nullptr ? media->watchFrames(videoSink, context, std::move(wanted), std::move(onFrame))
                                : QMetaObject::Connection();
    });
    LocalizationScope::setForEngine(engine, m_l10n);
    // Thumbnails and pictures reach the views as "image://rgba/..." URLs.
    if (engine)
        RgbaImageSource::install(*engine);
    // The chat's exports go through the first window's exporter (the main
    // window's; pop-out windows export nothing).
    if (!AttachmentActions::flows().exportOne) {
        // The flows are shared by the whole process, and exportOne stands for the full set when
        // testing whether they are taken. The flag records which context has to clear them again.
        AttachmentActions::setFlows(flowsOf(QPointer<EngineContext>(this)));
        m_ownsAttachmentFlows = true;
    }
}

EngineContext::~EngineContext()
{
    // The plug-ins go first, as the engine's registrars do when it shuts
    // down.
    m_plugins.reset();
    // The exports use the engine's prompts and sheets; the root view's state
    // refers to the router and the channels: both go before them.
    if (m_ownsAttachmentFlows)
        AttachmentActions::setFlows({});
    m_exports.reset();
    // Deleted by hand because QObject deletes children only after this body has run and the
    // members are gone. If no root view was started the pointer is null and delete does nothing.
    delete m_appState.data();
    LocalizationScope::setForEngine(m_engine, nullptr);
    contexts().remove(m_engine);
}

EnginePluginRegistrars& EngineContext::plugins()
{
    // The window is read once, at the first call. A call made before the content parent sits in a
    // window passes null, and later calls return the same object without looking again.
    if (!m_plugins) {
        m_plugins = std::make_unique<EnginePluginRegistrars>(m_messenger, VideoTextureRegistry::instance(),
                                                             m_contentParent ? m_contentParent->window() : nullptr);
    }
    return *m_plugins;
}

AttachmentExporter& EngineContext::attachmentExporter()
{
    // Waits for the first request because both QML singletons must be available by then; if either
    // is missing this throws and leaves m_exports empty, so a later call can try again.
    if (!m_exports) {
        auto* prompts = m_engine->singletonInstance<ViewExportPrompts*>(
            qmlTypeId("Mervanta.Attachments", 1, 0, "ExportPrompts"));
        auto* sheets = m_engine->singletonInstance<ExportSheetController*>(
            qmlTypeId("Mervanta.Attachments", 1, 0, "ExportSheets"));
        if (!prompts || !sheets)
            throw StateError(QStringLiteral("The engine has not loaded the application's views"));
        auto exports = std::make_unique<Exports>();
        // The pointer stays good when the unique_ptr is moved into m_exports below, since the
        // Exports object itself does not move.
        ThemeExportPreferences* preferences = &exports->preferences;
        sheets->setExportLocation([preferences] { return preferences->exportLocation(); });
        // The catalogue is fetched through the scope at each call, so the exporter does not hold
        // on to one language's texts.
        exports->exporter = std::make_unique<AttachmentExporter>(
            AttachmentExporter::Services{exports->preferences, *prompts, exports->source, *sheets,
                                         [this]() -> const AppLocalizations& { return m_l10n->catalogue(); },
                                         &exports->journal});
        m_exports = std::move(exports);
    }
    return *m_exports->exporter;
}

EngineContext* EngineContext::of(QQmlEngine* engine)
{
    // value() returns null for an unknown engine and, unlike operator[] on a mutable hash, adds no
    // entry.
    return contexts().value(engine);
}

EngineContext* EngineContext::create(QQmlEngine* engine, QJSEngine*)
{
    // The factory hands out the existing context instead of making one. CppOwnership keeps the QML
    // engine from deleting an object that C++ code owns.
    EngineContext* context = of(engine);
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

AppThemes& EngineContext::themes()
{
    // The text scale is read here once. The direct call to followDark covers a state that was set
    // earlier, for which no appStateChanged will arrive any more.
    if (m_themes == nullptr) {
        m_themes = new AppThemes(CoreService::instance().preferences().textScale(), this);
        connect(this, &EngineContext::appStateChanged, m_themes, [this] { followDark(); });
        followDark();
    }
    return *m_themes;
}

void EngineContext::followDark()
{
    // Drops the link to the previous state first, so that a replaced state can no longer change
    // the theme. On the first run the connection is empty and this has no effect.
    disconnect(m_darkConnection);
    if (m_appState)
        m_darkConnection = connect(m_appState, &RootViewState::darkChanged, m_themes,
                                   [this] { m_themes->setDark(m_appState && m_appState->dark()); });
    // Applies the current value at once, since darkChanged reports later changes only. With no
    // state the themes are set to light.
    m_themes->setDark(m_appState && m_appState->dark());
}

void EngineContext::setAppState(RootViewState* state)
{
    // Stored before the signal, because followDark reads m_appState when it is called. The signal
    // goes out even if the same state is set again.
    m_appState = state;
    emit appStateChanged();
}

void EngineContext::setCrashReporting(std::unique_ptr<CrashReporting> reporting)
{
    // Destroys the object made earlier, at first the one the constructor built with default
    // options, so references taken from it end here.
    m_crashReporting = std::move(reporting);
}

CoreService* EngineContext::core() const
{
    return &CoreService::instance();
}

Preferences* EngineContext::theme() const
{
    return &CoreService::instance().preferences();
}

CallingService* EngineContext::calling() const
{
    return &CallingService::instance();
}

} // namespace mervanta

#include "moc_engine_context.cpp"

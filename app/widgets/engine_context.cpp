#include "app/widgets/engine_context.h"
#include "app/widgets/accessible_quick_items.h"

#include "app/l10n/locale_resolution.h"
#include "app/l10n/localization_scope.h"
#include "app/platform/crash_reporting.h"
#include "app/platform/engine_plugin_registrars.h"
#include "app/platform/notification_service.h"
#include "app/platform/video_texture_registry.h"
#include "app/theme/app_themes.h"
#include "app/utils/rgba_image_source.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace mervanta {

namespace {

QHash<QQmlEngine*, EngineContext*>& contexts()
{
    static QHash<QQmlEngine*, EngineContext*> map;
    return map;
}

std::vector<EngineContext::Extension>& extensions()
{
    static std::vector<EngineContext::Extension> list;
    return list;
}

} // namespace

void EngineContext::addExtension(Extension extension)
{
    extensions().push_back(std::move(extension));
}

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
    contexts().insert(engine, this);
    LocalizationScope::setForEngine(engine, m_l10n);
    // Thumbnails and pictures reach the views as "image://rgba/..." URLs.
    if (engine)
        RgbaImageSource::install(*engine);
    // The views' items present themselves to assistive technology through
    // the program's interfaces (the program installs them before its first
    // window; a second call does nothing).
    AccessibleQuickItems::install();
    for (const Extension& extension : extensions()) {
        if (std::unique_ptr<QObject> object = extension(*this))
            m_extensions.push_back(std::move(object));
    }
}

EngineContext::~EngineContext()
{
    // The plug-ins go first, as the engine's registrars do when it shuts
    // down.
    m_plugins.reset();
    // The shell's part goes first (the exports use the engine's prompts and
    // sheets); the root view's state refers to the router and the channels:
    // both go before them.
    while (!m_extensions.empty())
        m_extensions.pop_back();
    delete m_appState.data();
    LocalizationScope::setForEngine(m_engine, nullptr);
    contexts().remove(m_engine);
}

EngineContext* EngineContext::of(QQmlEngine* engine)
{
    return contexts().value(engine);
}

EngineContext* EngineContext::create(QQmlEngine* engine, QJSEngine*)
{
    EngineContext* context = of(engine);
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

AppThemes& EngineContext::themes()
{
    if (m_themes == nullptr) {
        m_themes = new AppThemes(CoreService::instance().preferences().textScale(), this);
        connect(this, &EngineContext::appStateChanged, m_themes, [this] { followDark(); });
        followDark();
    }
    return *m_themes;
}

void EngineContext::followDark()
{
    disconnect(m_darkConnection);
    if (m_appState)
        m_darkConnection = connect(m_appState, &RootViewFacts::darkChanged, m_themes,
                                   [this] { m_themes->setDark(m_appState && m_appState->dark()); });
    m_themes->setDark(m_appState && m_appState->dark());
}

void EngineContext::setAppState(RootViewFacts* state)
{
    m_appState = state;
    emit appStateChanged();
}

void EngineContext::setCrashReporting(std::unique_ptr<CrashReporting> reporting)
{
    m_crashReporting = std::move(reporting);
}

EnginePluginRegistrars& EngineContext::plugins()
{
    if (!m_plugins) {
        m_plugins = std::make_unique<EnginePluginRegistrars>(m_messenger, VideoTextureRegistry::instance(),
                                                             m_contentParent ? m_contentParent->window() : nullptr);
    }
    return *m_plugins;
}

} // namespace mervanta

#include "moc_engine_context.cpp"

/*
 * Ties one QML engine to the C++ objects its views use. The constructor builds the router,
 * localization scope and crash reporting and enters the context in a map keyed by engine; of() and
 * create() find it there, and the destructor takes it out. Core, theme and calling objects come
 * from the CoreService singleton instead, so contexts share them.
 */
#include "app/ui/engine_context.h"

#include "app/core/core_service.h"
#include "app/platform/crash_reporting.h"
#include "app/routing/app_router.h"
#include "app/windows/windows_notifications.h"
#include "app/ui/my_app_state.h"
#include "localization_scope.h"
#include "locale_resolution.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>

namespace mervanta {

namespace {

QHash<QQmlEngine*, EngineContext*>& contexts()
{
    static QHash<QQmlEngine*, EngineContext*> map;
    return map;
}

} // namespace

EngineContext::EngineContext(QQmlEngine* engine, WindowManager* windowManager, QObject* parent)
    : QObject(parent)
    , uidText(WindowsNotifications::coreUidText())
    , exitProcess([](int code) { QCoreApplication::exit(code); })
    , m_engine(engine)
    , m_windowManager(windowManager)
    , m_router(new AppRouter(this))
    , m_l10n(new LocalizationScope(LocaleResolution::resolvedSystemLocale(), this))
    , m_crashReporting(std::make_unique<CrashReporting>(CrashReporting::Options{}))
{
    // The lambda calls back into this context, so the router must not run the check once the
    // context is gone; being its child, it is deleted with it.
    m_router->setUidCheck([this](const QString& text) { return isUid(text); });
    contexts().insert(engine, this);
}

EngineContext::~EngineContext()
{
    // The root view's state refers to the router and the channels: it goes
    // before them.
    delete m_appState.data();
    contexts().remove(m_engine);
}

EngineContext* EngineContext::of(QQmlEngine* engine)
{
    return contexts().value(engine);
}

EngineContext* EngineContext::create(QQmlEngine* engine, QJSEngine*)
{
    EngineContext* context = of(engine);
    // Without this the QML engine may take ownership of the singleton and delete an object that
    // C++ code owns. An engine with no context gets null.
    if (context)
        QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

void EngineContext::setAppState(MyAppState* state)
{
    m_appState = state;
    emit appStateChanged();
}

void EngineContext::setCrashReporting(std::unique_ptr<CrashReporting> reporting)
{
    // The move destroys the previous reporter at once, so no pointer to it may be kept across this
    // call.
    m_crashReporting = std::move(reporting);
}

QObject* EngineContext::localizationScopeObject() const
{
    return m_l10n;
}

QObject* EngineContext::coreObject() const
{
    return &CoreService::instance();
}

QObject* EngineContext::themeObject() const
{
    return &CoreService::instance().themeService();
}

QObject* EngineContext::callingObject() const
{
    return &CoreService::instance().callingService();
}

} // namespace mervanta

#pragma once

#include "app/calls/engine/calling_service.h"
#include "app/core/channel_messenger.h"
#include "app/core/core_service.h"
#include "app/routing/app_router.h"
#include "app/widgets/root_view_facts.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace mervanta {

class AppRouter;
class AppThemes;
class CrashReporting;
class EnginePluginRegistrars;
class LocalizationScope;
class WindowManager;

// What exists once per QML engine: its channels, its catalogue, its router,
// its window management and the root view's facts. QML reaches it as the
// singleton EngineContext; C++ through EngineContext::of(engine). What the
// shell adds to each context (the features' wiring through it, such as the
// attachment exports) comes as extensions that the shell registers.
class EngineContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(mervanta::AppRouter* router READ router CONSTANT)
    Q_PROPERTY(mervanta::LocalizationScope* l10n READ localizationScope CONSTANT)
    Q_PROPERTY(mervanta::RootViewFacts* appState READ appState NOTIFY appStateChanged)
    // The application's services with their types, so that the views'
    // use of their members is checked (the types are known to QML through
    // base_registration.h).
    Q_PROPERTY(mervanta::CoreService* core READ core CONSTANT)
    Q_PROPERTY(mervanta::Preferences* theme READ theme CONSTANT)
    Q_PROPERTY(mervanta::CallingService* calling READ calling CONSTANT)
    Q_MOC_INCLUDE("app/l10n/localization_scope.h")

public:
    // Makes the shell's part of a new context; the context owns it and
    // destroys it first, before its own members.
    using Extension = std::function<std::unique_ptr<QObject>(EngineContext&)>;
    // Every context made afterwards gets the extension's object, made at
    // the end of its constructor in the order the extensions were added.
    static void addExtension(Extension extension);

    // `windowManager` is not owned and must outlive the context.
    EngineContext(QQmlEngine* engine, WindowManager* windowManager, QObject* parent = nullptr);
    ~EngineContext() override;

    static EngineContext* of(QQmlEngine* engine);
    static EngineContext* create(QQmlEngine* engine, QJSEngine*);

    QQmlEngine* engine() const { return m_engine; }
    ChannelMessenger& messenger() { return m_messenger; }
    WindowManager& windowManager() const { return *m_windowManager; }
    AppRouter* router() const { return m_router; }
    LocalizationScope* localizationScope() const { return m_l10n; }
    RootViewFacts* appState() const { return m_appState; }
    CoreService* core() const { return &CoreService::instance(); }
    Preferences* theme() const { return &CoreService::instance().preferences(); }
    CallingService* calling() const { return &CallingService::instance(); }
    // The root view's state (the shell's); the context deletes it before
    // its channels and router, which it refers to.
    void setAppState(RootViewFacts* state);
    CrashReporting& crashReporting() const { return *m_crashReporting; }
    void setCrashReporting(std::unique_ptr<CrashReporting> reporting);

    // The text form of the identifier written in a text, or nothing when
    // the text is no identifier (route parameters, conversation ids).
    std::function<std::optional<QString>(const QString&)> uidText;
    bool isUid(const QString& text) const { return uidText(text).has_value(); }
    // Ends the process with an exit code (tests replace it).
    std::function<void(int)> exitProcess;

    // Where the root view is placed: the main window's content item.
    QQuickItem* contentParent() const { return m_contentParent; }
    void setContentParent(QQuickItem* item) { m_contentParent = item; }

    // The extension object of type T, or null.
    template<class T>
    T* extension() const
    {
        for (const auto& object : m_extensions) {
            if (auto* found = qobject_cast<T*>(object.get()))
                return found;
        }
        return nullptr;
    }

    // The engine's plug-in registrars, in the order they were obtained (made
    // on first use, over the window of the content parent).
    EnginePluginRegistrars& plugins();

    // The engine's themes (the views' singleton AppThemes), made on first
    // use at the text size the user chose. The dark one is current while
    // the root view's state says dark; without a root view, the light one.
    AppThemes& themes();

signals:
    void appStateChanged();
    // The root view or the start-up failure view has been put in the window.
    void contentStarted();

private:
    void followDark();

    QQmlEngine* m_engine;
    WindowManager* m_windowManager;
    ChannelMessenger m_messenger;
    AppRouter* m_router;
    LocalizationScope* m_l10n;
    QPointer<RootViewFacts> m_appState;
    std::unique_ptr<CrashReporting> m_crashReporting;
    QPointer<QQuickItem> m_contentParent;
    AppThemes* m_themes = nullptr;
    QMetaObject::Connection m_darkConnection;
    std::vector<std::unique_ptr<QObject>> m_extensions;
    std::unique_ptr<EnginePluginRegistrars> m_plugins;
};

} // namespace mervanta

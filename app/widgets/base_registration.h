#pragma once

#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/theme/app_themes.h"
#include "app/widgets/engine_context.h"

#include "qml_app_localizations.h"
#include "app/l10n/locale_resolution.h"
#include "app/l10n/localization_scope.h"

#include <QAbstractProxyModel>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QtQml/qqml.h>

namespace mervanta {

// QML's singleton "AppThemes": the engine's themes, which its EngineContext
// owns and keeps current with the root view's state. An engine without a
// context (a test of the views alone) gets themes of its own, the light one
// current.
struct AppThemesRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::AppThemes)
    QML_NAMED_ELEMENT(AppThemes)
    QML_SINGLETON

public:
    static AppThemes* create(QQmlEngine* engine, QJSEngine*)
    {
        if (EngineContext* context = EngineContext::of(engine)) {
            AppThemes* themes = &context->themes();
            QJSEngine::setObjectOwnership(themes, QJSEngine::CppOwnership);
            return themes;
        }
        return new AppThemes(CoreService::instance().preferences().textScale(), engine);
    }
};

// The services EngineContext gives the views (`core`, `theme`, `calling`),
// known to QML by their types so that a view's use of their members is
// checked. They are reached only through EngineContext, never made in QML.
struct CoreServiceRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::CoreService)
    QML_ANONYMOUS
};

struct PreferencesRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::Preferences)
    QML_ANONYMOUS
};

struct CallingServiceRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::CallingService)
    QML_ANONYMOUS
};

// QML's singleton "Tr": the catalogue of the engine's current language, whose
// entries follow a change of language (LocalizationScope). An engine nobody
// gave a scope (a test of a view alone) gets one of its own for the system's
// language.
struct TrRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::QmlAppLocalizations)
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON

public:
    static QmlAppLocalizations* create(QQmlEngine* engine, QJSEngine*)
    {
        LocalizationScope* scope = LocalizationScope::ofEngine(engine);
        if (scope == nullptr)
            scope = new LocalizationScope(LocaleResolution::resolvedSystemLocale(), engine);
        QJSEngine::setObjectOwnership(scope->localizations(), QJSEngine::CppOwnership);
        return scope->localizations();
    }
};

// The engine's localization scope (EngineContext.l10n), known to QML by its
// type.
struct LocalizationScopeRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::LocalizationScope)
    QML_ANONYMOUS
};

// The base classes of ShownRowsModel (the lists' shown rows), known to QML
// by their types so that a view's use of the model is checked
// (QAbstractItemModel is QtQml's).
struct SortFilterProxyModelRegistration {
    Q_GADGET
    QML_FOREIGN(QSortFilterProxyModel)
    QML_ANONYMOUS
};

struct AbstractProxyModelRegistration {
    Q_GADGET
    QML_FOREIGN(QAbstractProxyModel)
    QML_ANONYMOUS
};

// The router's types (app/routing, a library below the views): made in
// C++ only, reached through EngineContext.router.
struct AppRouterRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("One per engine, from the engine context")
};

struct AppNavigatorRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::AppNavigator)
    QML_NAMED_ELEMENT(AppNavigator)
    QML_UNCREATABLE("Owned by the router")
};

struct RoutePageRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::RoutePage)
    QML_NAMED_ELEMENT(RoutePage)
    QML_UNCREATABLE("Built by the router")
};

} // namespace mervanta

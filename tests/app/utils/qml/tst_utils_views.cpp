#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "tests/support/view_test_registry.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

using namespace mervanta;

// What the view tests may do around the views: switch the theme.
class UtilsTestHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void setDark(bool dark)
    {
        CoreService::instance().preferences().setThemeModeValue(dark ? ThemeMode::dark : ThemeMode::light);
    }
};

// Each engine gets the context and root view state that the views read
// (catalogue, theme, router); warnings fail the tests through the test
// cases' failOnWarning.
class UtilsViewsSetup : public QObject {
    Q_OBJECT

public:
    UtilsViewsSetup()
    {
        RuntimeFolder::ensureEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        CoreService::instance().resetForTest();
        auto* context = new EngineContext(engine, new FakeWindowManager(engine), engine);
        context->setAppState(new RootViewState(*context, context));
        engine->rootContext()->setContextProperty(QStringLiteral("utilsHost"), new UtilsTestHost(engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(utils_views, UtilsViewsSetup)
#include "tst_utils_views.moc"

#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/ui/engine_context.h"
#include "app/ui/my_app_state.h"
#include "app/widgets/modal_manager.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

using namespace mervanta;

// What the view tests may do around the views: switch the theme.
class WidgetsTestHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void setDark(bool dark)
    {
        CoreService::instance().themeService().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    }
    Q_INVOKABLE void resetSheets() { ModalManager::instance().resetForTest(); }
};

// Each engine gets the context and root view state that the views read
// (catalogue, theme, router); warnings fail the tests through the test
// cases' failOnWarning.
class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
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
        context->setAppState(new MyAppState(*context, context));
        engine->rootContext()->setContextProperty(QStringLiteral("widgetsHost"), new WidgetsTestHost(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(widgets_views, Setup)
#include "tst_widgets_views.moc"

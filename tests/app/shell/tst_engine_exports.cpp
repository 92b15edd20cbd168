// The engine's attachment exports and picture source, as the root view's
// engine gets them.

#include "api/errors/state_error.h"
#include "app/attachments/engine/attachment_exporter.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/shell/engine_exports.h"
#include "app/widgets/engine_context.h"
#include "app/shell/session_export_source.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace mervanta;

namespace {

// Loads the application's QML module into `engine`, as the root view does.
void loadViews(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Mervanta\nimport Mervanta.Attachments\nQtObject {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
}

} // namespace

class EngineExportsTest : public QObject {
    Q_OBJECT

private slots:
    void oneExporterPerEngineAndThePictureSource()
    {
        QQmlEngine engine;
        FakeWindowManager window;
        EngineContext context(&engine, &window);
        QVERIFY(engine.imageProvider(QStringLiteral("rgba")) != nullptr);
        loadViews(engine);

        AttachmentExporter& first = attachmentExporterOf(context);
        QCOMPARE(&attachmentExporterOf(context), &first);

        // The exporter shows its sheets on the engine's own sheet list, the
        // one QML's ExportSheets gives.
        auto* sheets = engine.singletonInstance<ExportSheetController*>(qmlTypeId("Mervanta.Attachments", 1, 0, "ExportSheets"));
        QVERIFY(sheets != nullptr);

        QQmlEngine other;
        EngineContext otherContext(&other, &window);
        loadViews(other);
        QVERIFY(&attachmentExporterOf(otherContext) != &first);
    }

    void withoutSessionTheSourceFails()
    {
        CoreService::instance().resetForTest();
        SessionExportSource source;
        QVERIFY_THROWS_EXCEPTION(StateError, test::awaitTask(source.currentState(QUuid::createUuid())));
    }
};

MERVANTA_TEST_MAIN(EngineExportsTest)
#include "tst_engine_exports.moc"

#include "app/core/core_service.h"
#include "app/widgets/engine_context.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/attachments/states/view_export_prompts.h"
#include "tests/support/event_recorder.h"
#include "tests/support/fake_desktop_files.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;

// What the view tests may do around the export views: show export sheets as
// the export flows do, ask the folder question, read what the desktop was
// asked and what was logged.
class AttachmentViewsHost : public QObject {
    Q_OBJECT
    // The folder the last question got ("<none>" for a cancel).
    Q_PROPERTY(QString pickedFolder MEMBER m_pickedFolder NOTIFY pickedFolderChanged)

public:
    explicit AttachmentViewsHost(QQmlEngine& engine) : m_engine(engine) {}

    Q_INVOKABLE void showExportSheet(const QString& state, const QString& filePath, const QString& directoryPath)
    {
        const auto optional = [](const QString& text) {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        const ExportResultState value = state == QLatin1String("success") ? ExportResultState::success
            : state == QLatin1String("failure")                          ? ExportResultState::failure
                                                                          : ExportResultState::exporting;
        sheets()->show(value, optional(filePath), optional(directoryPath));
    }
    Q_INVOKABLE void dismissExportSheet() { sheets()->dismiss(); }
    Q_INVOKABLE QStringList openedFolders() const { return m_desktop.openedFolders; }
    Q_INVOKABLE QStringList loggedEvents() const { return m_events.names(); }
    // Asks the engine's folder question as an export does.
    Q_INVOKABLE void askFolder()
    {
        m_pickedFolder.clear();
        auto* prompts = m_engine.singletonInstance<ViewExportPrompts*>(qmlTypeId("Mervanta.Attachments", 1, 0, "ExportPrompts"));
        QCoro::connect(prompts->pickDirectory(), this, [this](const std::optional<QString>& folder) {
            m_pickedFolder = folder.value_or(QStringLiteral("<none>"));
            emit pickedFolderChanged();
        });
    }

signals:
    void pickedFolderChanged();

private:
    ExportSheetController* sheets() const
    {
        return m_engine.singletonInstance<ExportSheetController*>(
            qmlTypeId("Mervanta.Attachments", 1, 0, "ExportSheets"));
    }

    QQmlEngine& m_engine;
    QString m_pickedFolder;
    test::FakeDesktopFiles m_desktop;
    test::EventRecorder m_events;
};

MERVANTA_VIEW_TEST_HOST(attachment_views, "attachmentsHost", AttachmentViewsHost, core)
#include "tst_attachment_views.moc"

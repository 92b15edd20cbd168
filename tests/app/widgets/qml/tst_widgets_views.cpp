#include "api/messaging/online_state.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/widgets/engine_context.h"
#include "app/attachments/states/view_export_prompts.h"
#include "app/widgets/modal_manager.h"
#include "tests/support/video_sink_frames.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;

// What the view tests may do around the views: switch the theme, ask the
// engine's export confirmation as an export does and read its outcome, feed
// a camera preview a frame.
class WidgetsTestHost : public QObject {
    Q_OBJECT
    // "" while asked; then "confirmed" or "refused".
    Q_PROPERTY(QString exportAnswer MEMBER m_exportAnswer NOTIFY exportAnswerChanged)
    // The values of "confirmation required" the box stored, in order.
    Q_PROPERTY(QVariantList storedRequired MEMBER m_storedRequired NOTIFY exportAnswerChanged)

public:
    explicit WidgetsTestHost(QQmlEngine& engine) : QObject(&engine), m_engine(engine) {}

    Q_INVOKABLE void setDark(bool dark)
    {
        CoreService::instance().preferences().setThemeModeValue(dark ? ThemeMode::dark : ThemeMode::light);
    }
    Q_INVOKABLE void resetSheets() { ModalManager::instance().resetForTest(); }
    // The session's online state by its name, and its unread total.
    Q_INVOKABLE void setOnlineState(const QString& name)
    {
        const auto& names = EnumTraits<OnlineState>::names;
        for (size_t i = 0; i < names.size(); ++i) {
            if (name == QLatin1String(names[i]))
                CoreService::instance().setOnlineState(OnlineState(i));
        }
    }
    Q_INVOKABLE void setUnreadTotal(int total) { CoreService::instance().setChatUnreadCount(total); }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void setInCall(bool inCall) { CallingService::instance().setInCall(inCall); }
    // A camera's frame for a preview's sink (test::showBandedVideoFrame).
    Q_INVOKABLE bool showFrame(QObject* videoSink, int width, int height, const QColor& sides, const QColor& middle)
    {
        return test::showBandedVideoFrame(videoSink, width, height, sides, middle);
    }
    Q_INVOKABLE void askExportConfirmation()
    {
        m_exportAnswer.clear();
        m_storedRequired.clear();
        auto* prompts = m_engine.singletonInstance<ViewExportPrompts*>(qmlTypeId("Mervanta.Attachments", 1, 0, "ExportPrompts"));
        ExportPrompts::Confirmation question{QStringLiteral("Export?"), QStringLiteral("In the clear."),
                                             QStringLiteral("Export"), QStringLiteral("Cancel"),
                                             QStringLiteral("Don't show again"), [this](bool required) {
                                                 m_storedRequired << required;
                                                 emit exportAnswerChanged();
                                             }};
        QCoro::connect(prompts->confirm(std::move(question)), this, [this](bool confirmed) {
            m_exportAnswer = confirmed ? QStringLiteral("confirmed") : QStringLiteral("refused");
            emit exportAnswerChanged();
        });
    }

signals:
    void exportAnswerChanged();

private:
    QQmlEngine& m_engine;
    QString m_exportAnswer;
    QVariantList m_storedRequired;
};

// Identifiers are the tests' own; the core library is not started.
MERVANTA_VIEW_TEST_HOST(widgets_views, "widgetsHost", WidgetsTestHost, tests)
#include "tst_widgets_views.moc"

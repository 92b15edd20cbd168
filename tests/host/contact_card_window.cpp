// Shows the signed-in user's contact card (the QR card dialog) in a window
// of its own, for the contacts test to read from a screenshot: the account
// open in MERVANTA_PROFILE_DIR, the window titled "Mervanta card". Prints
// "shown" once the window is up and runs until it is stopped.
#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "tests/support/local_accounts.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>

#include <cstdio>

using namespace mervanta;

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    try {
        test::awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return test::testConfiguration(); },
                                         [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    if (App::state() != AppState::open) {
        std::fprintf(stderr, "no account is open in the profile\n");
        return 1;
    }
    RuntimeFolder::ensureEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    CoreService::instance().resetForTest();
    auto* context = new EngineContext(&engine, new FakeWindowManager(&engine), &engine);
    context->setAppState(new RootViewState(*context, context));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

ApplicationWindow {
    title: "Mervanta card"
    width: 480
    height: 480
    visible: true
    color: "white"

    ContactCardQrDialog {
        Component.onCompleted: open()
    }
}
)",
                      QUrl(QStringLiteral("qrc:/contact_card_window.qml")));
    QObject* window = component.create();
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    std::printf("shown\n");
    std::fflush(stdout);
    const int result = app.exec();
    delete window;
    return result;
}

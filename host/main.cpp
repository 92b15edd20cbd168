#include "host/button_key_activation.h"
#include "host/host_plugin_registration.h"
#include "host/host_print_dialog.h"
#include "host/in_process_multi_window.h"
#include "host/linux_taskbar_overlay.h"
#include "host/single_instance.h"
#include "host/start_splash.h"
#include "host/taskbar_badge_plugin.h"

#include "api/async/detached_task.h"
#include "app/core/profile_folder.h"
#include "app/core/startup_timeline.h"
#include "app/platform/colour_emoji.h"
#include "app/platform/quick_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/platform/scene_graph_choice.h"
#include "app/platform/video_texture_registry.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/default_startup_steps.h"
#include "app/widgets/accessible_quick_items.h"
#include "app/widgets/engine_context.h"
#include "app/shell/host_facilities.h"
#include "app/shell/root_view_state.h"
#include "app/widgets/raster_style_effects.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSystemTrayIcon>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>

namespace {

// The profile folder: MERVANTA_PROFILE_DIR when set, else the user's
// application data folder. The core library reads the same variable, so it is
// set for it when the user gave none. The folder is its owner's alone.
QString resolveProfileDir()
{
    const QString dir = mervanta::ProfileFolder::path();
    if (qEnvironmentVariableIsEmpty("MERVANTA_PROFILE_DIR"))
        qputenv("MERVANTA_PROFILE_DIR", dir.toUtf8());
    QString error;
    if (!mervanta::ProfileFolder::ensurePrivate(dir, &error))
        qWarning().noquote() << error;
    return dir;
}

} // namespace

int main(int argc, char* argv[])
{
    mervanta::StartupTimeline::instance().mark(mervanta::StartupTimeline::mainEntered);
    // A pop-out window's engine is started by the running program inside its
    // own process, never through this executable: started by hand with those
    // arguments it would run no window and never end.
    if (argc > 1 && std::strcmp(argv[1], "multi_window") == 0) {
        std::fputs("Mervanta: \"multi_window\" is how the running program opens a pop-out window; "
                   "it cannot be started from the command line.\n",
                   stderr);
        return 2;
    }
    mervanta::RuntimeFolder::ensureEnvironment();
    // Qt Quick packs small pictures (icons, avatars) into one texture atlas,
    // by default the window's size rounded up to powers of two: 2048 x 1024,
    // 8 MiB, for the 1280 x 800 window, which a software renderer keeps in
    // main memory. The views' small pictures are icons and avatars of a few
    // dozen pixels: 1024 x 512 holds hundreds of them, and any that do not
    // fit get textures of their own.
    if (qEnvironmentVariableIsEmpty("QSG_ATLAS_WIDTH") && qEnvironmentVariableIsEmpty("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "1024");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervanta"));
    QApplication::setApplicationVersion(QStringLiteral(MERVANTA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("mervanta"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/logo.svg")));
    // Closing the window ends the program unless the application prevents
    // the close (minimise to tray); hiding the window does not.
    QApplication::setQuitOnLastWindowClosed(true);

    SingleInstance instance(resolveProfileDir());
    switch (instance.claim()) {
    case SingleInstance::Claim::Claimed:
        break;
    case SingleInstance::Claim::HandedOver:
        qInfo("Mervanta already runs with this profile: it was asked to show its window");
        return 0;
    case SingleInstance::Claim::NoAnswer:
        qCritical("Mervanta already runs with this profile but did not answer; try again in a moment");
        return 1;
    }

    // Where the main window shows. The start picture shows there at once,
    // unless this is a start at login, which may go to the tray.
    const QRect geometry = mervanta::QuickWindowManager::centredGeometry(
        QSize(mervanta::AppEntryPoint::windowWidth, mervanta::AppEntryPoint::windowHeight));
    QPointer<StartSplash> splash;
    if (geometry.isValid() && !QApplication::arguments().contains(QStringLiteral("startup"))) {
        splash = new StartSplash(geometry);
        if (splash->showDrawn())
            mervanta::StartupTimeline::instance().mark(mervanta::StartupTimeline::startPictureShown);
    }

    // What the views need, after the start picture. Qt Quick draws in
    // software where OpenGL would only rasterize on the processor.
    mervanta::SceneGraphChoice::apply();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Emoji draw in colour in the application's font and in Roboto, the
    // family of the Material style and of the themes.
    mervanta::preferColourEmoji({QGuiApplication::font().family(), QStringLiteral("Roboto")});
    // The chat's camera page takes its cameras from the contacts' media
    // library.
    mervanta::installHostFacilities();

    // Password fields keep their text from assistive technology, and
    // disabled controls say they are.
    mervanta::AccessibleQuickItems::install();
    QQmlApplicationEngine engine;
    mervanta::RasterStyleEffects::install(engine);
    // QML modules are served from qrc:/<URI>/.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Mervanta/Host/MainWindow.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        delete splash;
        return 1;
    }
    // The window's first frame comes where it stays (and over the start
    // picture), not in a corner first.
    if (geometry.isValid())
        window->setGeometry(geometry);

    if (splash)
        splash->closeAfterFirstFrameOf(window);
    // Enter presses the button in focus, as Space does.
    new ButtonKeyActivation(window);
    mervanta::QuickWindowManager windowManager(window, &QSystemTrayIcon::isSystemTrayAvailable);
    mervanta::EngineContext context(&engine, &windowManager);
    context.setContentParent(window->contentItem());
    // The main engine's plug-ins, the host's own among them: the engine's
    // registrars own them, and they go first when the engine context goes.
    RegisterHostPlugins(context);

    // A second start with this profile: restore and raise the window.
    QObject::connect(&instance, &SingleInstance::activationRequested, &windowManager, [&windowManager] {
        qInfo("Activation from a second start");
        windowManager.bringToFront();
    });
    // The application layer shows the window once its first view is in (a
    // start into the tray leaves it hidden); the first show is a phase of
    // the start.
    QObject::connect(window, &QWindow::visibleChanged, window, [](bool visible) {
        if (visible)
            mervanta::StartupTimeline::instance().mark(mervanta::StartupTimeline::windowShown);
    });

    // Pop-out compose windows: engines of their own in this process, each
    // running the entry point with "multi_window" and its start argument.
    InProcessMultiWindow popouts(window, [](mervanta::EngineContext& popout, QStringList arguments) {
        auto steps = std::make_shared<mervanta::DefaultStartupSteps>(popout);
        auto entry = std::make_shared<mervanta::AppEntryPoint>(*steps);
        mervanta::DetachedTask::start(entry->main(std::move(arguments)));
        return std::shared_ptr<void>(std::make_shared<std::pair<std::shared_ptr<mervanta::DefaultStartupSteps>,
                                                                std::shared_ptr<mervanta::AppEntryPoint>>>(steps, entry));
    });
    mervanta::MultiWindowFacility::install(&popouts);

    mervanta::DefaultStartupSteps steps(context);
    mervanta::AppEntryPoint entryPoint(steps);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    mervanta::DetachedTask::start(entryPoint.main(arguments));
    const int code = app.exec();
    mervanta::MultiWindowFacility::install(nullptr);
    // The views go before the state and services they show.
    const QList<QQuickItem*> views = window->contentItem()->childItems();
    qDeleteAll(views);
    delete splash;
    return code;
}

#include "startup_status.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "api/startup/messaging_app_init.h"
#include "app/core/core_service.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>

namespace {

// The profile folder: MERVANTA_PROFILE_DIR when set, else the user's
// application data folder. The core library reads the same variable, so it is
// set for it when the user gave none.
QString resolveProfileDir()
{
    QString dir = qEnvironmentVariable("MERVANTA_PROFILE_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervanta");
        qputenv("MERVANTA_PROFILE_DIR", dir.toUtf8());
    }
    QDir().mkpath(dir);
    return dir;
}

QCoro::Task<void> startCore(StartupStatus* status)
{
    try {
        co_await mervanta::messagingAppInit(&mervanta::appCfg, &mervanta::initProviders);
        status->set(StartupStatus::State::Ready, QStringLiteral("Start-up handshake completed"));
        qInfo("Core library ready: start-up handshake completed");
    } catch (const std::exception& error) {
        status->set(StartupStatus::State::Failed, mervanta::failureText(error));
        qCritical().noquote() << "Core library start-up failed:" << mervanta::failureText(error);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Mervanta"));
    QGuiApplication::setApplicationVersion(QStringLiteral(MERVANTA_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QString profileDir = resolveProfileDir();

    StartupStatus status;
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("status"), QVariant::fromValue(&status)}});
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/StartupWindow.qml")));

    mervanta::DetachedTask::start(startCore(&status));
    return app.exec();
}

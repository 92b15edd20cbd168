#include "host/app_activation_plugin.h"

#include "api/async/detached_task.h"
#include "app/shell/root_view_state.h"

#include <QGuiApplication>

Q_LOGGING_CATEGORY(activationLog, "mervanta.host.activation", QtInfoMsg)

namespace {

QCoro::Task<void> sendActive(mervanta::MethodChannel channel, bool active)
{
    try {
        co_await channel.invokeMethod(QStringLiteral("active"), active);
        qCDebug(activationLog, "\"active\" %s delivered", active ? "true" : "false");
    } catch (const std::exception& error) {
        // The root view has not started yet: nothing listens.
        qCDebug(activationLog, "\"active\" %s not delivered: %s", active ? "true" : "false", error.what());
    }
}

} // namespace

AppActivationPlugin::AppActivationPlugin(mervanta::ChannelMessenger& messenger)
    : m_channel(QString::fromLatin1(mervanta::RootViewState::activationChannel), messenger,
                mervanta::ChannelMessenger::Side::Host)
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_connection = QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                                        [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    }
}

AppActivationPlugin::~AppActivationPlugin()
{
    QObject::disconnect(m_connection);
}

void AppActivationPlugin::applicationStateChanged(Qt::ApplicationState state)
{
    // Inactive, hidden and suspended all mean that another program is the
    // active one: the application hears of it once.
    const bool active = state == Qt::ApplicationActive;
    if (m_sent == active)
        return;
    m_sent = active;
    mervanta::DetachedTask::start(sendActive(m_channel, active));
}

#pragma once

#include "app/core/method_channel.h"
#include "app/platform/plugin_registrar.h"

#include <QMetaObject>
#include <QLoggingCategory>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(activationLog)

// The host's end of the activation channel: tells the application layer
// whether the program is the active one ("active" true) or another
// program's window is (false). It follows the application's state as the
// desktop reports it (on Windows, the main window's WM_ACTIVATEAPP), and
// sends each change once; nothing is answered on the channel. Owned by the
// main engine's registrar.
class AppActivationPlugin : public mervanta::EnginePlugin {
public:
    explicit AppActivationPlugin(mervanta::ChannelMessenger& messenger);
    ~AppActivationPlugin() override;

    AppActivationPlugin(const AppActivationPlugin&) = delete;
    AppActivationPlugin& operator=(const AppActivationPlugin&) = delete;

    // The application's state changed; sends "active" when whether it is
    // active changed.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    mervanta::MethodChannel m_channel;
    std::optional<bool> m_sent;
    QMetaObject::Connection m_connection;
};

#pragma once

#include "app/core/channel_messenger.h"

namespace mervanta {

// One named channel seen from one side: calls go to the other side's
// handler, and the handler set here answers the other side's calls.
class MethodChannel {
public:
    MethodChannel(QString name, ChannelMessenger& messenger, ChannelMessenger::Side side = ChannelMessenger::Side::Application);

    const QString& name() const { return m_name; }

    // Fails with MissingPluginError when the other side has no handler.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;
    void setMethodCallHandler(ChannelMessenger::Handler handler) const;

private:
    QString m_name;
    ChannelMessenger* m_messenger;
    ChannelMessenger::Side m_side;
};

} // namespace mervanta

#include "app/core/channel_messenger.h"

#include "app/core/missing_plugin_error.h"

namespace mervanta {

void ChannelMessenger::setHandler(const QString& channel, Side side, Handler handler)
{
    auto& table = m_handlers[int(side)];
    if (handler)
        table.insert(channel, std::move(handler));
    else
        table.remove(channel);
}

bool ChannelMessenger::hasHandler(const QString& channel, Side side) const
{
    return m_handlers[int(side)].contains(channel);
}

QCoro::Task<QVariant> ChannelMessenger::send(QString channel, Side to, QString method, QVariant arguments)
{
    // A copy: the handler may replace itself while it runs.
    const Handler handler = m_handlers[int(to)].value(channel);
    if (!handler)
        throw MissingPluginError(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
    co_return co_await handler(method, arguments);
}

} // namespace mervanta

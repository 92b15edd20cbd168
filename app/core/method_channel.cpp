/*
 * Binds a channel name and a side to a messenger, so that callers need not repeat them; both
 * operations only forward to it.
 */
#include "app/core/method_channel.h"

namespace mervanta {

// The messenger is kept by address and not owned, so it must outlive the channel.
MethodChannel::MethodChannel(QString name, ChannelMessenger& messenger, ChannelMessenger::Side side)
    : m_name(std::move(name))
    , m_messenger(&messenger)
    , m_side(side)
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const
{
    // A call is addressed to the opposite side: an Application channel reaches the Host handler.
    const auto other = m_side == ChannelMessenger::Side::Application ? ChannelMessenger::Side::Host
                                                                      : ChannelMessenger::Side::Application;
    return m_messenger->send(m_name, other, std::move(method), std::move(arguments));
}

void MethodChannel::setMethodCallHandler(ChannelMessenger::Handler handler) const
{
    m_messenger->setHandler(m_name, m_side, std::move(handler));
}

} // namespace mervanta

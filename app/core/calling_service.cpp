#include "app/core/calling_service.h"

#include "api/app/app.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"

namespace mervanta {

QCoro::Task<void> CallingService::initCallingService()
{
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw StateError(QStringLiteral("No session handle for the calling service"));
    m_phone = MessagingCalls::phone(*messaging).listen([](PhoneState) {});
    co_return;
}

void CallingService::teardown()
{
    if (m_phone) {
        m_phone->cancel();
        m_phone.reset();
    }
    setInCall(false);
}

} // namespace mervanta

#include "app/core/calling_service.h"

#include "api/app/app.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/log_service.h"

#include <QPointer>

namespace mervanta {

QCoro::Task<void> CallingService::initCallingService()
{
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw StateError(QStringLiteral("No session handle for the calling service"));
    QPointer<CallingService> self(this);
    m_phone = MessagingCalls::phone(*messaging).listen([self](PhoneState phone) {
        if (self)
            self->m_latestPhone = std::move(phone);
    });
    co_return;
}

void CallingService::teardown()
{
    if (m_phone) {
        m_phone->cancel();
        m_phone.reset();
    }
    m_latestPhone.reset();
    setInCall(false);
}

QCoro::Task<void> CallingService::callPeer(Contact contact)
{
    LogService::instance().logEvent(QStringLiteral("call_initiated"), LogCategory::callEvent, std::nullopt,
                                    {{QStringLiteral("peerAlias"), ContactCalls::display(contact)}});
    if (!m_latestPhone)
        throw StateError(QStringLiteral("No phone state to place the call on"));
    PhoneStateCalls::makeCall(*m_latestPhone, contact);
    co_return;
}

} // namespace mervanta

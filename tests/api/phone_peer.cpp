// The other side of a call in a process of its own, for the test of calls
// between programs: signs up the user named first in the profile folder of
// MERVANTA_PROFILE_DIR, prints "uid <uid>", opens its phone and waits for an
// incoming call. What it does with it is the second argument:
//   answer  answers, and after the call ends waits until its conversation
//           with the caller holds the call record;
//   decline declines it;
//   vanish  answers and ends the process as soon as the call is confirmed.
// Every state it sees is printed as "state <name> [<detail>]", the record as
// "record <end reason index> <direction index>"; it exits 0 when the call
// went as the mode says.
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"
#include "tests/support/stream_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// How long the peer follows a call, and then looks for its record: beyond
// the caller's own waits for each state (stretched in sanitized runs).
const int kCallWaitMs = scaledTimeout(180000);

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString phoneStateName(const CallState& state)
{
    return QString::fromLatin1(CallState::variantNames[state.value.index()]);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <user name> answer|decline|vanish\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromUtf8(argv[1]);
    const QString mode = QString::fromUtf8(argv[2]);
    try {
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        App::open(LocalAccounts::signUp(name, name + QStringLiteral("-Pass")));
        const Messaging session = currentSession();
        StreamProbe<PhoneState> phone(MessagingCalls::phone(session));
        if (!phone.waitItems(1)) {
            std::fprintf(stderr, "no phone snapshot\n");
            return 1;
        }
        say(QStringLiteral("uid ") + UserContactCalls::uid(firstOf(MessagingCalls::userContact(session))).toString());

        QString last;
        bool acted = false;
        std::optional<Uid> caller;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kCallWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const PhoneState latest = phone.items().last();
            if (!PhoneStateCalls::hasCall(latest)) {
                if (last == QLatin1String("disconnected")) {
                    say(QStringLiteral("state none"));
                    break;
                }
                continue;
            }
            const CallState state = PhoneStateCalls::state(latest);
            const QString now = phoneStateName(state);
            if (now == last) {
                continue;
            }
            last = now;
            caller = state.callInfo().peer.uid;
            QString detail;
            if (now == QLatin1String("confirmed") && state.secureState()) {
                detail = state.secureState()->fingerprint().value_or(QString());
            } else if (now == QLatin1String("disconnected") && state.endStatus()) {
                detail = QString::number(static_cast<int>(*state.endStatus()));
            }
            say(QStringLiteral("state ") + now + (detail.isEmpty() ? QString() : QStringLiteral(" ") + detail));
            if (now == QLatin1String("ringing") && !acted) {
                acted = true;
                if (mode == QLatin1String("decline")) {
                    PhoneStateCalls::reject(latest);
                } else {
                    PhoneStateCalls::answer(latest);
                }
            }
            if (now == QLatin1String("confirmed") && mode == QLatin1String("vanish")) {
                std::_Exit(0);
            }
        }
        if (last != QLatin1String("disconnected") || !caller) {
            std::fprintf(stderr, "the call did not end\n");
            return 1;
        }
        // The conversation with the caller records the call.
        const ConversationList list = MessagingCalls::writeOnlyConversationList(session);
        while (waited.elapsed() < kCallWaitMs) {
            const Conversation conversation = firstOf(ConversationListCalls::getByUid(list, *caller, 200));
            for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
                const std::optional<ConversationItem> item = ConversationCalls::get(conversation, i);
                if (item && std::holds_alternative<ConversationPayload::CallLog>(item->payload.value)) {
                    const auto& log = std::get<ConversationPayload::CallLog>(item->payload.value);
                    say(QStringLiteral("record %1 %2")
                            .arg(log.endReason ? static_cast<int>(*log.endReason) : -1)
                            .arg(static_cast<int>(item->direction)));
                    return 0;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        std::fprintf(stderr, "no call record\n");
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

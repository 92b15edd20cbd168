#pragma once

// Two phones of one test process in a call: their newest state, waiting for
// a phase of the call, ending whatever call remains.

#include "api/calls/phone_state_calls.h"
#include "tests/support/await_task.h"
#include "tests/support/stream_probe.h"

#include <QTest>

#include <stdexcept>

namespace mervanta::test {

inline PhoneState latestOf(StreamProbe<PhoneState>& phone)
{
    if (!phone.waitItems(1))
        throw std::runtime_error("no phone snapshot");
    return phone.items().last();
}

// The phone shows a call in `phase` (the index of its state) within 20 s.
inline bool waitForPhase(StreamProbe<PhoneState>& phone, std::size_t phase)
{
    return spinUntil(
        [&] {
            const PhoneState last = latestOf(phone);
            return PhoneStateCalls::hasCall(last) && PhoneStateCalls::state(last).value.index() == phase;
        },
        20000);
}

// Rejects the calls still shown and waits until both phones have none.
inline bool endCalls(StreamProbe<PhoneState>& first, StreamProbe<PhoneState>& second)
{
    for (StreamProbe<PhoneState>* phone : {&first, &second}) {
        const PhoneState last = latestOf(*phone);
        if (PhoneStateCalls::hasCall(last) && PhoneStateCalls::state(last).value.index() != 6)
            PhoneStateCalls::reject(last);
    }
    return spinUntil([&] { return !PhoneStateCalls::hasCall(latestOf(first)); }, 20000) &&
           spinUntil([&] { return !PhoneStateCalls::hasCall(latestOf(second)); }, 20000);
}

} // namespace mervanta::test

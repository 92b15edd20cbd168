#pragma once

#include "api/async/completer.h"
#include "api/transport/native_value.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace mervanta {

// Pending completions that the core library completes (or drops) through
// the "completer" namespace of the reverse request channel.
class CompleterHandler {
public:
    static CompleterHandler& instance();

    // A random start, shifted left by 31 bits, so ids of different handlers
    // are unlikely to meet.
    static int64_t startIndex();

    // Takes the next id and its pending completion.
    std::pair<int64_t, QCoro::Task<NativeValue>> create();
    // Creates a pending completion, calls start with its id and returns the
    // value the core library completes it with.
    QCoro::Task<NativeValue> waitFor(const std::function<void(int64_t)>& start);
    // "complete" [id, value] or "drop" id; other functions fail.
    void handle(const QString& function, const NativeValue& argument);

    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }

private:
    CompleterHandler();

    int64_t m_nextId;
    std::unordered_map<int64_t, std::shared_ptr<Completer<NativeValue>>> m_pending;
};

} // namespace mervanta

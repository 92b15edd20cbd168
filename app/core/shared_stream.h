#pragma once

#include "api/async/broadcast_stream.h"
#include "api/async/stream.h"

#include <functional>
#include <optional>

namespace mervanta {

// A stream that any number of listeners share and that is opened lazily: the
// core stream is opened by the first listen, exactly once, and every
// listener present when an item arrives receives that same item.
template <typename T>
class SharedStream {
public:
    using Opener = std::function<Stream<T>()>;

    SharedStream() = default;
    explicit SharedStream(Opener opener) : m_opener(std::move(opener)) {}

    // Opens the core stream at the first call.
    StreamSubscription listen(typename BroadcastStream<T>::OnItem onItem,
                              typename BroadcastStream<T>::OnError onError = nullptr,
                              typename BroadcastStream<T>::OnDone onDone = nullptr)
    {
        if (!m_shared) {
            if (!m_opener)
                throw StateError(QStringLiteral("Shared stream without a source"));
            m_shared = m_opener().asBroadcast();
        }
        return m_shared->listen(std::move(onItem), std::move(onError), std::move(onDone));
    }

    // Whether a listener has opened the core stream.
    bool isOpened() const { return m_shared.has_value(); }

private:
    Opener m_opener;
    std::optional<BroadcastStream<T>> m_shared;
};

} // namespace mervanta

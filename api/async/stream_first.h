#pragma once

#include "api/async/completer.h"
#include "api/async/stream.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// Reading a stream up to the first item that counts. The stream is
// cancelled as soon as that item arrives; an error on the stream before it
// reaches the caller.
template <typename T>
class StreamFirst {
public:
    // The first item that `accept` takes, or nothing when the stream ends
    // without one.
    template <typename Accept>
    static QCoro::Task<std::optional<T>> matching(Stream<T> stream, Accept accept)
    {
        auto found = Completer<std::optional<T>>::create();
        StreamSubscription subscription = stream.listen(
            [found, accept](T item) {
                if (!found->isCompleted() && accept(item))
                    found->complete(std::move(item));
            },
            [found](std::exception_ptr failure) { found->fail(std::move(failure)); },
            [found] { found->complete(std::nullopt); });
        co_return co_await found->wait();
    }

    // The first item, or nothing when the stream ends without one.
    static QCoro::Task<std::optional<T>> orNone(Stream<T> stream)
    {
        return matching(std::move(stream), [](const T&) { return true; });
    }
};

} // namespace mervanta

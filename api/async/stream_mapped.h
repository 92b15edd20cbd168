#pragma once

#include "api/async/stream.h"
#include "api/async/stream_state.h"
#include "api/async/stream_subscription.h"

#include <exception>
#include <memory>
#include <utility>

namespace mervanta {

// Each item of `source` passed through `map`; the error and the end carried
// over, and cancelling the result cancels the source. An exception thrown by
// `map` becomes the result's error.
template <typename From, typename Map>
auto mapped(Stream<From> source, Map map) -> Stream<decltype(map(std::declval<From>()))>
{
    using To = decltype(map(std::declval<From>()));
    auto state = StreamState<To>::create();
    std::weak_ptr<StreamState<To>> weak = state;
    auto subscription = std::make_shared<StreamSubscription>(source.listen(
        [weak, map](From item) {
            if (auto out = weak.lock()) {
                try {
                    out->addItem(map(std::move(item)));
                } catch (...) {
                    out->addError(std::current_exception());
                }
            }
        },
        [weak](std::exception_ptr failure) {
            if (auto out = weak.lock())
                out->addError(std::move(failure));
        },
        [weak] {
            if (auto out = weak.lock())
                out->close();
        }));
    state->setCancelHook([subscription] { subscription->cancel(); });
    return Stream<To>(state);
}

} // namespace mervanta

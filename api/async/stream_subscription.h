#pragma once

#include "api/async/subscription_target.h"

#include <memory>

namespace mervanta {

// A listener's hold on a stream. Destroying it cancels the subscription; a
// cancelled stream stops delivering and lets go of its source (for core
// streams: closes the port, without telling the core library).
class [[nodiscard]] StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<SubscriptionTarget> target) : m_target(std::move(target)) {}
    StreamSubscription(StreamSubscription&&) noexcept = default;
    StreamSubscription& operator=(StreamSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_target = std::move(other.m_target);
        }
        return *this;
    }
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    ~StreamSubscription() { cancel(); }

    void cancel()
    {
        if (auto target = std::move(m_target)) {
            target->cancel();
        }
    }
    void pause()
    {
        if (m_target) {
            m_target->pause();
        }
    }
    void resume()
    {
        if (m_target) {
            m_target->resume();
        }
    }
    bool isActive() const { return m_target && m_target->isActive(); }

private:
    std::shared_ptr<SubscriptionTarget> m_target;
};

} // namespace mervanta

#pragma once

namespace mervanta {

// What a subscription controls: the listener's end of a stream.
class SubscriptionTarget {
public:
    virtual ~SubscriptionTarget() = default;
    virtual void cancel() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // True until the stream has ended or the subscription was cancelled.
    virtual bool isActive() const = 0;
};

} // namespace mervanta

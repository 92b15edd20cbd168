#pragma once

#include <memory>

class QObject;
class QQmlNotifier;

namespace mervanta {

// What lets a QML binding that calls a message of the catalogue (a method,
// which QML does not track the way it tracks a property) re-evaluate when the
// language changes: each call subscribes the binding being evaluated, if any,
// and notify() re-evaluates every subscribed binding.
class QmlLanguageWatch {
public:
    QmlLanguageWatch();
    ~QmlLanguageWatch();
    QmlLanguageWatch(const QmlLanguageWatch&) = delete;
    QmlLanguageWatch& operator=(const QmlLanguageWatch&) = delete;

    // Subscribes the binding that the engine of `reader` (the object QML
    // called) is evaluating; does nothing outside a binding.
    void capture(const QObject* reader) const;
    void notify();

private:
    std::unique_ptr<QQmlNotifier> m_notifier;
};

} // namespace mervanta

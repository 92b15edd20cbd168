#pragma once

#include "api/transport/native_value.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace mervanta {

// Owns the receive port of the reverse request channel (created with the
// handler, never closed) and serves the core library's requests posted to it:
// [[namespace, function], argument, responseId?].
class CoreMessageHandler {
public:
    // The handler of the main engine context, created at its first use.
    static CoreMessageHandler& forMainContext();
    // A handler for a background context (made by initPortBg); lives as long
    // as the process, as its port does.
    static CoreMessageHandler& createForBackgroundContext();

    int64_t nativePort() const { return m_port; }

    // Initialises the bindings (a background context joins bindings that are
    // already initialised) and registers this handler's port with the core
    // library, flagged as main context or not.
    QCoro::Task<void> doInitPort(bool isMain);

    // One message from the core library.
    void handleMessage(NativeValue message);

private:
    CoreMessageHandler();
    static QCoro::Task<void> handleGuarded(NativeValue message, std::optional<int64_t> responseId);
    static void answer(int64_t responseId, const NativeValue& result);

    int64_t m_port;
};

} // namespace mervanta

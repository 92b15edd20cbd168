#pragma once

#include "api/transport/native_value.h"
#include "messaging_abi.h"

#include <cstdint>
#include <functional>

class QObject;

namespace mervanta {

// Process-wide, thread-safe table of receive ports: 64-bit native port
// numbers mapped to receivers. The core library posts to a port number from
// any thread through postMessage(); the message is deep-copied and queued to
// the receiver's thread, where the port's handler runs. Messages to one port
// are handled in posting order. A closed or unknown port refuses the post.
class PortRegistry {
public:
    using Handler = std::function<void(NativeValue&&)>;

    // Opens a port whose handler runs on the calling thread's event loop.
    static int64_t open(Handler handler);
    // Closes the port: later posts return false and messages still queued for
    // it are dropped. Closing an unknown or closed port does nothing.
    static void close(int64_t port);
    static bool isOpen(int64_t port);
    static qsizetype openCount();

    // The post-message function handed to the core library.
    static bool postMessage(int64_t port, MessagingNativeObject* message);

    // The object on whose thread the calling thread's ports are served.
    static QObject* threadContext();
};

} // namespace mervanta

#pragma once

#include "api/include/messaging_abi.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// Loads the built libmessaging.so with dlopen, resolves its exports and plays
// the application's side of the ports: every message the library posts is
// converted to a QVariant (Array -> QVariantList, String -> QString, Int64 ->
// qint64, Null -> invalid QVariant, TypedData -> QByteArray) and queued per
// port. Ports can be marked closed, then posts to them return false.
class CoreHarness {
public:
    struct Posted {
        int64_t port;
        QVariant message;
        std::thread::id thread;
    };

    static CoreHarness& instance();

    bool load(QString* error);

    // Exports, resolved by name.
    messaging_api_content_hash_fn apiContentHash = nullptr;
    messaging_store_post_message_function_fn storePostMessageFunction = nullptr;
    messaging_init_native_api_fn initNativeApi = nullptr;
    messaging_byte_vector_new_fn byteVectorNew = nullptr;
    messaging_byte_vector_resize_fn byteVectorResize = nullptr;
    messaging_dispatch_call_sync_fn dispatchCallSync = nullptr;
    messaging_dispatch_call_fn dispatchCall = nullptr;
    messaging_free_sync_reply_fn freeSyncReply = nullptr;
    messaging_host_init_port_fn hostInitPort = nullptr;
    messaging_host_app_init_fn hostAppInit = nullptr;
    messaging_host_response_void_fn responseVoid = nullptr;
    messaging_host_response_i64_fn responseI64 = nullptr;
    messaging_host_response_utf8_fn responseUtf8 = nullptr;
    messaging_host_response_error_fn responseError = nullptr;
    const char* (*control)(const char*) = nullptr;

    void* symbol(const char* name) const;
    static MessagingPostMessageFn postFunction();

    QJsonObject command(const QJsonObject& request);
    QJsonObject command(const char* json);

    // A synchronous call with these argument bytes, as the bindings make it:
    // a vector from byte_vector_new, filled, handed over. Returns the reply.
    QByteArray callSync(int32_t functionId, const QByteArray& args);
    void callAsync(int32_t functionId, int64_t replyPort, const QByteArray& args);

    // Waits up to timeoutMs for the next message posted to a port.
    bool next(int64_t port, Posted* out, int timeoutMs = 5000);
    // Every message posted to the port so far, without waiting.
    QList<Posted> drain(int64_t port);
    void closePort(int64_t port);
    void clearPorts();
    // Posts that reached a closed port (and were refused).
    int refusedPosts(int64_t port);

    int64_t newPort();

private:
    static bool post(int64_t port, MessagingNativeObject* message);
    static QVariant convert(const MessagingNativeObject* object);

    void* m_library = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Posted> m_messages;
    QSet<int64_t> m_closed;
    QHash<int64_t, int> m_refused;
    int64_t m_nextPort = 1000;
};

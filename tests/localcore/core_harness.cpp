/*
 * Opens the library, binds its exports to function pointers and receives its port messages in
 * place of the application. load() has to succeed before anything is called through those
 * pointers, and the caller still has to hand postFunction() to the library through
 * storePostMessageFunction. From then on post() queues messages under m_mutex, on whichever thread
 * the library posts from, while next() and drain() take them out by port. The state lives in one
 * shared instance, so queued messages, closed ports and refusal counts last until clearPorts().
 */
#include "tests/localcore/core_harness.h"

#include <QHash>

#include <chrono>
#include <cstring>
#include <dlfcn.h>

CoreHarness& CoreHarness::instance()
{
    static CoreHarness harness;
    return harness;
}

void* CoreHarness::symbol(const char* name) const
{
    // With glibc a null handle means RTLD_DEFAULT, and dlsym would search the whole process
    // instead of the library.
    return m_library ? dlsym(m_library, name) : nullptr;
}

bool CoreHarness::load(QString* error)
{
    if (m_library)
        return true;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols out of other lookups.
    m_library = dlopen(LOCALCORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    // Missing names are collected, so a single run reports them all. The error string has to come
    // in empty, because its emptiness is the result of load().
    auto resolve = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol(name));
        if (!fn)
            *error += QString::fromLatin1(name) + QLatin1Char(' ');
    };
    resolve(apiContentHash, "api_content_hash");
    resolve(storePostMessageFunction, "store_post_message_function");
    resolve(initNativeApi, "init_native_api");
    resolve(byteVectorNew, "byte_vector_new");
    resolve(byteVectorResize, "byte_vector_resize");
    resolve(dispatchCallSync, "dispatch_call_sync");
    resolve(dispatchCall, "dispatch_call");
    resolve(freeSyncReply, "free_sync_reply");
    resolve(hostInitPort, "messaging_host_init_port");
    resolve(hostAppInit, "messaging_host_app_init");
    resolve(responseVoid, "messaging_host_response_void");
    resolve(responseI64, "messaging_host_response_i64");
    resolve(responseUtf8, "messaging_host_response_utf8");
    resolve(responseError, "messaging_host_response_error");
    resolve(control, "localcore_control");
    return error->isEmpty();
}

MessagingPostMessageFn CoreHarness::postFunction()
{
    return &CoreHarness::post;
}

QVariant CoreHarness::convert(const MessagingNativeObject* object)
{
    if (!object)
        return QVariant();
    switch (object->type) {
    case MessagingNativeType_Null:
        return QVariant();
    case MessagingNativeType_Bool:
        return QVariant(object->value.as_bool);
    case MessagingNativeType_Int32:
        return QVariant(object->value.as_int32);
    case MessagingNativeType_Int64:
        return QVariant(static_cast<qlonglong>(object->value.as_int64));
    case MessagingNativeType_Double:
        return QVariant(object->value.as_double);
    case MessagingNativeType_String:
        return QVariant(QString::fromUtf8(object->value.as_string));
    case MessagingNativeType_Array: {
        QVariantList list;
        for (int64_t i = 0; i < object->value.as_array.length; ++i)
            list.append(convert(object->value.as_array.values[i]));
        return list;
    }
    case MessagingNativeType_TypedData:
        return QByteArray(reinterpret_cast<const char*>(object->value.as_typed_data.values),
                          static_cast<qsizetype>(object->value.as_typed_data.length));
    // A type without a case becomes a string with its number, so a comparison in a test fails on
    // it visibly.
    default:
        return QVariant(QStringLiteral("unsupported type %1").arg(object->type));
    }
}

bool CoreHarness::post(int64_t port, MessagingNativeObject* message)
{
    CoreHarness& h = instance();
    QVariant converted = convert(message); // deep copy, as the application does
    std::lock_guard lock(h.m_mutex);
    if (h.m_closed.contains(port)) {
        ++h.m_refused[port];
        return false;
    }
    h.m_messages.push_back(Posted{port, std::move(converted), std::this_thread::get_id()});
    // Waiters may be after different ports; waking a single one could pick the wrong one and leave
    // the right one asleep.
    h.m_posted.notify_all();
    return true;
}

QJsonObject CoreHarness::command(const QJsonObject& request)
{
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    return command(json.constData());
}

QJsonObject CoreHarness::command(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(control(json))).object();
}

QByteArray CoreHarness::callSync(int32_t functionId, const QByteArray& args)
{
    int32_t capacity = 8;
    uint8_t* data = byteVectorNew(capacity);
    // Up to 7 bytes fit the first vector. With 8 bytes it grows to max(8, 16) = 16, with 20 bytes
    // to 20. Resizing may move the data, so the pointer is replaced.
    if (args.size() >= capacity) {
        const int32_t grown = std::max<int32_t>(static_cast<int32_t>(args.size()), capacity * 2);
        data = byteVectorResize(data, capacity, grown);
        capacity = grown;
    }
    if (!args.isEmpty())
        std::memcpy(data, args.constData(), static_cast<size_t>(args.size()));
    MessagingSyncReply reply = dispatchCallSync(functionId, data, capacity, static_cast<int32_t>(args.size()));
    // The reply has to be copied before freeSyncReply() releases its memory.
    const QByteArray bytes(reinterpret_cast<const char*>(reply.data), reply.length);
    freeSyncReply(reply);
    return bytes;
}

void CoreHarness::callAsync(int32_t functionId, int64_t replyPort, const QByteArray& args)
{
    // Leaves at least one spare byte (20 bytes of arguments give 21), so no resize is needed. The
    // reply arrives through post() on replyPort, where next() picks it up.
    const int32_t capacity = std::max<int32_t>(8, static_cast<int32_t>(args.size()) + 1);
    uint8_t* data = byteVectorNew(capacity);
    if (!args.isEmpty())
        std::memcpy(data, args.constData(), static_cast<size_t>(args.size()));
    dispatchCall(functionId, replyPort, data, capacity, static_cast<int32_t>(args.size()));
}

bool CoreHarness::next(int64_t port, Posted* out, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The search also removes: it runs under the lock, takes the oldest message for the port and
    // leaves those of other ports queued. wait_for tries it before sleeping, so a message already
    // there returns at once; on a timeout *out stays untouched.
    auto find = [&] {
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            if (it->port == port) {
                *out = *it;
                m_messages.erase(it);
                return true;
            }
        }
        return false;
    };
    return m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), find);
}

QList<CoreHarness::Posted> CoreHarness::drain(int64_t port)
{
    QList<Posted> result;
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        if (it->port == port) {
            result.append(*it);
            it = m_messages.erase(it);
        } else {
            ++it;
        }
    }
    return result;
}

// Messages queued before the close can still be taken out; just later posts are refused.
void CoreHarness::closePort(int64_t port)
{
    std::lock_guard lock(m_mutex);
    m_closed.insert(port);
}

// m_nextPort keeps counting, so a late message to an old port cannot turn up on a new one.
void CoreHarness::clearPorts()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_closed.clear();
    m_refused.clear();
}

int CoreHarness::refusedPosts(int64_t port)
{
    std::lock_guard lock(m_mutex);
    return m_refused.value(port);
}

int64_t CoreHarness::newPort()
{
    std::lock_guard lock(m_mutex);
    return ++m_nextPort;
}

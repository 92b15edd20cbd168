// The C exports of libmessaging.so. Every export records itself in the trace
// for the test-control channel and forwards to the core.

#include "call_kit_link.h"
#include "control_protocol.h"
#include "core.h"
#include "messaging_abi.h"
#include "plugin_audio.h"
#include "plugin_cameras.h"
#include "plugin_screencast.h"
#include "provider_registry.h"
#include "registered_notification_provider.h"
#include "registered_surface_provider.h"
#include "startup_handshake.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

using localcore::Core;
using localcore::HandleType;
using localcore::HostResponse;

extern "C" {

MESSAGING_EXPORT int32_t api_content_hash(void)
{
    Core& core = Core::instance();
    core.trace().record("api_content_hash", {});
    return core.apiHash();
}

MESSAGING_EXPORT void store_post_message_function(MessagingPostMessageFn post)
{
    Core& core = Core::instance();
    core.trace().record("store_post_message_function", {});
    core.host().setPostFunction(post);
}

// The argument arrives untyped and must point to a MessagingNativeApi, since the cast checks
// nothing. The result is 0 in every case and tells the caller nothing about the table.
MESSAGING_EXPORT intptr_t init_native_api(void* data)
{
    Core& core = Core::instance();
    core.trace().record("init_native_api", {});
    core.host().setNativeApi(static_cast<const MessagingNativeApi*>(data));
    return 0;
}

// The block comes from malloc, so it can be passed to byte_vector_resize, which uses realloc. Null
// means a negative capacity or no memory.
MESSAGING_EXPORT uint8_t* byte_vector_new(int32_t capacity)
{
    Core::instance().trace().record("byte_vector_new", {capacity});
    if (capacity < 0)
        return nullptr;
    // A capacity of 0 asks for 1 byte, because malloc(0) may return null, which the caller could
    // not tell from a failure.
    return static_cast<uint8_t*>(std::malloc(capacity > 0 ? static_cast<size_t>(capacity) : 1));
}

// The block may move, so after a non-null result only the returned pointer is valid. After a null
// result the old block is unchanged and still the caller's. Null data makes this a plain
// allocation. old_capacity is only traced, since realloc knows the size of its block.
MESSAGING_EXPORT uint8_t* byte_vector_resize(uint8_t* data, int32_t old_capacity, int32_t new_capacity)
{
    Core::instance().trace().record("byte_vector_resize", {old_capacity, new_capacity});
    if (new_capacity < 0)
        return nullptr;
    // Asks for at least 1 byte, because realloc with size 0 may free the block and return null,
    // which would look like a failure that left it in place.
    return static_cast<uint8_t*>(std::realloc(data, new_capacity > 0 ? static_cast<size_t>(new_capacity) : 1));
}

// The answer is the return value, and the caller hands it back through free_sync_reply when done.
// The trace gets the function id and the two sizes, not the bytes.
MESSAGING_EXPORT MessagingSyncReply dispatch_call_sync(int32_t function_id, uint8_t* data, int32_t capacity,
                                                       int32_t length)
{
    Core& core = Core::instance();
    core.trace().record("dispatch_call_sync", {function_id, capacity, length});
    return core.dispatcher().callSync(function_id, data, capacity, length);
}

// Returns no result: the reply port goes to the dispatcher with the call, for the answer. The port
// is not part of the traced arguments.
MESSAGING_EXPORT void dispatch_call(int32_t function_id, int64_t reply_port, uint8_t* data, int32_t capacity,
                                    int32_t length)
{
    Core& core = Core::instance();
    core.trace().record("dispatch_call", {function_id, capacity, length});
    core.dispatcher().callAsync(function_id, reply_port, data, capacity, length);
}

// The struct is passed by value, so the caller's own copy still holds the old pointers afterwards
// and must not be used again. freeReply() is static; the core is needed here only for the trace.
MESSAGING_EXPORT void free_sync_reply(MessagingSyncReply reply)
{
    Core::instance().trace().record("free_sync_reply", {});
    localcore::Dispatcher::freeReply(reply);
}

// The posting function's address arrives as a plain integer and goes to the host with the port.
// The trace leaves the address out and keeps the token, the port and the is_main flag.
MESSAGING_EXPORT void messaging_host_init_port(int64_t init_port_bg_token, int64_t post_message_address,
                                               int64_t native_port, bool is_main)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_init_port", {init_port_bg_token, native_port, is_main});
    core.host().registerPort(init_port_bg_token, post_message_address, native_port, is_main);
}

MESSAGING_EXPORT void messaging_host_app_init(int64_t app_cfg_token, int64_t init_providers_token,
                                              int64_t completer_id)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_app_init", {app_cfg_token, init_providers_token, completer_id});
    localcore::StartupHandshake::start(core, app_cfg_token, init_providers_token, completer_id);
}

// This and the next three exports are the ways to answer a host request. The response id names the
// request, and the kind tells which field counts: a void answer carries the number 0 and an empty
// text just to fill the struct.
MESSAGING_EXPORT void messaging_host_response_void(int64_t response_id)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_response_void", {response_id});
    core.host().deliverResponse(HostResponse{HostResponse::Kind::Void, response_id, 0, {}});
}

// An answer of 0 differs from a void one only by its kind, so readers have to look at the kind
// before the value.
MESSAGING_EXPORT void messaging_host_response_i64(int64_t response_id, int64_t value)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_response_i64", {response_id, value});
    core.host().deliverResponse(HostResponse{HostResponse::Kind::I64, response_id, value, {}});
}

// The count is in bytes and no terminator is needed. The bytes are copied into a string before the
// export returns, so the caller may reuse its buffer afterwards.
MESSAGING_EXPORT void messaging_host_response_utf8(int64_t response_id, const uint8_t* bytes, int64_t count)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_response_utf8", {response_id, count});
    std::string text;
    // Null bytes or a count of 0 or less give an empty text, and the response is still delivered,
    // so the request does not go unanswered. The test also keeps a negative count from turning
    // into a huge size_t.
    if (bytes && count > 0)
        text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    core.host().deliverResponse(HostResponse{HostResponse::Kind::Utf8, response_id, 0, std::move(text)});
}

// Carries no reason, only the fact that the request failed.
MESSAGING_EXPORT void messaging_host_response_error(int64_t response_id)
{
    Core& core = Core::instance();
    core.trace().record("messaging_host_response_error", {response_id});
    core.host().deliverResponse(HostResponse{HostResponse::Kind::Error, response_id, 0, {}});
}

// The native media plug-in's log: one line of the core log under the target
// "plugin", at the level the plug-in gave (0 failures, 2 notices; others are
// kept too, by their nearest level).
MESSAGING_EXPORT void messaging_log(int32_t level, const char* text)
{
    Core& core = Core::instance();
    core.trace().record("messaging_log", {level});
    // Debug is the starting value because the chain below has no branch for levels above the
    // notice level. With failures at 0 and notices at 2, levels -1 and 0 become Error, 1 becomes
    // Warn, 2 becomes Info, and 3 or more stay Debug.
    int32_t coreLevel = localcore::CoreLog::Debug;
    if (level <= MESSAGING_LOG_FAILURE)
        coreLevel = localcore::CoreLog::Error;
    else if (level < MESSAGING_LOG_NOTICE)
        coreLevel = localcore::CoreLog::Warn;
    else if (level == MESSAGING_LOG_NOTICE)
        coreLevel = localcore::CoreLog::Info;
    // A null text still writes a line, with an empty message, since the text must not reach the
    // log as a null pointer.
    core.log().write("plugin", coreLevel, text != nullptr ? text : "");
}

// The trace shows that the call happened but not the four strings; those go to the registry
// together with the core's log.
MESSAGING_EXPORT void messaging_device_info_register_fixed(const char* device, const char* generation,
                                                           const char* locale, const char* platform)
{
    Core& core = Core::instance();
    core.trace().record("messaging_device_info_register_fixed", {});
    localcore::ProviderRegistry::instance().recordDeviceFacts(core.log(), device, generation, locale, platform);
}

// The plug-in's camera driver: recorded, and its cameras become this core's.
MESSAGING_EXPORT void messaging_video_driver_register(MessagingVideo_Driver* object)
{
    Core& core = Core::instance();
    core.trace().record("messaging_video_driver_register", {});
    localcore::ProviderRegistry::instance().record(core.log(), "video_driver", object);
    localcore::PluginCameras::instance().setDriver(object);
}

// The plug-in's screen capture: recorded, and used by the screen share of
// the control commands.
MESSAGING_EXPORT void messaging_video_screencast_register(MessagingVideo_Screencast* object)
{
    Core& core = Core::instance();
    core.trace().record("messaging_video_screencast_register", {});
    localcore::ProviderRegistry::instance().record(core.log(), "video_screencast", object);
    localcore::PluginScreencast::instance().setProvider(object);
}

// The plug-in's call audio: recorded, and from now on the calls of the
// phones open here have their capture and render streams (PluginAudio).
MESSAGING_EXPORT void messaging_audio_bridge_register(MessagingAudio_Bridge* bridge)
{
    Core& core = Core::instance();
    core.trace().record("messaging_audio_bridge_register", {});
    localcore::ProviderRegistry::instance().record(core.log(), "audio_bridge", bridge);
    localcore::PluginAudio::instance().setBridge(bridge);
}

// The native media plug-in's call kit: recorded, and from now on told of
// the incoming calls of the phones open here (CallKitLink).
MESSAGING_EXPORT void messaging_call_kit_service_register(MessagingCallKit_Service* service)
{
    Core& core = Core::instance();
    core.trace().record("messaging_call_kit_service_register", {});
    localcore::ProviderRegistry::instance().record(core.log(), "call_kit_service", service);
    localcore::CallKitLink::instance().install(service);
}

// The plug-in's notification provider: recorded, and from now on the core
// announces incoming messages and mail through it.
MESSAGING_EXPORT void messaging_notification_provider_register(MessagingNotification_Provider* provider)
{
    Core& core = Core::instance();
    core.trace().record("messaging_notification_provider_register", {});
    localcore::ProviderRegistry::instance().record(core.log(), "notification_provider", provider);
    localcore::RegisteredNotificationProvider::install(provider);
}

// The native media plug-in's surface provider: from now on every video
// surface is a surface of that provider. A registration without an allocate
// entry is logged and changes nothing.
MESSAGING_EXPORT void messaging_rendering_ui_surface_provider_register(void* provider,
                                                                       MessagingSurfaceAllocateFn allocate)
{
    Core& core = Core::instance();
    core.trace().record("messaging_rendering_ui_surface_provider_register", {});
    // Recorded before the check below, so the registry also learns of a registration that is then
    // refused.
    localcore::ProviderRegistry::instance().record(core.log(), "rendering_ui_surface_provider", provider);
    // Returning here leaves the provider installed earlier, if there was one, in use.
    if (allocate == nullptr) {
        core.log().write("localcore::surfaces", localcore::CoreLog::Warn,
                         "a surface provider without an allocate entry was not registered");
        return;
    }
    // The plug-in's pointer and its allocate function are wrapped in an adapter object, so that
    // the core's surface code meets them as a RenderingSurfaceProvider and not as a C entry point.
    localcore::RenderingSurfaceProvider::install(
        std::make_shared<localcore::RegisteredSurfaceProvider>(provider, allocate));
}

// The second half of an allocation: a provider's allocate entry is given a request, and the
// finished surface comes back here with the same request and the functions to destroy and update
// it. answer() is static, so the request pointer is what ties the answer to its allocation. Only
// the texture id is traced.
MESSAGING_EXPORT void messaging_rendering_ui_surface_provider_allocate_callback(void* request, void* surface,
                                                                                int64_t texture_id, uint8_t flag,
                                                                                MessagingSurfaceDestroyFn destroy,
                                                                                MessagingSurfaceUpdateFn update)
{
    Core::instance().trace().record("messaging_rendering_ui_surface_provider_allocate_callback", {texture_id});
    localcore::RegisteredSurfaceProvider::answer(request, surface, texture_id, flag, destroy, update);
}

// Defines the retain and release exports of one handle type. Suffix is pasted into the function
// names and turned into text for the trace, so VideoDevice gives handle_retain_VideoDevice and
// handle_release_VideoDevice. Type must name an enumerator of HandleType; it goes along with the
// pointer to the handle table, which is thereby told which type the caller believes the object to
// have.
#define LOCALCORE_HANDLE_EXPORTS(Type, Suffix)                                          \
    MESSAGING_EXPORT void handle_retain_##Suffix(void* object)                          \
    {                                                                                   \
        Core& core = Core::instance();                                                  \
        core.trace().record("handle_retain_" #Suffix, {static_cast<const void*>(object)}); \
        core.handles().retainExport(HandleType::Type, object);                          \
    }                                                                                   \
    MESSAGING_EXPORT void handle_release_##Suffix(void* object)                         \
    {                                                                                   \
        Core& core = Core::instance();                                                  \
        core.trace().record("handle_release_" #Suffix, {static_cast<const void*>(object)}); \
        core.handles().releaseExport(HandleType::Type, object);                         \
    }
// Expands the macro above once for each entry of the list. A type added to the list gets both
// exports here without further code, provided HandleType has an enumerator for it.
MESSAGING_HANDLE_TYPES(LOCALCORE_HANDLE_EXPORTS)
#undef LOCALCORE_HANDLE_EXPORTS

// Test control: one JSON request, one JSON answer, valid until the next call
// on the same thread.
MESSAGING_EXPORT const char* localcore_control(const char* request_json)
{
    // Owns the bytes behind the returned pointer. With one string per thread, a call on another
    // thread does not overwrite an answer still being read; the caller must copy the text if it
    // needs it past its own next call or the end of its thread.
    thread_local std::string answer;
    localcore::ControlProtocol protocol(Core::instance());
    // A null request is handled as an empty one. The protocol object lives for this call alone, so
    // it cannot carry state from one request to the next.
    answer = protocol.handle(request_json ? request_json : "");
    return answer.c_str();
}

} // extern "C"

// The exports match the signatures the bindings resolve them with.
static_assert(std::is_same_v<decltype(&api_content_hash), messaging_api_content_hash_fn>);
// The types must match exactly: an int32_t where the binding has int64_t stops the build here,
// while a lookup by name at run time would succeed and the call would then pass its arguments
// wrongly. An export is checked only if it has a line of its own in this list.
static_assert(std::is_same_v<decltype(&store_post_message_function), messaging_store_post_message_function_fn>);
static_assert(std::is_same_v<decltype(&init_native_api), messaging_init_native_api_fn>);
static_assert(std::is_same_v<decltype(&byte_vector_new), messaging_byte_vector_new_fn>);
static_assert(std::is_same_v<decltype(&byte_vector_resize), messaging_byte_vector_resize_fn>);
static_assert(std::is_same_v<decltype(&dispatch_call_sync), messaging_dispatch_call_sync_fn>);
static_assert(std::is_same_v<decltype(&dispatch_call), messaging_dispatch_call_fn>);
static_assert(std::is_same_v<decltype(&free_sync_reply), messaging_free_sync_reply_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_init_port), messaging_host_init_port_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_app_init), messaging_host_app_init_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_response_void), messaging_host_response_void_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_response_i64), messaging_host_response_i64_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_response_utf8), messaging_host_response_utf8_fn>);
static_assert(std::is_same_v<decltype(&messaging_host_response_error), messaging_host_response_error_fn>);
// One handle export stands for the whole family, because the macro gives each retain and release
// function the same signature, one void pointer and no result.
static_assert(std::is_same_v<decltype(&handle_retain_VideoDevice), messaging_handle_ref_fn>);
static_assert(std::is_same_v<decltype(&messaging_log), messaging_log_fn>);
static_assert(std::is_same_v<decltype(&messaging_device_info_register_fixed), messaging_device_info_register_fixed_fn>);
static_assert(std::is_same_v<decltype(&messaging_video_driver_register), messaging_video_driver_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_video_screencast_register), messaging_video_screencast_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_audio_bridge_register), messaging_audio_bridge_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_call_kit_service_register), messaging_call_kit_service_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_notification_provider_register),
                             messaging_notification_provider_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_rendering_ui_surface_provider_register),
                             messaging_rendering_ui_surface_provider_register_fn>);
static_assert(std::is_same_v<decltype(&messaging_rendering_ui_surface_provider_allocate_callback),
                             messaging_rendering_ui_surface_provider_allocate_callback_fn>);

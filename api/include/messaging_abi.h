/*
 * The C contract between the application and the core library `messaging`.
 *
 * Everything that crosses between the two sides is declared here: the exports
 * of the core library, the signatures the bindings resolve them with, and the
 * native message object that the core library hands to the post-message
 * function for replies, stream items and reverse requests.
 *
 * The header is plain C so that the core library (whatever language it is
 * written in) and the bindings agree on one layout.
 */
#ifndef MESSAGING_ABI_H
#define MESSAGING_ABI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "messaging_providers.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define MESSAGING_EXPORT __declspec(dllexport)
#else
#define MESSAGING_EXPORT __attribute__((visibility("default")))
#endif

/* The interface hash of the call interface the application implements. */
#define MESSAGING_API_CONTENT_HASH 0x49C3BBE3

/* File name of the core library on this platform. */
#if defined(_WIN32)
#define MESSAGING_LIBRARY_FILE_NAME "messaging.dll"
#else
#define MESSAGING_LIBRARY_FILE_NAME "libmessaging.so"
#endif

/* ------------------------------------------------------------------------ */
/* Native message object                                                    */
/* ------------------------------------------------------------------------ */

/* Tag of a native message object. */
typedef enum MessagingNativeType {
    MessagingNativeType_Null = 0,
    MessagingNativeType_Bool = 1,
    MessagingNativeType_Int32 = 2,
    MessagingNativeType_Int64 = 3,
    MessagingNativeType_Double = 4,
    MessagingNativeType_String = 5,      /* NUL-terminated UTF-8 */
    MessagingNativeType_Array = 6,
    MessagingNativeType_TypedData = 7,   /* bytes owned by the poster */
    MessagingNativeType_ExternalTypedData = 8,
    MessagingNativeType_Port = 9
} MessagingNativeType;

/* Element type of typed data; replies and stream items are always Uint8. */
typedef enum MessagingTypedDataType {
    MessagingTypedDataType_Uint8 = 0
} MessagingTypedDataType;

typedef struct MessagingNativeObject MessagingNativeObject;

struct MessagingNativeObject {
    int32_t type; /* MessagingNativeType */
    union {
        bool as_bool;
        int32_t as_int32;
        int64_t as_int64;
        double as_double;
        const char* as_string;
        struct {
            int64_t length;
            MessagingNativeObject** values;
        } as_array;
        struct {
            int32_t type; /* MessagingTypedDataType */
            int64_t length;
            const uint8_t* values;
        } as_typed_data;
        struct {
            int64_t id;
        } as_port;
    } value;
};

/*
 * The application's post-message function. It deep-copies the message, so the
 * caller keeps ownership of everything it passed. Returns false when the port
 * is closed or unknown; the message is then dropped.
 */
typedef bool (*MessagingPostMessageFn)(int64_t port, MessagingNativeObject* message);

/*
 * The native interface table the application hands over with
 * `init_native_api`: the runtime facilities that the core library may use.
 */
typedef struct MessagingNativeApi {
    int32_t major_version;
    int32_t minor_version;
    MessagingPostMessageFn post_message;
} MessagingNativeApi;

#define MESSAGING_NATIVE_API_MAJOR 1
#define MESSAGING_NATIVE_API_MINOR 0

/* ------------------------------------------------------------------------ */
/* Exports of the core library                                              */
/* ------------------------------------------------------------------------ */

/* Reply of a synchronous call, returned and freed by value. */
typedef struct MessagingSyncReply {
    uint8_t* data;
    int32_t length;
} MessagingSyncReply;

/* Runtime exports. */
typedef int32_t (*messaging_api_content_hash_fn)(void);
typedef void (*messaging_store_post_message_function_fn)(MessagingPostMessageFn post);
typedef intptr_t (*messaging_init_native_api_fn)(void* data);

/* Transport exports. */
typedef uint8_t* (*messaging_byte_vector_new_fn)(int32_t capacity);
typedef uint8_t* (*messaging_byte_vector_resize_fn)(uint8_t* data, int32_t old_capacity, int32_t new_capacity);
typedef MessagingSyncReply (*messaging_dispatch_call_sync_fn)(int32_t function_id, uint8_t* data,
                                                               int32_t capacity, int32_t length);
typedef void (*messaging_dispatch_call_fn)(int32_t function_id, int64_t reply_port, uint8_t* data,
                                           int32_t capacity, int32_t length);
typedef void (*messaging_free_sync_reply_fn)(MessagingSyncReply reply);

/* Host exports (reverse request channel and start-up). */
typedef void (*messaging_host_init_port_fn)(int64_t init_port_bg_token, int64_t post_message_address,
                                            int64_t native_port, bool is_main);
typedef void (*messaging_host_app_init_fn)(int64_t app_cfg_token, int64_t init_providers_token,
                                           int64_t completer_id);
typedef void (*messaging_host_response_void_fn)(int64_t response_id);
typedef void (*messaging_host_response_i64_fn)(int64_t response_id, int64_t value);
typedef void (*messaging_host_response_utf8_fn)(int64_t response_id, const uint8_t* bytes, int64_t count);
typedef void (*messaging_host_response_error_fn)(int64_t response_id);

/*
 * Rendering surfaces. The native media plug-in registers a surface provider
 * once; the core library then calls the allocate entry with the provider
 * pointer and an opaque request whenever it needs a surface, and the entry
 * answers that request, before it returns, through
 * messaging_rendering_ui_surface_provider_allocate_callback with the surface,
 * its 64-bit texture identifier, a flag byte and the surface's destroy and
 * update functions. The core library then calls update with the surface and
 * each frame (width, height, RGBA pixels: rows of width x 4 bytes, top row
 * first; the pixels stay valid until the next update or the destroy), and
 * destroy with the surface once. Any of these may run on any thread of the
 * core library.
 */
typedef void (*MessagingSurfaceAllocateFn)(void* provider, void* request);
typedef void (*MessagingSurfaceDestroyFn)(void* surface);
typedef void (*MessagingSurfaceUpdateFn)(void* surface, uint32_t width, uint32_t height, const uint8_t* pixels);
typedef void (*messaging_rendering_ui_surface_provider_register_fn)(void* provider, MessagingSurfaceAllocateFn allocate);
typedef void (*messaging_rendering_ui_surface_provider_allocate_callback_fn)(void* request, void* surface,
                                                                             int64_t texture_id, uint8_t flag,
                                                                             MessagingSurfaceDestroyFn destroy,
                                                                             MessagingSurfaceUpdateFn update);

/*
 * Provider registration. The native media plug-in registers each of its
 * providers once, on the platform thread, in a fixed order: the device facts,
 * the camera driver, the screen capture, the audio bridge, the call kit, the
 * notification provider and the rendering surface provider. Each register
 * function takes over the object it is given (a heap block whose first word
 * points to its table, messaging_providers.h); the object lives until the
 * process ends and may be called from any thread of the core library from
 * then on. No result comes back: the plug-in goes on the same way whatever
 * the core library does with a registration.
 */

/* Log levels of messaging_log. */
#define MESSAGING_LOG_FAILURE 0
#define MESSAGING_LOG_NOTICE 2

/*
 * One line of the plug-in's log: its level and its text (UTF-8, NUL at the
 * end), copied before the call returns. Callable from any thread.
 */
typedef void (*messaging_log_fn)(int32_t level, const char* text);
/*
 * The device facts, copied before the call returns: the device text, the
 * operating system's generation, the user's locale (lower-case BCP 47, such
 * as "de-ch"; empty when unknown) and the platform name.
 */
typedef void (*messaging_device_info_register_fixed_fn)(const char* device, const char* generation,
                                                         const char* locale, const char* platform);
typedef void (*messaging_video_driver_register_fn)(MessagingVideo_Driver* driver);
typedef void (*messaging_video_screencast_register_fn)(MessagingVideo_Screencast* screencast);
typedef void (*messaging_audio_bridge_register_fn)(MessagingAudio_Bridge* bridge);
typedef void (*messaging_call_kit_service_register_fn)(MessagingCallKit_Service* service);
typedef void (*messaging_notification_provider_register_fn)(MessagingNotification_Provider* provider);

/* Handle reference counting: handle_retain_<suffix> / handle_release_<suffix>. */
typedef void (*messaging_handle_ref_fn)(void* object);

/*
 * The 33 handle types: X(TypeName, ExportSuffix). The first eight are the
 * one-handle records.
 */
#define MESSAGING_HANDLE_TYPES(X)                        \
    X(Messaging, MessagingMessaging)                     \
    X(Contact, MessagingContact)                         \
    X(UserContact, MessagingUserContact)                 \
    X(Conversation, MessagingConversation)               \
    X(ConversationList, MessagingConversationList)       \
    X(AttachmentList, MessagingAttachmentList)           \
    X(AttachmentReady, MessagingAttachment)              \
    X(GroupManager, MessagingGroupManager)               \
    X(ApiEndpoint, ApiEndpoint)                          \
    X(UserAliasAvailability, UserAliasAvailability)      \
    X(SettingsStorage, SettingsStorage)                  \
    X(Online, Online)                                    \
    X(UserAliases, UserAliases)                          \
    X(ContactResolver, ContactResolver)                  \
    X(ContactList, ContactList)                          \
    X(Members, Members)                                  \
    X(CreateGroup, CreateGroup)                          \
    X(EditMembers, EditMembers)                          \
    X(LeaveGroup, LeaveGroup)                            \
    X(ChangeName, ChangeName)                            \
    X(ChangeProfilePicture, ChangeProfilePicture)        \
    X(AttachmentProgressHub, AttachmentProgressHub)      \
    X(AttachmentWorker, AttachmentWorker)                \
    X(PhoneState, PhoneState)                            \
    X(AudioDevice, AudioDevice)                          \
    X(VideoDevice, VideoDevice)                          \
    X(RenderWidget, RenderWidget)                        \
    X(EmailFolders, EmailFolders)                        \
    X(EmailFile, EmailFile)                              \
    X(CalendarList, CalendarList)                        \
    X(Player, Player)                                    \
    X(PlayerState, PlayerState)                          \
    X(RecorderState, RecorderState)

/* Reply message actions (first byte of every reply). */
#define MESSAGING_ACTION_OK 0
#define MESSAGING_ACTION_ERROR 1
#define MESSAGING_ACTION_CLOSE 2
#define MESSAGING_ACTION_PANIC 3

#ifdef __cplusplus
}
#endif

#endif /* MESSAGING_ABI_H */

/*
 * The objects that the native media plug-in hands to the core library when it
 * registers its providers (messaging_abi.h), and the objects the two sides
 * exchange through them.
 *
 * Every such object is a heap block whose first word points to a constant
 * table of C functions, each taking the object as its first argument; the
 * rest of the block is private to the side that made it. The order of the
 * entries in a table is part of the contract. Texts are UTF-8 with a NUL at
 * the end. Handing an object over hands over its ownership; the registered
 * provider objects are never freed.
 *
 * A table whose entries are not declared here yet is an incomplete type: the
 * provider it belongs to declares them when it is built, and until then the
 * core library only keeps the object it was given.
 *
 * Plain C, no toolkit: the plug-in, its Windows files and the core library
 * all include it.
 */
#ifndef MESSAGING_PROVIDERS_H
#define MESSAGING_PROVIDERS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Video capture                                                            */
/* ------------------------------------------------------------------------ */

/* Pixel format codes of MessagingVideo_Format. */
#define MESSAGING_VIDEO_FORMAT_BGRA 0u
#define MESSAGING_VIDEO_FORMAT_YUY2 1u

/* One capture format: 12 bytes, no padding. */
typedef struct MessagingVideo_Format {
    uint32_t width;
    uint32_t height;
    uint32_t format; /* MESSAGING_VIDEO_FORMAT_* */
} MessagingVideo_Format;

typedef struct MessagingVideo_Driver MessagingVideo_Driver;
typedef struct MessagingVideo_Screencast MessagingVideo_Screencast;
typedef struct MessagingVideo_Device MessagingVideo_Device;
typedef struct MessagingVideo_Session MessagingVideo_Session;
typedef struct MessagingVideo_Producer MessagingVideo_Producer;

/* The camera provider. */
typedef struct MessagingVideo_DriverTable {
    /* The cameras present now: an array (the driver's, valid until the next
     * call) of new devices owned by the caller; *count gets its length. */
    MessagingVideo_Device** (*devices)(MessagingVideo_Driver* self, uintptr_t* count);
} MessagingVideo_DriverTable;

struct MessagingVideo_Driver {
    const MessagingVideo_DriverTable* table;
};

typedef void (*MessagingVideo_OnDevice)(void* context, MessagingVideo_Device* device);
typedef void (*MessagingVideo_OnCancel)(void* context);

/* The screen capture provider. */
typedef struct MessagingVideo_ScreencastTable {
    /* Lets the user choose a screen or a window without waiting for the
     * choice; exactly one of the callbacks runs, with the context. */
    void (*select)(MessagingVideo_Screencast* self, void* context, MessagingVideo_OnDevice on_device,
                   MessagingVideo_OnCancel on_cancel);
} MessagingVideo_ScreencastTable;

struct MessagingVideo_Screencast {
    const MessagingVideo_ScreencastTable* table;
    /* The main window's handle: the owner of the system's capture picker
     * (null without a window). */
    void* main_window;
};

/* A camera or a chosen screen item; made by a provider, owned by the core
 * library. The order of the entries is part of the interface. */
typedef struct MessagingVideo_DeviceTable {
    /* Destroys the device (null is ignored). */
    void (*free)(MessagingVideo_Device* self);
    /* UTF-8, the device's, valid until the next name call or free. */
    const char* (*name)(MessagingVideo_Device* self);
    /* Starts a capture feeding the producer, which belongs to the device
     * from this call on in every outcome; never null. */
    MessagingVideo_Session* (*start)(MessagingVideo_Device* self, MessagingVideo_Format format,
                                     MessagingVideo_Producer* producer);
    /* The formats now: an array (the device's, valid until the next formats
     * call or free); *count gets its length. */
    const MessagingVideo_Format* (*formats)(MessagingVideo_Device* self, uintptr_t* count);
} MessagingVideo_DeviceTable;

/* A running capture; made by start, owned by the core library. */
typedef struct MessagingVideo_SessionTable {
    /* Stops the capture if it runs, releases everything (null is ignored). */
    void (*free)(MessagingVideo_Session* self);
    /* Stops the capture; later calls do nothing. */
    void (*stop)(MessagingVideo_Session* self);
} MessagingVideo_SessionTable;

/* The core library's frame sink. A frame is height rows of the given row
 * size, top row first, valid only during the call. */
typedef struct MessagingVideo_ProducerTable {
    /* Called exactly once, when the provider lets the producer go. */
    void (*release)(MessagingVideo_Producer* self);
    /* YUY2 frames (bytes Y0 U Y1 V), stride in bytes per row. */
    int32_t (*push_yuy2)(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                         const uint8_t* frame);
    /* Never called by the providers. */
    void* reserved;
    /* BGRA frames, row pitch in bytes per row. */
    int32_t (*push_bgra)(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                         const uint8_t* frame);
} MessagingVideo_ProducerTable;

struct MessagingVideo_Device {
    const MessagingVideo_DeviceTable* table;
};

struct MessagingVideo_Session {
    const MessagingVideo_SessionTable* table;
};

struct MessagingVideo_Producer {
    const MessagingVideo_ProducerTable* table;
};

/* ------------------------------------------------------------------------ */
/* Call audio and the call kit                                              */
/* ------------------------------------------------------------------------ */

/* Call audio: 48000 Hz, one channel, signed 16-bit samples; one frame is
 * one sample. */
#define MESSAGING_AUDIO_SAMPLE_RATE 48000u

/* Modes of the open entries. Communications streams open the endpoint the
 * user chose for calls (else the communications defaults) and reopen when
 * that choice or, while nothing is chosen, the default changes; any other
 * value opens the defaults and never reopens. */
#define MESSAGING_AUDIO_MODE_COMMUNICATIONS 0u

typedef struct MessagingAudio_Bridge MessagingAudio_Bridge;
typedef struct MessagingAudio_Stream MessagingAudio_Stream;
typedef struct MessagingAudio_Sink MessagingAudio_Sink;

/* The audio bridge's table. Both entries take the sink over (it is released
 * in every outcome), start the stream and return at once, before the
 * endpoint is opened: an endpoint that cannot be opened shows in the log
 * only, and the stream keeps trying until it is closed. The result is null
 * only when no stream could be made (the sink is released by then). */
typedef struct MessagingAudio_BridgeTable {
    MessagingAudio_Stream* (*open_capture)(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink);
    MessagingAudio_Stream* (*open_render)(MessagingAudio_Bridge* self, uint32_t mode, MessagingAudio_Sink* sink);
} MessagingAudio_BridgeTable;

/* The audio bridge: microphone and speakers for calls. */
struct MessagingAudio_Bridge {
    const MessagingAudio_BridgeTable* table;
};

/* An open capture or render stream, made by the bridge. */
typedef struct MessagingAudio_StreamTable {
    /* Null is accepted. Stops the stream, releases its sink and frees it:
     * when it returns the sink has been released and is never called again.
     * Called from inside the stream's own process, it returns at once; the
     * stream then ends and releases its sink on its own thread as soon as
     * that process returns. */
    void (*close)(MessagingAudio_Stream* self);
} MessagingAudio_StreamTable;

struct MessagingAudio_Stream {
    const MessagingAudio_StreamTable* table;
};

/* The core library's end of one stream. */
typedef struct MessagingAudio_SinkTable {
    /* Called exactly once, when the stream lets the sink go. */
    void (*release)(MessagingAudio_Sink* self);
    /* On the stream's thread only; rate is always 48000. Capture: `frames`
     * captured samples, readable during the call (never a silent or empty
     * packet). Render: the sink writes `frames` samples to play. */
    void (*process)(MessagingAudio_Sink* self, uint32_t rate, int16_t* samples, uint32_t frames);
} MessagingAudio_SinkTable;

struct MessagingAudio_Sink {
    const MessagingAudio_SinkTable* table;
};

typedef struct MessagingCallKit_ServiceTable MessagingCallKit_ServiceTable;

/* The call kit service: incoming calls and the call's audio devices. */
typedef struct MessagingCallKit_Service {
    const MessagingCallKit_ServiceTable* table;
} MessagingCallKit_Service;

typedef struct MessagingCallKit_Control MessagingCallKit_Control;
typedef struct MessagingCallKit_Connection MessagingCallKit_Connection;
typedef struct MessagingCallKit_AudioDevice MessagingCallKit_AudioDevice;
typedef struct MessagingCallKit_Subscription MessagingCallKit_Subscription;
typedef struct MessagingCallKit_DeviceListListener MessagingCallKit_DeviceListListener;
typedef struct MessagingCallKit_SelectedDeviceListener MessagingCallKit_SelectedDeviceListener;

/* One incoming call as the core library reports it: 64 bytes, passed by
 * value. The plug-in reads only the caller's display name (null for none);
 * the rest is the core library's. */
typedef struct MessagingCallKit_CallInfo {
    uint8_t core_fields[48];
    const char* caller_name;
    uint8_t more_core_fields[8];
} MessagingCallKit_CallInfo;

/* A call's state: 24 bytes by value; a first byte of 0 says the call no
 * longer rings. */
typedef struct MessagingCallKit_CallState {
    uint8_t ringing;
    uint8_t core_fields[23];
} MessagingCallKit_CallState;

/* New caller details: 16 bytes by value; the second word is the caller's
 * display name, or null when it did not change. */
typedef struct MessagingCallKit_CallerInfo {
    uint64_t core_field;
    const char* caller_name;
} MessagingCallKit_CallerInfo;

typedef void (*MessagingCallKit_OnConnection)(void* context, MessagingCallKit_Connection* connection);
typedef void (*MessagingCallKit_OnEnd)(void* context);

struct MessagingCallKit_ServiceTable {
    /* Takes the control over; calls on_connection once with the call's new
     * connection (or null when none could be made) before it returns, on the
     * calling thread. on_end is not called. */
    void (*report_incoming_call)(MessagingCallKit_Service* self, MessagingCallKit_Control* control,
                                 MessagingCallKit_CallInfo info, void* context, MessagingCallKit_OnConnection on_connection,
                                 MessagingCallKit_OnEnd on_end);
};

/* The core library's handle on one call; the plug-in only releases it. */
typedef struct MessagingCallKit_ControlTable {
    void (*release)(MessagingCallKit_Control* self);
} MessagingCallKit_ControlTable;

struct MessagingCallKit_Control {
    const MessagingCallKit_ControlTable* table;
};

/* One reported call, made by the plug-in. The three audio entries are the
 * same for every connection: the devices are the machine's, not the call's. */
typedef struct MessagingCallKit_ConnectionTable {
    /* Null is accepted. Takes the call's balloon away if it is still up and
     * releases the control. */
    void (*free)(MessagingCallKit_Connection* self);
    void (*update_call_state)(MessagingCallKit_Connection* self, MessagingCallKit_CallState state);
    void (*update_caller_info)(MessagingCallKit_Connection* self, MessagingCallKit_CallerInfo info);
    /* Takes the listener over; its on_update runs once before this returns.
     * Null when no subscription could be made. */
    MessagingCallKit_Subscription* (*subscribe_device_list)(MessagingCallKit_Connection* self,
                                                            MessagingCallKit_DeviceListListener* listener);
    /* The device stays the caller's. */
    bool (*select_audio_device)(MessagingCallKit_Connection* self, MessagingCallKit_AudioDevice* device);
    MessagingCallKit_Subscription* (*subscribe_selected_audio_device)(MessagingCallKit_Connection* self,
                                                                      MessagingCallKit_SelectedDeviceListener* listener);
} MessagingCallKit_ConnectionTable;

struct MessagingCallKit_Connection {
    const MessagingCallKit_ConnectionTable* table;
};

/* Device kinds, as the core library numbers its audio device kinds. */
#define MESSAGING_CALL_KIT_KIND_HEADSET 0u
#define MESSAGING_CALL_KIT_KIND_BLUETOOTH 1u
#define MESSAGING_CALL_KIT_KIND_EARPIECE 2u
#define MESSAGING_CALL_KIT_KIND_LOUDSPEAKER 3u
#define MESSAGING_CALL_KIT_KIND_UNSPECIFIED 4u
#define MESSAGING_CALL_KIT_KIND_COMBINED 5u

/* One offered audio device (an input and an output endpoint), made by the
 * plug-in and owned by whoever it was handed to. The texts are the device's
 * and stay valid until the next call of the same entry or its free. */
typedef struct MessagingCallKit_AudioDeviceTable {
    void (*free)(MessagingCallKit_AudioDevice* self);
    /* "<input id>|<output id>" */
    const char* (*id)(MessagingCallKit_AudioDevice* self);
    const char* (*name)(MessagingCallKit_AudioDevice* self);
    /* MESSAGING_CALL_KIT_KIND_* */
    uint32_t (*kind)(MessagingCallKit_AudioDevice* self);
} MessagingCallKit_AudioDeviceTable;

struct MessagingCallKit_AudioDevice {
    const MessagingCallKit_AudioDeviceTable* table;
};

typedef struct MessagingCallKit_SubscriptionTable {
    /* Null is accepted. Ends the subscription; the listener is released once
     * no update to it runs any more. */
    void (*free)(MessagingCallKit_Subscription* self);
} MessagingCallKit_SubscriptionTable;

struct MessagingCallKit_Subscription {
    const MessagingCallKit_SubscriptionTable* table;
};

/* The core library's listeners. An update's devices are new objects owned by
 * the listener's owner; the array is the plug-in's and valid during the call
 * (null with a count of 0 for no devices). */
typedef struct MessagingCallKit_DeviceListListenerTable {
    void (*release)(MessagingCallKit_DeviceListListener* self);
    void (*on_update)(MessagingCallKit_DeviceListListener* self, MessagingCallKit_AudioDevice** devices,
                      uint64_t count);
} MessagingCallKit_DeviceListListenerTable;

struct MessagingCallKit_DeviceListListener {
    const MessagingCallKit_DeviceListListenerTable* table;
};

typedef struct MessagingCallKit_SelectedDeviceListenerTable {
    void (*release)(MessagingCallKit_SelectedDeviceListener* self);
    /* Null when nothing is selected. */
    void (*on_update)(MessagingCallKit_SelectedDeviceListener* self, MessagingCallKit_AudioDevice* device);
} MessagingCallKit_SelectedDeviceListenerTable;

struct MessagingCallKit_SelectedDeviceListener {
    const MessagingCallKit_SelectedDeviceListenerTable* table;
};

/* ------------------------------------------------------------------------ */
/* Notifications                                                            */
/* ------------------------------------------------------------------------ */

typedef struct MessagingNotification_Provider MessagingNotification_Provider;

/* The notification provider's table, in this order. Every entry answers at
 * once (it never waits for the user) and gives false only when nothing was
 * shown where something should have been. Null texts count as empty. */
typedef struct MessagingNotification_ProviderTable {
    /* 0: takes away the balloon of the latest entry 4 or 7 that showed one. */
    bool (*remove_conversation_balloon)(MessagingNotification_Provider* self);
    /* 1: takes away the balloon of the latest entry 6 that showed one. */
    bool (*remove_secondary_balloon)(MessagingNotification_Provider* self);
    /* 2 and 3: nothing. */
    bool (*ignore_text)(MessagingNotification_Provider* self, const char* text);
    bool (*ignore)(MessagingNotification_Provider* self);
    /* 4: a conversation balloon when `show` is non-zero; taken away by 0. */
    bool (*show_conversation_balloon)(MessagingNotification_Provider* self, uintptr_t unused, uint8_t show,
                                      const char* conversation, const char* text);
    /* 5: a conversation balloon for a new message (`conversation` is its
     * uid, `text` a preview); not taken away by 0 or 1. */
    bool (*show_message_balloon)(MessagingNotification_Provider* self, const char* conversation, const char* text);
    /* 6: a conversation balloon when `show` is non-zero; taken away by 1. */
    bool (*show_secondary_balloon)(MessagingNotification_Provider* self, uintptr_t unused, uint8_t show,
                                   uint8_t unused_byte, const char* conversation, const char* text);
    /* 7: a plain balloon whose click only restores the window; taken away
     * by 0. */
    bool (*show_plain_balloon)(MessagingNotification_Provider* self, const char* text);
    /* 8: a balloon for a new mail, recorded with its key for 9. */
    bool (*show_mail_balloon)(MessagingNotification_Provider* self, const char* unused, const char* title,
                              const char* mail, const char* mail_key, const char* text);
    /* 9: takes the mail balloon of `mail_key` away (the mail was read). */
    bool (*remove_mail_balloon)(MessagingNotification_Provider* self, const char* mail_key);
} MessagingNotification_ProviderTable;

/* The notification provider: balloons for new messages and mail. */
struct MessagingNotification_Provider {
    const MessagingNotification_ProviderTable* table;
};

#ifdef __cplusplus
}
#endif

#endif /* MESSAGING_PROVIDERS_H */

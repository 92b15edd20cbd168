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

typedef struct MessagingAudio_BridgeTable MessagingAudio_BridgeTable;

/* The audio bridge: microphone and speakers for calls. */
typedef struct MessagingAudio_Bridge {
    const MessagingAudio_BridgeTable* table;
} MessagingAudio_Bridge;

typedef struct MessagingCallKit_ServiceTable MessagingCallKit_ServiceTable;

/* The call kit service: incoming calls and the call's audio devices. */
typedef struct MessagingCallKit_Service {
    const MessagingCallKit_ServiceTable* table;
} MessagingCallKit_Service;

/* ------------------------------------------------------------------------ */
/* Notifications                                                            */
/* ------------------------------------------------------------------------ */

typedef struct MessagingNotification_Provider MessagingNotification_Provider;

typedef struct MessagingNotification_ProviderTable MessagingNotification_ProviderTable;

/* The notification provider: balloons for new messages and mail. */
struct MessagingNotification_Provider {
    const MessagingNotification_ProviderTable* table;
};

#ifdef __cplusplus
}
#endif

#endif /* MESSAGING_PROVIDERS_H */

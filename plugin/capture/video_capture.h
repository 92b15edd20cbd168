#pragma once

// The plug-in's side of the core library's video objects: the owner of a
// producer (the core library's frame sink), and the adapters that turn a
// screen provider class and its device class into the tables the core
// library calls. Qt-free.

#include "api/include/messaging_providers.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace messaging::video {

// Holds one producer and releases it exactly once: on `release`, or when it
// is destroyed while it still holds one. Moving hands the producer over.
class VideoProducer {
public:
    VideoProducer() = default;
    explicit VideoProducer(MessagingVideo_Producer* producer) : m_producer(producer) {}
    ~VideoProducer() { release(); }
    VideoProducer(VideoProducer&& other) noexcept : m_producer(std::exchange(other.m_producer, nullptr)) {}
    VideoProducer& operator=(VideoProducer&& other) noexcept
    {
        if (this != &other) {
            release();
            m_producer = std::exchange(other.m_producer, nullptr);
        }
        return *this;
    }
    VideoProducer(const VideoProducer&) = delete;
    VideoProducer& operator=(const VideoProducer&) = delete;

    explicit operator bool() const { return m_producer != nullptr; }

    // Lets the producer go now (nothing when none is held).
    void release()
    {
        if (MessagingVideo_Producer* producer = std::exchange(m_producer, nullptr))
            producer->table->release(producer);
    }

    // Hands one frame over; the bytes need to stay valid only for the call.
    void pushYuy2(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame) const
    {
        if (m_producer != nullptr)
            (void)m_producer->table->push_yuy2(m_producer, width, height, stride, frame);
    }
    // The same for a frame of `filled` bytes that the device wrote: one
    // shorter than `height` rows of `stride` bytes would have the producer
    // read past it, so it is dropped (false).
    bool pushWholeYuy2(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* frame, uint64_t filled) const
    {
        if (frame == nullptr || filled < uint64_t(stride) * height)
            return false;
        pushYuy2(width, height, stride, frame);
        return true;
    }
    void pushBgra(uint32_t width, uint32_t height, uint32_t pitch, const uint8_t* frame) const
    {
        if (m_producer != nullptr)
            (void)m_producer->table->push_bgra(m_producer, width, height, pitch, frame);
    }

private:
    MessagingVideo_Producer* m_producer = nullptr;
};

namespace into {

// Turns a screen provider `T` into a `MessagingVideo_Screencast`: `T` has
// `void select(void* context, MessagingVideo_OnDevice, MessagingVideo_OnCancel)`.
// The object is made once at registration and freed only with its
// provider, as the core library keeps it for the life of the process.
template <typename T>
class CScreencast {
public:
    struct Block {
        MessagingVideo_Screencast object;
        T* provider;
    };

    // A new screencast object that owns `provider` for the rest of the
    // process; `mainWindow` owns the picker (may be null).
    static MessagingVideo_Screencast* make(T* provider, void* mainWindow)
    {
        return &(new Block{{&kTable, mainWindow}, provider})->object;
    }

    // Frees an object `make` gave (not its provider); null does nothing.
    static void free(MessagingVideo_Screencast* object)
    {
        delete reinterpret_cast<Block*>(object);
    }

    static T* providerOf(MessagingVideo_Screencast* object)
    {
        return object == nullptr ? nullptr : reinterpret_cast<Block*>(object)->provider;
    }

private:
    static void select(MessagingVideo_Screencast* self, void* context, MessagingVideo_OnDevice onDevice,
                       MessagingVideo_OnCancel onCancel)
    {
        if (T* provider = providerOf(self))
            provider->select(context, onDevice, onCancel);
        else if (onCancel != nullptr)
            onCancel(context);
    }

    static constexpr MessagingVideo_ScreencastTable kTable{&CScreencast::select};
};

// Turns a chosen screen item's device class `T` into a
// `MessagingVideo_Device` named "screencast", and each start of it into a
// `MessagingVideo_Session` over the consumer `C` that `T::start` gives (none
// after a failed start). `T` has `std::unique_ptr<C> start(VideoProducer)`
// and `std::vector<MessagingVideo_Format> formats()` (the item's formats
// now); `C` has `void stop()` (later calls doing nothing).
template <typename T, typename C>
class CScreencastDevice {
public:
    // A new device object that owns `device`.
    static MessagingVideo_Device* make(std::unique_ptr<T> device)
    {
        return &(new Block{{&kTable}, device.release(), {}})->object;
    }

    static T* deviceOf(MessagingVideo_Device* object)
    {
        return object == nullptr ? nullptr : reinterpret_cast<Block*>(object)->device;
    }

private:
    struct Block {
        MessagingVideo_Device object;
        T* device;
        // The last answer of `formats`, valid until its next call or `free`.
        std::vector<MessagingVideo_Format> formats;
    };

    struct SessionBlock {
        MessagingVideo_Session object;
        C* consumer;
    };

    static void free(MessagingVideo_Device* self)
    {
        if (self == nullptr)
            return;
        auto* block = reinterpret_cast<Block*>(self);
        delete block->device;
        delete block;
    }

    static const char* name(MessagingVideo_Device*) { return "screencast"; }

    static MessagingVideo_Session* start(MessagingVideo_Device* self, MessagingVideo_Format,
                                         MessagingVideo_Producer* producer)
    {
        C* consumer = deviceOf(self)->start(VideoProducer(producer)).release();
        return &(new SessionBlock{{&kSessionTable}, consumer})->object;
    }

    static const MessagingVideo_Format* formats(MessagingVideo_Device* self, uintptr_t* count)
    {
        auto* block = reinterpret_cast<Block*>(self);
        block->formats = block->device->formats();
        if (count != nullptr)
            *count = block->formats.size();
        return block->formats.data();
    }

    static void sessionStop(MessagingVideo_Session* self)
    {
        if (self == nullptr)
            return;
        if (C* consumer = reinterpret_cast<SessionBlock*>(self)->consumer)
            consumer->stop();
    }

    static void sessionFree(MessagingVideo_Session* self)
    {
        if (self == nullptr)
            return;
        auto* block = reinterpret_cast<SessionBlock*>(self);
        sessionStop(self);
        delete block->consumer;
        delete block;
    }

    static constexpr MessagingVideo_DeviceTable kTable{&CScreencastDevice::free, &CScreencastDevice::name,
                                                       &CScreencastDevice::start, &CScreencastDevice::formats};
    static constexpr MessagingVideo_SessionTable kSessionTable{&CScreencastDevice::sessionFree,
                                                               &CScreencastDevice::sessionStop};
};

} // namespace into

} // namespace messaging::video

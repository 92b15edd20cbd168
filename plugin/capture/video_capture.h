#pragma once

// The plug-in's side of the core library's video objects: the owner of a
// producer (the core library's frame sink), and the adapter that turns a
// screen provider class into the tables the core library calls. Qt-free.

#include "api/include/messaging_providers.h"

#include <cstdint>
#include <utility>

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

} // namespace into

} // namespace messaging::video

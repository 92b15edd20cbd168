/*
 * Runs one screen share at a time through the registered provider and keeps its newest BGRA frame
 * for state() to report. select() ends the previous share and asks the provider, whose answer
 * arrives in onDevice() or onCancel(); a chosen device is started and pushes frames into
 * pushBgra(). Every stop() and select() raises m_generation, and callbacks and producers carry the
 * value they were made with, so whatever belongs to an older share is recognised and dropped.
 * m_mutex guards all of this state and is released around the calls that select, start or free.
 */
#include "plugin_screencast.h"

#include <cstdio>
#include <utility>

namespace localcore {

namespace {

// What one select's callbacks need: which share they answer.
struct SelectContext {
    // Allocated by select() and deleted by the callback that answers, so one context serves a
    // single answer.
    PluginScreencast* owner;
    uint64_t generation;
};

} // namespace

PluginScreencast& PluginScreencast::instance()
{
    // Never freed: the plug-in's threads may push frames until the process
    // ends.
    static auto* screencast = new PluginScreencast;
    return *screencast;
}

void PluginScreencast::setProvider(MessagingVideo_Screencast* provider)
{
    // The session and device came from the previous provider, so the share ends before the pointer
    // changes.
    stop();
    std::lock_guard lock(m_mutex);
    m_provider = provider;
}

bool PluginScreencast::select()
{
    // Also clears the old share's name, formats and frame, and does so even when no provider is
    // registered.
    stop();
    MessagingVideo_Screencast* provider = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_provider == nullptr)
            return false;
        provider = m_provider;
        // With m_generation at 4, stop() makes it 5 and this makes it 6; a further select() ends
        // at 8, so an answer still carrying 6 no longer matches.
        generation = ++m_generation;
        // Set before the provider is called, because an answer that comes at once is accepted only
        // in this phase.
        m_phase = Phase::Picking;
    }
    // The provider may answer before it returns (an unsupported desktop) or
    // later from its picker: the lock is not held across the call.
    provider->table->select(provider, new SelectContext{this, generation}, &PluginScreencast::onDevice,
                            &PluginScreencast::onCancel);
    return true;
}

void PluginScreencast::onDevice(void* context, MessagingVideo_Device* device)
{
    // Copied first, as the context is deleted before the answer is used.
    const SelectContext answer = *static_cast<SelectContext*>(context);
    delete static_cast<SelectContext*>(context);
    PluginScreencast& self = *answer.owner;
    std::unique_lock lock(self.m_mutex);
    // A device that arrives after stop(), a newer select() or an earlier answer has no share to
    // join, so it is freed here, outside the lock.
    if (answer.generation != self.m_generation || self.m_phase != Phase::Picking || device == nullptr) {
        lock.unlock();
        if (device != nullptr)
            device->table->free(device);
        return;
    }
    self.m_device = device;
    const char* name = device->table->name(device);
    self.m_name = name != nullptr ? name : "";
    uintptr_t count = 0;
    const MessagingVideo_Format* formats = device->table->formats(device, &count);
    self.m_formats.assign(formats, formats + count);
    self.m_phase = Phase::Capturing;
    static constexpr MessagingVideo_ProducerTable kTable{&PluginScreencast::releaseProducer,
                                                         &PluginScreencast::pushYuy2, nullptr,
                                                         &PluginScreencast::pushBgra};
    // Carries the generation so that pushBgra() can refuse frames once this share has ended.
    auto* producer = new Producer{{&kTable}, &self, answer.generation};
    // A provider may push its first frame while starting, and pushBgra() takes the same mutex.
    lock.unlock();
    // A size the provider does not offer: it captures the item's size.
    MessagingVideo_Session* session = device->table->start(device, {1, 1, MESSAGING_VIDEO_FORMAT_YUY2}, &producer->object);
    lock.lock();
    // stop() or a new select() may have run while the lock was released. The new session then
    // belongs to no share, and stop() could not see it, so it is freed below.
    if (answer.generation == self.m_generation && self.m_phase == Phase::Capturing) {
        self.m_session = session;
        return;
    }
    lock.unlock();
    session->table->free(session);
}

void PluginScreencast::onCancel(void* context)
{
    const SelectContext answer = *static_cast<SelectContext*>(context);
    delete static_cast<SelectContext*>(context);
    std::lock_guard lock(answer.owner->m_mutex);
    // A cancel that comes late must not change the phase of a newer share.
    if (answer.generation == answer.owner->m_generation && answer.owner->m_phase == Phase::Picking)
        answer.owner->m_phase = Phase::Cancelled;
}

void PluginScreencast::stop()
{
    MessagingVideo_Session* session = nullptr;
    MessagingVideo_Device* device = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // From here on, pending answers and frames of the old share no longer match.
        ++m_generation;
        // Taking the pointers out under the lock means two calls of stop() cannot free the same
        // object twice.
        session = std::exchange(m_session, nullptr);
        device = std::exchange(m_device, nullptr);
        m_phase = Phase::None;
        m_name.clear();
        m_formats.clear();
        m_frames = 0;
        m_width = m_height = m_pitch = 0;
        m_latest.clear();
    }
    // Outside the lock: stopping waits for a frame being pushed.
    if (session != nullptr)
        session->table->free(session);
    // The device goes after the session that was started from it.
    if (device != nullptr)
        device->table->free(device);
}

JsonValue PluginScreencast::state(int64_t x, int64_t y) const
{
    // Indexed by the value of Phase, so the order must follow the enum.
    static const char* const kPhases[] = {"none", "picking", "cancelled", "capturing"};
    std::lock_guard lock(m_mutex);
    JsonValue answer = JsonValue::object();
    answer.set("phase", std::string(kPhases[int(m_phase)]));
    answer.set("name", m_name);
    JsonValue formats = JsonValue::array();
    for (const MessagingVideo_Format& format : m_formats) {
        JsonValue item = JsonValue::object();
        item.set("width", int64_t(format.width));
        item.set("height", int64_t(format.height));
        item.set("format", int64_t(format.format));
        formats.push(std::move(item));
    }
    answer.set("formats", std::move(formats));
    answer.set("frames", m_frames);
    answer.set("width", int64_t(m_width));
    answer.set("height", int64_t(m_height));
    answer.set("pitch", int64_t(m_pitch));
    // One negative coordinate is enough to select the centre for both.
    if (x < 0 || y < 0) {
        x = m_width / 2;
        y = m_height / 2;
    }
    // Before the first frame, or for a point outside it, the answer has no "pixel" entry.
    if (!m_latest.empty() && x < int64_t(m_width) && y < int64_t(m_height)) {
        // Rows are m_pitch bytes apart, which may exceed width * 4. At 640 x 480 with a pitch of
        // 2560, the centre (320, 240) lies at 240 * 2560 + 320 * 4 = 615,680.
        const uint8_t* pixel = m_latest.data() + size_t(y) * m_pitch + size_t(x) * 4;
        // One "#", eight hex digits and the closing zero.
        char text[10];
        // Bytes lie as B, G, R, A and are printed in reverse: 10 20 30 ff becomes "#ff302010".
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", pixel[3], pixel[2], pixel[1], pixel[0]);
        answer.set("pixel", std::string(text));
    }
    return answer;
}

void PluginScreencast::releaseProducer(MessagingVideo_Producer* self)
{
    delete reinterpret_cast<Producer*>(self);
}

// YUY2 frames are neither counted nor kept.
int32_t PluginScreencast::pushYuy2(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*)
{
    return 0;
}

int32_t PluginScreencast::pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                                   const uint8_t* frame)
{
    if (frame == nullptr || width == 0 || height == 0 || pitch < width * 4)
        return 0;
    const Producer& producer = *reinterpret_cast<Producer*>(self);
    PluginScreencast& owner = *producer.owner;
    std::lock_guard lock(owner.m_mutex);
    if (producer.generation != owner.m_generation)
        return 0;
    // Copies pitch * height bytes, so the provider must supply full rows, the last one included.
    owner.m_latest.assign(frame, frame + size_t(pitch) * height);
    owner.m_width = width;
    owner.m_height = height;
    owner.m_pitch = pitch;
    ++owner.m_frames;
    return 0;
}

} // namespace localcore

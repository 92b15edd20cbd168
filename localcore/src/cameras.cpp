/*
 * Keeps one process-wide list of video sources and pushes it to the streams that follow it. The
 * list is filled from the environment on first use, unless a replacement came first. Following a
 * stream registers it and schedules the current list on it; replacing the list stores it, then
 * schedules it on the registered sinks still open. The registry's mutex guards the shared state,
 * while the items are built later, in the scheduled work.
 */
#include "cameras.h"

#include "core.h"
#include "core_objects.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace localcore {

namespace {

std::vector<VideoSource> fromEnvironment()
{
    std::vector<VideoSource> cameras;
    const char* names = std::getenv("LOCALCORE_CAMERAS");
    if (names == nullptr)
        return cameras;
    std::string_view rest(names);
    int64_t id = 1;
    while (!rest.empty()) {
        // Empty names are skipped without using up an id: "Front,,Back" gives Front id 1 and Back
        // id 2.
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!name.empty())
            cameras.push_back({id++, std::string(name)});
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return cameras;
}

struct CameraRegistry {
    std::mutex mutex;
    bool loaded = false;
    std::vector<VideoSource> cameras;
    std::vector<std::weak_ptr<StreamSink>> sinks;
    Core* core = nullptr;

    std::vector<VideoSource>& current()
    {
        if (!loaded) {
            cameras = fromEnvironment();
            loaded = true;
        }
        return cameras;
    }
};

CameraRegistry& cameraRegistry()
{
    // Allocated and not deleted, so the registry stays usable while other statics are being
    // destroyed at exit.
    static auto* instance = new CameraRegistry;
    return *instance;
}

// One item: the list of cameras, each a new VideoDevice handle.
void post(Core& core, StreamSink& sink, const std::vector<VideoSource>& cameras)
{
    std::vector<CoreObject*> made;
    ByteWriter item = StreamSink::item();
    item.writeListCount(cameras.size());
    for (const VideoSource& camera : cameras) {
        auto* object = core.handles().adopt(new VideoDeviceObject(std::make_shared<VideoSource>(camera)));
        made.push_back(object);
        item.writeHandle(object, static_cast<int32_t>(sizeof(VideoDeviceObject)));
    }
    // The handles were adopted for the receiver of the item. If the item is not posted, nobody
    // there will release them, so they are released here.
    if (!sink.postItem(item)) {
        for (CoreObject* object : made)
            core.handles().release(object);
    }
}

void postToAll(std::vector<VideoSource> cameras)
{
    CameraRegistry& r = cameraRegistry();
    std::vector<StreamSink::Ptr> sinks;
    Core* core = nullptr;
    {
        std::lock_guard lock(r.mutex);
        std::erase_if(r.sinks, [](const std::weak_ptr<StreamSink>& weak) {
            const StreamSink::Ptr sink = weak.lock();
            return !sink || sink->isFinished();
        });
        for (const auto& weak : r.sinks) {
            if (StreamSink::Ptr sink = weak.lock())
                sinks.push_back(sink);
        }
        core = r.core;
    }
    // The core is set by the first follow, so until then there is no sink to serve either.
    if (core == nullptr)
        return;
    for (const StreamSink::Ptr& sink : sinks)
        sink->schedule([core, cameras](StreamSink& out) { post(*core, out, cameras); });
}

} // namespace

std::vector<VideoSource> Cameras::list()
{
    CameraRegistry& r = cameraRegistry();
    std::lock_guard lock(r.mutex);
    return r.current();
}

void Cameras::replace(std::vector<VideoSource> cameras)
{
    {
        CameraRegistry& r = cameraRegistry();
        std::lock_guard lock(r.mutex);
        // Marks the list as filled, otherwise the next current() would overwrite the replacement
        // with the environment's names.
        r.loaded = true;
        r.cameras = cameras;
    }
    postToAll(std::move(cameras));
}

void Cameras::restore()
{
    replace(fromEnvironment());
}

void Cameras::follow(Core& core, const StreamSink::Ptr& sink)
{
    CameraRegistry& r = cameraRegistry();
    std::vector<VideoSource> cameras;
    {
        std::lock_guard lock(r.mutex);
        r.core = &core;
        // Registering and copying under one lock leaves no gap: a replacement is either in the
        // copy or finds this sink registered.
        r.sinks.push_back(sink);
        cameras = r.current();
    }
    sink->schedule([&core, cameras](StreamSink& out) { post(core, out, cameras); });
}

} // namespace localcore

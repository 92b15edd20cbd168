/*
 * Answers calls about audio and video devices and call surfaces. The plain getters read the state
 * behind a handle and write one value to the call's result. The two live functions instead
 * register a callback with the session's follow, on the account's call topic, and compare the
 * current state with what they last posted. That memory sits in shared pointers captured by the
 * callback, so each stream has its own.
 */
#include "device_functions.h"

#include "call.h"
#include "call_objects.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

void DeviceFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::AudioDevice_id, &DeviceFunctions::audioId},
        {fn::AudioDevice_kind, &DeviceFunctions::audioKind},
        {fn::AudioDevice_name, &DeviceFunctions::audioName},
        {fn::RenderWidget_size, &DeviceFunctions::surfaceSize},
        {fn::RenderWidget_textureId, &DeviceFunctions::textureId},
        {fn::VideoDevice_id, &DeviceFunctions::videoId},
        {fn::VideoDevice_name, &DeviceFunctions::videoName},
        {fn::Messaging_videoCallView, &DeviceFunctions::videoCallView},
    });
}

void DeviceFunctions::audioId(Call& call)
{
    call.result().writeI64(AudioDeviceObject::readState(call)->id);
}

void DeviceFunctions::audioKind(Call& call)
{
    call.result().writeEnum(AudioDeviceObject::readState(call)->kind);
}

void DeviceFunctions::audioName(Call& call)
{
    call.result().writeText(AudioDeviceObject::readState(call)->name);
}

void DeviceFunctions::videoId(Call& call)
{
    call.result().writeI64(VideoDeviceObject::readState(call)->id);
}

void DeviceFunctions::videoName(Call& call)
{
    call.result().writeText(VideoDeviceObject::readState(call)->name);
}

void DeviceFunctions::textureId(Call& call)
{
    call.result().writeI64(RenderWidgetObject::readState(call)->textureId());
}

void DeviceFunctions::surfaceSize(Call& call)
{
    std::shared_ptr<RenderSurface> surface = RenderWidgetObject::readState(call);
    const std::shared_ptr<Session>& session = surface->session();
    // Sizes are posted when they change; the stream holds the surface, so
    // frames keep coming while it is open.
    auto last = std::make_shared<std::pair<int32_t, int32_t>>(-1, -1);
    session->follow(call.sink(), {}, {CallSwitchboard::topic(session->account())}, [surface, last](StreamSink& out) {
        const std::pair<int32_t, int32_t> size = surface->size();
        // The remembered size starts at (-1, -1), so a first size of (0, 0) is posted too. After
        // that, 640 by 480 seen twice in a row gives one item.
        if (size == *last)
            return;
        *last = size;
        ByteWriter item = StreamSink::item();
        item.writeI32(size.first);
        item.writeI32(size.second);
        out.postItem(item);
    });
}

void DeviceFunctions::videoCallView(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    const bool ownView = call.args().readBool();
    std::shared_ptr<CallSwitchboard> board = CallSwitchboard::of(session->sharedService());
    // The callback captures the core and not the call, which is a local of the dispatcher's
    // runStream and is gone once the dispatch has been answered.
    Core& core = call.core();
    // A new surface at once and whenever another call comes; the same call
    // keeps its surface.
    auto lastCall = std::make_shared<std::optional<std::string>>();
    // An empty lastCall alone cannot tell "nothing posted yet" from "posted while there was no
    // call", hence the separate flag.
    auto emitted = std::make_shared<bool>(false);
    session->follow(call.sink(), {}, {CallSwitchboard::topic(session->account())},
                    [&core, session, board, ownView, lastCall, emitted](StreamSink& out) {
                        const std::optional<CallView> view = board->view(session->account());
                        const std::optional<std::string> id = view ? std::optional(view->callId) : std::nullopt;
                        // With no call at first, a surface is posted at once. Call "a" then brings
                        // a second one, further changes within "a" bring none, and its end brings
                        // none either. lastCall still holds "a" at that point, so only a different
                        // id such as "b" leads to the next surface.
                        if (*emitted && (!id || id == *lastCall))
                            return;
                        *emitted = true;
                        *lastCall = id;
                        auto surface = std::make_shared<RenderSurface>(session, board, ownView);
                        // Started before the pointer is moved into postNew, after which this
                        // callback no longer has it.
                        surface->start();
                        RenderWidgetObject::postNew(core, out, std::move(surface));
                    });
}

} // namespace localcore

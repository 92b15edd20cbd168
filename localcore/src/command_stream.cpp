/*
 * Schedules a command's work on its call's sink and turns the outcome into stream events; the
 * close is posted only if the empty item was accepted.
 */
#include "command_stream.h"

#include "call.h"

namespace localcore {

void CommandStream::run(Call& call, std::function<void()> work)
{
    call.sink()->schedule([work = std::move(work)](StreamSink& sink) {
        try {
            work();
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        if (sink.postItem(StreamSink::item()))
            sink.postClose();
    });
}

} // namespace localcore

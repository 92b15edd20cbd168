/*
 * Builds the value in a local writer and posts it only after answer() has returned, so a failure
 * part-way sends an error and no half-written item.
 */
#include "one_item_stream.h"

#include "call.h"

namespace localcore {

void OneItemStream::run(Call& call, std::function<void(ByteWriter&)> answer)
{
    call.sink()->schedule([answer = std::move(answer)](StreamSink& sink) {
        ByteWriter item = StreamSink::item();
        try {
            answer(item);
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        if (sink.postItem(item))
            sink.postClose();
    });
}

} // namespace localcore

#include "online_functions.h"

#include "call.h"
#include "core_objects.h"
#include "function_table.h"
#include "sqlite_error.h"

namespace localcore {

namespace {
// Wire indices of the connection states this core reports.
constexpr int32_t kOnline = 2;
constexpr int32_t kAuthFailure = 3;
} // namespace

void OnlineFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Online_getStream, &OnlineFunctions::getStream},
    });
}

void OnlineFunctions::getStream(Call& call)
{
    std::shared_ptr<Session> session = OnlineObject::readState(call);
    auto last = std::make_shared<int32_t>(-1);
    session->follow(call.sink(), {}, {"session:" + session->account().toString()}, [session, last](StreamSink& sink) {
        if (session->isClosed())
            return;
        int32_t state = kAuthFailure;
        try {
            state = session->holdsCurrentSession() ? kOnline : kAuthFailure;
        } catch (const SqliteError&) {
            return; // the service cannot be asked now; the state stays as it was
        }
        // Only changes are items: the session topic also fires for sign-ins
        // that leave this profile's state as it is.
        if (state == *last)
            return;
        *last = state;
        ByteWriter item = StreamSink::item();
        item.writeEnum(state);
        sink.postItem(item);
    });
}

} // namespace localcore

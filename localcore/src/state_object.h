#pragma once

#include "call.h"
#include "core.h"
#include "core_object.h"

#include <memory>

namespace localcore {

// A handle object that stands for shared state of the core (a service, a
// session, a checker). The state is shared, so streams opened through the
// handle keep working after the application released it.
template <HandleType Type, typename State>
class StateObject : public CoreObject {
public:
    static constexpr HandleType kType = Type;

    explicit StateObject(std::shared_ptr<State> state) : CoreObject(Type), m_state(std::move(state)) {}

    const std::shared_ptr<State>& state() const { return m_state; }
    State& operator*() const { return *m_state; }
    State* operator->() const { return m_state.get(); }

    // Reads a handle argument of this type and gives its state; the call's
    // reference to the handle is dropped at once.
    static std::shared_ptr<State> readState(Call& call) { return call.readHandle<StateObject>(Type)->state(); }

    // Makes a handle for the state and writes it as the call's result (the
    // application owns the one reference).
    static void writeNew(Call& call, std::shared_ptr<State> state)
    {
        auto* object = call.core().handles().adopt(new StateObject(std::move(state)));
        call.result().writeHandle(object, static_cast<int32_t>(sizeof(StateObject)));
    }
    // The same, inside a present option.
    static void writeOptional(Call& call, std::shared_ptr<State> state)
    {
        call.result().writeOptionPresent(state != nullptr);
        if (state)
            writeNew(call, std::move(state));
    }

    // Posts a new handle for the state as a stream item; the handle is
    // dropped again when the application no longer takes items.
    static bool postNew(Core& core, StreamSink& sink, std::shared_ptr<State> state)
    {
        auto* object = core.handles().adopt(new StateObject(std::move(state)));
        ByteWriter item = StreamSink::item();
        item.writeHandle(object, static_cast<int32_t>(sizeof(StateObject)));
        if (sink.postItem(item))
            return true;
        core.handles().release(static_cast<CoreObject*>(object));
        return false;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace localcore

#pragma once

#include <functional>

namespace localcore {

class Call;

// A command whose stream yields one empty item when it is done: the work
// runs on the stream's queue, then the item and the end are posted; a
// failure ends the stream with a core error carrying its text.
class CommandStream {
public:
    static void run(Call& call, std::function<void()> work);
};

} // namespace localcore

#pragma once

#include "byte_writer.h"

#include <functional>

namespace localcore {

class Call;

// A stream call that answers one value: the work runs on the stream's
// queue and writes the value, which is posted as the one item before the
// end; a failure ends the stream with a core error carrying its text.
class OneItemStream {
public:
    static void run(Call& call, std::function<void(ByteWriter&)> answer);
};

} // namespace localcore

#pragma once

#include <QString>

namespace mervanta {

// Call trace of the current thread as text, one frame a line.
class CallTrace {
public:
    static QString current(int skipFrames = 1);
};

} // namespace mervanta

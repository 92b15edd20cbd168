/*
 * Captures up to 48 stack frames and numbers them from #0 after dropping the skipped innermost
 * ones.
 */
#include "api/transport/call_trace.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

namespace mervanta {

QString CallTrace::current(int skipFrames)
{
    void* frames[48];
    const int count = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = skipFrames; i < count; ++i) {
        // backtrace_symbols returns null when it cannot allocate; raw addresses are printed then.
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(
            symbols ? QString::fromLocal8Bit(symbols[i]) : QStringLiteral("0x%1").arg(quintptr(frames[i]), 0, 16));
    }
    // The strings share one block with the array, so this single free releases them all.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace mervanta

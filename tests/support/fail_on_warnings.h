#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace mervanta::test {

// A message handler for view tests (qInstallMessageHandler): a warning is a
// fault of the views, so the run ends failed at the first one.
inline void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "FAIL!  : a warning was printed; the views must print none\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
}

} // namespace mervanta::test

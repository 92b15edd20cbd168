#pragma once

#include "tests/support/core_event_log.h"

#include <QStringList>

namespace mervanta::test {

// The shell's events of one category written since the last
// CoreEventLog::mark(), each as "event|screen|details".
inline QStringList uiEvents(const QString& category)
{
    const QString target = QStringLiteral(" UI.%1: ").arg(category);
    QStringList out;
    for (const QString& entry : CoreEventLog::events()) {
        const qsizetype at = entry.indexOf(target);
        if (at >= 0)
            out << entry.mid(at + target.size());
    }
    return out;
}

} // namespace mervanta::test

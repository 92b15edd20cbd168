#pragma once

#include "tests/support/host/host_process.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <functional>

// A place in a run's event lines: later waits look only past it, so an
// event logged before an action does not pass for its effect.
struct EventMark {
    HostProcess* app;
    qsizetype from;
    explicit EventMark(HostProcess& process) : app(&process), from(process.events().size()) {}

    // The first line after the mark that `matches`, waiting up to `ms`
    // (stretched by scaledWait); polled every 25 ms, so the time it is seen
    // is close to the time it was written.
    QString waitForLine(const std::function<bool(const QString&)>& matches, int ms = 20000) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            const QStringList lines = app->events();
            for (qsizetype i = from; i < lines.size(); ++i) {
                if (matches(lines[i]))
                    return lines[i];
            }
            app->process().waitForReadyRead(25);
            app->output();
        } while (waited.elapsed() < scaledWait(ms));
        return {};
    }

    // The first line after the mark that contains every text.
    QString waitFor(const QStringList& texts, int ms = 20000) const
    {
        return waitForLine(
            [&](const QString& line) {
                return std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return line.contains(t); });
            },
            ms);
    }

    // Does `act` until a line after the mark contains every text: up to
    // `attempts` times, waiting `ms` after each. Only for actions a loaded
    // machine can lose (a click that lands while the window is still
    // settling) and where a second one is harmless once the first took
    // effect. An act that could not be made (xdotool failed) counts as an
    // attempt.
    bool repeatUntil(const std::function<bool()>& act, const QStringList& texts, int attempts, int ms) const
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (act() && !waitFor(texts, ms).isEmpty())
                return true;
        }
        return !waitFor(texts, 0).isEmpty();
    }

    // The lines after the mark, for a failure's message.
    QString since() const { return app->events().mid(from).join(QLatin1Char('\n')); }
};

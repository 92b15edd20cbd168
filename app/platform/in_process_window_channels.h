#pragma once

// The window channels between the engines of this process. Each name has
// two ends, the main window's and the pop-out window's; a request goes to
// the other end's handler as an event of the event loop, after every
// request sent before it from the same end, so each direction keeps its
// order. Only what a channel codec carries may travel: null, boolean,
// integer, floating-point number, string, list and map with string keys; any
// other value is refused before it is sent, so no object of one engine ends
// up in another. Nothing outside the process can reach a channel: no socket,
// pipe or file is opened for it. A channel lives while one of its ends does;
// an end that goes (its engine ended) takes its handler with it, and the
// other end's requests then fail.

#include "app/platform/multi_window_facility.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

namespace mervanta {

class InProcessWindowChannels {
public:
    InProcessWindowChannels() = default;
    InProcessWindowChannels(const InProcessWindowChannels&) = delete;
    InProcessWindowChannels& operator=(const InProcessWindowChannels&) = delete;

    // The main window's end of `name`.
    std::shared_ptr<WindowChannel> mainEnd(const QString& name);
    // A pop-out window's end of `name`.
    std::shared_ptr<WindowChannel> windowEnd(const QString& name);

    // Whether `value` is one of the values a channel carries (nested lists
    // and maps included).
    static bool carriable(const QVariant& value);

    struct Link;

private:
    std::shared_ptr<WindowChannel> end(const QString& name, int side);

    QHash<QString, std::weak_ptr<Link>> m_links;
};

} // namespace mervanta

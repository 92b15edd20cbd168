#include "app/widgets/after_next_frame.h"

#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace mervanta {

void runAfterNextFrame(QQuickWindow* window, std::function<void()> step)
{
    if (!window) {
        QTimer::singleShot(0, std::move(step));
        return;
    }
    // Whichever comes first, the frame or the second, runs the step; the
    // other finds it done.
    auto done = std::make_shared<bool>(false);
    auto run = [done, step = std::move(step)] {
        if (*done)
            return;
        *done = true;
        step();
    };
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [connection, run] {
            QObject::disconnect(*connection);
            run();
        },
        Qt::QueuedConnection);
    window->update();
    QTimer::singleShot(1000, window, run);
}

} // namespace mervanta

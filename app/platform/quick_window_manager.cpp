/*
 * Carries out window requests on a QQuickWindow that it does not own. The window is held in a
 * QPointer, so once it is destroyed the requests do nothing and the queries answer false. The
 * manager also filters the window's events: while closing is prevented, a close is swallowed and
 * announced as closeRequested() instead. The coroutine methods finish without suspending.
 */
#include "app/platform/quick_window_manager.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace mervanta {

QuickWindowManager::QuickWindowManager(QQuickWindow* window, std::function<bool()> trayAvailable, QObject* parent)
    : WindowManager(parent)
    , m_window(window)
    , m_trayAvailable(std::move(trayAvailable))
{
    // Without this filter eventFilter() would not see the window's close events.
    if (m_window)
        m_window->installEventFilter(this);
}

QCoro::Task<void> QuickWindowManager::ensureInitialized()
{
    co_return;
}

void QuickWindowManager::waitUntilReadyToShow(const Options& options, std::function<void()> ready)
{
    // The window exists from the start; the step runs from the event loop
    // like any later one, so start-up goes on first.
    QTimer::singleShot(0, this, [this, options, ready = std::move(ready)] {
        // The window may have gone before the timer fired; `ready` is then not called. Destroying
        // the manager cancels the step as well, since it is the timer's context object.
        if (!m_window)
            return;
        m_window->setWindowStates(Qt::WindowNoState);
        if (options.size.isValid())
            m_window->resize(options.size);
        if (options.center) {
            // Taken after the resize above, so the centring uses the new size.
            const QRect geometry = centredGeometry(m_window->size());
            if (geometry.isValid())
                m_window->setPosition(geometry.topLeft());
        }
        ready();
    });
}

QRect QuickWindowManager::centredGeometry(QSize size)
{
    // No screen is found when the pointer lies outside all of them.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // For an available area of 1920x1040 at (0, 0) the centre is (959, 519), so an 800x600 window
    // goes to (559, 219).
    return {screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2), size};
}

void QuickWindowManager::show()
{
    if (m_window)
        m_window->show();
}

void QuickWindowManager::hide()
{
    if (m_window)
        m_window->hide();
}

void QuickWindowManager::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void QuickWindowManager::restore()
{
    if (m_window)
        m_window->showNormal();
}

void QuickWindowManager::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

bool QuickWindowManager::isMinimized() const
{
    // A bit test, because a window can be minimized and maximized at the same time.
    return m_window && (m_window->windowStates() & Qt::WindowMinimized);
}

bool QuickWindowManager::isVisible() const
{
    return m_window && m_window->isVisible();
}

QCoro::Task<void> QuickWindowManager::setTitle(QString title)
{
    if (m_window)
        m_window->setTitle(title);
    co_return;
}

QCoro::Task<void> QuickWindowManager::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
    co_return;
}

bool QuickWindowManager::trayAvailable() const
{
    // An empty function counts as no tray; calling it would throw.
    return m_trayAvailable && m_trayAvailable();
}

void QuickWindowManager::bringToFront()
{
    if (!m_window)
        return;
    // showNormal() also drops a maximized state, so a window already on screen takes the other
    // branch and keeps it.
    if (isMinimized() || !m_window->isVisible())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool QuickWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type first: the window's own destruction still sends it
    // events, and comparing with m_window casts to QQuickWindow, which the
    // object no longer is by then.
    if (event->type() == QEvent::Close && m_preventClose && watched == m_window) {
        event->ignore();
        emit closeRequested();
        // Returning true stops the event before the window handles it, so the window stays open.
        return true;
    }
    return WindowManager::eventFilter(watched, event);
}

} // namespace mervanta

#include "moc_quick_window_manager.cpp"

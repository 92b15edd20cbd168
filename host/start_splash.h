#pragma once

#include <QBackingStore>
#include <QWindow>

class QEventLoop;
class QPaintDevice;
class QQuickWindow;

// The start picture, drawn without the graphics stack in a window of its own
// as soon as the program runs. The main window's scene graph needs the
// OpenGL driver, whose loading and first frame take most of a start; this
// window shows what the splash page shows until the main window's first
// frame is on screen, and then closes.
class StartSplash : public QWindow {
public:
    // At `geometry`, where the main window will show.
    explicit StartSplash(const QRect& geometry);

    // Shows the window and returns once it is drawn (true), or after half a
    // second when the display does not expose it (false).
    bool showDrawn();

    // Closes and deletes this window after the first frame that `window`
    // shows while it is visible.
    void closeAfterFirstFrameOf(QQuickWindow* window);

    // The splash page as it first shows: the start picture at its own size
    // (scaled down only to fit) and the logo at 100 x 100, centred on black,
    // over the whole of `device`.
    static void draw(QPaintDevice* device);

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    QBackingStore m_store;
    QEventLoop* m_waiting = nullptr;
    bool m_drawn = false;
};

#pragma once

#include "app/platform/window_manager.h"

#include <QPointer>
#include <QQuickWindow>

#include <functional>

namespace mervanta {

// Window management over the main window's QQuickWindow.
class QuickWindowManager : public WindowManager {
    Q_OBJECT

public:
    // `trayAvailable` answers whether the desktop shows tray icons.
    QuickWindowManager(QQuickWindow* window, std::function<bool()> trayAvailable, QObject* parent = nullptr);

    QCoro::Task<void> ensureInitialized() override;
    void waitUntilReadyToShow(const Options& options, std::function<void()> ready) override;
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    void minimize() override;
    bool isMinimized() const override;
    bool isVisible() const override;
    QCoro::Task<void> setTitle(QString title) override;
    QCoro::Task<void> setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    bool trayAvailable() const override;

    // Restores and raises the window over other programs' windows (a second
    // start of the program asks for it).
    void bringToFront();

    // A window of `size` centred in the available area of the screen under
    // the pointer (the primary screen when none is); invalid without a
    // screen. Where a centred window shows.
    static QRect centredGeometry(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickWindow> m_window;
    std::function<bool()> m_trayAvailable;
    bool m_preventClose = false;
};

} // namespace mervanta

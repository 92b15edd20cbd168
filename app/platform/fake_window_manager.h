#pragma once

#include "app/platform/window_manager.h"

#include <QStringList>

namespace mervanta {

// Window management without a window, for tests: records every call in
// `calls` and keeps the visible and minimised states it was asked for.
class FakeWindowManager : public WindowManager {
    Q_OBJECT

public:
    using WindowManager::WindowManager;

    QCoro::Task<void> ensureInitialized() override;
    void waitUntilReadyToShow(const Options& options, std::function<void()> ready) override;
    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    void minimize() override;
    bool isMinimized() const override { return m_minimized; }
    bool isVisible() const override { return m_visible; }
    QCoro::Task<void> setTitle(QString title) override;
    QCoro::Task<void> setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    bool trayAvailable() const override { return m_tray; }

    // Runs the step handed to waitUntilReadyToShow, as the window becoming
    // ready would.
    void becomeReady();
    void setTrayAvailable(bool on) { m_tray = on; }
    // The user presses the close button.
    void requestClose();

    QStringList calls;
    Options lastOptions;
    QString title;

private:
    std::function<void()> m_ready;
    bool m_visible = false;
    bool m_minimized = false;
    bool m_preventClose = false;
    bool m_tray = true;
};

} // namespace mervanta

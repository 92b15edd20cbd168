#pragma once

#include "app/platform/in_process_window_channels.h"
#include "app/platform/multi_window_facility.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <memory>

namespace mervanta {
class EngineContext;
}

// The program's extra top-level windows, inside its own process: each
// window is a QML engine of its own, with its own engine context and the
// pop-out engine's reduced set of plug-ins (RegisterComposeWindowPlugins),
// in a top-level window made hidden when asked. The engine then runs the
// program's entry with "multi_window", the window's identifier and the
// start argument. Windows are listed in the order they were made until
// they close (from their title bar or by their application's "close"),
// which ends their engine; every change of that list is announced. The
// channels between the engines are in-process (InProcessWindowChannels).
class InProcessMultiWindow final : public mervanta::MultiWindowFacility {
    Q_OBJECT

public:
    // What a new engine runs: the program's entry with these arguments;
    // what it returns lives as long as the engine.
    using EngineStart = std::function<std::shared_ptr<void>(mervanta::EngineContext&, QStringList arguments)>;

    // `mainWindow` is where pop-outs centre themselves (may be null).
    InProcessMultiWindow(QPointer<QWindow> mainWindow, EngineStart start);
    ~InProcessMultiWindow() override;

    QCoro::Task<QString> createWindow(QString argument, bool hidden) override;
    QCoro::Task<QStringList> windowIds() override;
    std::shared_ptr<mervanta::WindowChannel> channel(const QString& name) override;
    std::shared_ptr<mervanta::WindowChannel> windowChannel(const QString& name) override;

    // The top-level window of the open window `id`, or null.
    QWindow* window(const QString& id) const;
    // The engine context of the open window `id`, or null.
    mervanta::EngineContext* context(const QString& id) const;

    struct Popout;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void end(const QString& id);

    QPointer<QWindow> m_mainWindow;
    EngineStart m_start;
    mervanta::InProcessWindowChannels m_channels;
    QList<std::shared_ptr<Popout>> m_open;
    int m_made = 0;
};

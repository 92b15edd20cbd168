#pragma once

// Extra top-level windows of the program, each running an engine of its
// own: a window is created (hidden at launch when asked) with a JSON start
// argument that its engine receives after "multi_window" and the window's
// identifier; the open windows can be listed, and a change of that list is
// announced. Engines talk over named, bidirectional channels: each side of
// a channel installs one handler for the other side's requests. Until the
// program installs a real facility, creating a window fails with a
// PlatformError; tests install a fake.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

// One end of a named channel between two engines.
class WindowChannel {
public:
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant argument)>;

    virtual ~WindowChannel() = default;
    virtual QString name() const = 0;
    // Installs the handler of this end's incoming requests; an empty one
    // removes it (requests then fail on the other side).
    virtual void setHandler(Handler handler) = 0;
    // Sends a request to the other end; fails when nobody handles it there.
    virtual QCoro::Task<QVariant> invoke(QString method, QVariant argument = {}) = 0;
};

class MultiWindowFacility : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Creates a window whose engine starts with `argument`; hidden at
    // launch when `hidden` is set. Answers the window's identifier; fails
    // when no window could be made.
    virtual QCoro::Task<QString> createWindow(QString argument, bool hidden) = 0;
    // The identifiers of the open windows (the main window not among them).
    virtual QCoro::Task<QStringList> windowIds() = 0;
    // The main window's end of the channel `name`.
    virtual std::shared_ptr<WindowChannel> channel(const QString& name) = 0;
    // A pop-out window's end of the channel `name`: the other end of what
    // channel() gives.
    virtual std::shared_ptr<WindowChannel> windowChannel(const QString& name) = 0;

    // The installed facility; until one is installed, one that makes no
    // window.
    static MultiWindowFacility& instance();
    // Installs `facility` (not owned); nullptr goes back to the default.
    static void install(MultiWindowFacility* facility);

signals:
    // A window was created or went away.
    void windowsChanged();
};

} // namespace mervanta

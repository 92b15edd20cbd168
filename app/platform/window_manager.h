#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

// Window management of the main window: initialisation, the wait until the
// window is ready to show, show, hide, focus, restore, minimise, title and
// the prevent-close flag with its close request.
class WindowManager : public QObject {
    Q_OBJECT

public:
    struct Options {
        QSize size;
        bool center = false;
        bool skipTaskbar = false;
    };

    using QObject::QObject;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Runs `ready` once the window can be shown, after undoing full-screen,
    // maximised and minimised states and applying the options.
    virtual void waitUntilReadyToShow(const Options& options, std::function<void()> ready) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    virtual QCoro::Task<void> setTitle(QString title) = 0;
    // While set, closing the window does not end the program: the close
    // request goes to the listeners instead.
    virtual QCoro::Task<void> setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Whether the desktop shows tray icons, so a hidden window can be found
    // again.
    virtual bool trayAvailable() const = 0;

signals:
    // The user asked to close the window while closing is prevented.
    void closeRequested();
};

} // namespace mervanta

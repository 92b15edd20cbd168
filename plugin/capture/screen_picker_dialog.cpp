/*
 * Shows a QML window in which the user picks a screen or window, and ties that window to the state
 * of the pick. The callable from screenPickerDialog only posts work to the application's thread,
 * where showScreenPickerDialog builds the window. The window's signals end the pick in the state,
 * the state's answer closes the window, and hiding the window deletes it together with the state,
 * its child.
 */
#include "plugin/capture/screen_picker_dialog.h"

#include "plugin/capture/screen_picker_state.h"
#include "plugin/entry/log_line.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace lynthorn {

namespace {

// One engine for the plug-in's dialogs, made with the first of them.
QQmlEngine& dialogEngine()
{
    static QPointer<QQmlEngine> engine;
    // The application object owns the engine and deletes it; the QPointer then reads null, so a
    // later call makes a new engine instead of using a dangling one.
    if (engine.isNull())
        engine = new QQmlEngine(QCoreApplication::instance());
    return *engine;
}

} // namespace

QWindow* showScreenPickerDialog(QWindow* owner, std::vector<ScreenItem> items,
                                std::shared_ptr<messaging::video::ScreenPickDone> done)
{
    auto state = std::make_unique<ScreenPickerState>(std::move(items), std::move(done));
    QQmlComponent component(&dialogEngine(), QUrl(QStringLiteral("qrc:/lynthorn/ScreenPickerDialog.qml")));
    QObject* made = component.createWithInitialProperties({{QStringLiteral("titles"), state->titles()}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (window == nullptr) {
        // A root object that is not a QQuickWindow is dropped here. On return `state` is destroyed
        // as well, and its destructor ends the pick without a choice.
        delete made;
        LogLine(LogLine::failure) << "Screencast: picker exception: " << component.errorString().toStdString();
        return nullptr;
    }
    ScreenPickerState* picker = state.release();
    picker->setParent(window);
    // These signals come from the QML root, not from QQuickWindow, so they are connected by name
    // at run time; the names and argument types must match the QML.
    QObject::connect(window, SIGNAL(chosen(int)), picker, SLOT(choose(int)));
    QObject::connect(window, SIGNAL(cancelled()), picker, SLOT(cancel()));
    QObject::connect(picker, &ScreenPickerState::answeredChanged, window, &QWindow::close);
    // Closed by the user or after the answer: the pick ends (without a
    // choice when it has none yet) and the window goes.
    QObject::connect(window, &QWindow::visibleChanged, picker, [window, picker](bool visible) {
        if (visible)
            return;
        // After an answer this does nothing, because finish has already emptied m_done.
        picker->cancel();
        window->deleteLater();
    });
    if (owner != nullptr) {
        window->setTransientParent(owner);
        window->setModality(Qt::WindowModal);
    }
    window->show();
    return window;
}

messaging::video::ScreenPicker screenPickerDialog(QPointer<QWindow> owner)
{
    return [owner](void*, std::vector<ScreenItem> items, std::shared_ptr<messaging::video::ScreenPickDone> done) {
        QCoreApplication* application = QCoreApplication::instance();
        // Returning drops `done`, and dropping its last reference counts as no choice.
        if (application == nullptr)
            return;
        QMetaObject::invokeMethod(
            application,
            [owner, items = std::move(items), done = std::move(done)]() mutable {
                showScreenPickerDialog(owner.data(), std::move(items), std::move(done));
            },
            Qt::QueuedConnection);
    };
}

} // namespace lynthorn

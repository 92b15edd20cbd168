#include "host/in_process_multi_window.h"

#include "host/button_key_activation.h"
#include "host/host_plugin_registration.h"

#include "app/platform/free_memory.h"
#include "app/platform/platform_error.h"
#include "app/platform/quick_window_manager.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/raster_style_effects.h"

#include <QCloseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

// One open pop-out: its engine, its window, the window's manager and the
// engine context, and what its entry keeps alive. What the entry keeps goes
// first, then the engine with its window and views, then the context.
struct InProcessMultiWindow::Popout {
    QString id;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;
    std::unique_ptr<mervanta::QuickWindowManager> windowManager;
    std::unique_ptr<mervanta::EngineContext> context;
    std::shared_ptr<void> running;

    ~Popout()
    {
        if (window)
            window->hide();
        running.reset();
        // The engine takes its window and the views in it along.
        engine.reset();
        context.reset();
        windowManager.reset();
        // An engine is a large share of the heap: what it held goes back.
        mervanta::giveBackFreeMemory();
    }
};

InProcessMultiWindow::InProcessMultiWindow(QPointer<QWindow> mainWindow, EngineStart start)
    : m_mainWindow(std::move(mainWindow)), m_start(std::move(start))
{
}

InProcessMultiWindow::~InProcessMultiWindow()
{
    while (!m_open.isEmpty())
        m_open.takeLast().reset();
}

QCoro::Task<QString> InProcessMultiWindow::createWindow(QString argument, bool hidden)
{
    auto popout = std::make_shared<Popout>();
    popout->id = QString::number(++m_made);
    popout->engine = std::make_unique<QQmlApplicationEngine>();
    mervanta::RasterStyleEffects::install(*popout->engine);
    popout->engine->addImportPath(QStringLiteral("qrc:/"));
    // Made hidden; the engine's application puts its view in, and the
    // compose-window channel sizes, shows, titles and closes it.
    popout->engine->loadData(QByteArrayLiteral("import QtQuick\n"
                                               "import QtQuick.Controls.Material\n"
                                               "ApplicationWindow { width: 1024; height: 800; visible: false;"
                                               " title: \"Mervanta\"; font.family: \"Roboto\" }\n"),
                             QUrl());
    const QList<QObject*> roots = popout->engine->rootObjects();
    popout->window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!popout->window)
        throw mervanta::PlatformError(QStringLiteral("The compose window's view could not be made"));
    popout->window->installEventFilter(this);
    popout->window->setObjectName(QStringLiteral("mail_compose_window_") + popout->id);
    // Enter presses the button in focus, as in the main window.
    new ButtonKeyActivation(popout->window);
    // Its own window's manager: the main window's stays the main window's.
    popout->windowManager = std::make_unique<mervanta::QuickWindowManager>(popout->window, [] { return false; });
    popout->context = std::make_unique<mervanta::EngineContext>(popout->engine.get(), popout->windowManager.get());
    popout->context->setContentParent(popout->window->contentItem());
    const QString id = popout->id;
    RegisterComposeWindowPlugins(*popout->context, m_mainWindow, [this, id] { end(id); });
    m_open.append(popout);
    if (!hidden)
        popout->window->show();
    if (m_start)
        popout->running = m_start(*popout->context, {QStringLiteral("multi_window"), id, argument});
    emit windowsChanged();
    co_return id;
}

QCoro::Task<QStringList> InProcessMultiWindow::windowIds()
{
    QStringList ids;
    for (const auto& popout : m_open)
        ids.append(popout->id);
    co_return ids;
}

std::shared_ptr<mervanta::WindowChannel> InProcessMultiWindow::channel(const QString& name)
{
    return m_channels.mainEnd(name);
}

std::shared_ptr<mervanta::WindowChannel> InProcessMultiWindow::windowChannel(const QString& name)
{
    return m_channels.windowEnd(name);
}

QWindow* InProcessMultiWindow::window(const QString& id) const
{
    for (const auto& popout : m_open) {
        if (popout->id == id)
            return popout->window;
    }
    return nullptr;
}

mervanta::EngineContext* InProcessMultiWindow::context(const QString& id) const
{
    for (const auto& popout : m_open) {
        if (popout->id == id)
            return popout->context.get();
    }
    return nullptr;
}

bool InProcessMultiWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        for (const auto& popout : m_open) {
            if (popout->window == watched) {
                // Closed here rather than by the toolkit: a pop-out that
                // closes while the main window waits in the tray must not
                // count as the program's last window.
                event->ignore();
                end(popout->id);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void InProcessMultiWindow::end(const QString& id)
{
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open[i]->id != id)
            continue;
        std::shared_ptr<Popout> popout = m_open.takeAt(i);
        if (popout->window)
            popout->window->hide();
        // The engine may be inside one of its own calls: it ends after it.
        QTimer::singleShot(0, this, [popout] {});
        emit windowsChanged();
        return;
    }
}

#include "moc_in_process_multi_window.cpp"

/*
 * Sets up Qt Quick views for benchmarks without a display and measures them. The rendering choice
 * has to precede the application object, and the style has to precede the loading of views; then
 * an engine is made and components are loaded with it. Frames are driven by hand through one loop,
 * which a single frame and a wait for a condition share.
 */
#include "bench/support/bench_support.h"

#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickStyle>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>

namespace mervanta::bench {

// Qt reads the platform variable when the application object is constructed, so a later call would
// not change it. A value already in the environment is overwritten.
void useOffscreenRendering()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void prepareViews()
{
    RuntimeFolder::ensureEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// The context and the window manager are handed the engine, and no other pointer to them is kept
// here.
std::unique_ptr<QQmlEngine> makeViewEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    CoreService::instance().resetForTest();
    new EngineContext(engine.get(), new FakeWindowManager(engine.get()), engine.get());
    return engine;
}

std::unique_ptr<QQmlComponent> loadView(QQmlEngine& engine, const QString& url)
{
    auto component = std::make_unique<QQmlComponent>(&engine, QUrl(url));
    // A component still loading counts as a failure too, so the address must be one that loads at
    // once, as qrc ones do.
    if (!component->isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        return nullptr;
    }
    return component;
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 rounds to the nearest index: four values at p 0.5 give 0.5 * 3 + 0.5 = 2, the
    // third smallest.
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives kB, so "VmRSS:  20480 kB" becomes 20.0.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double renderFrame(QQuickWindow& window)
{
    return renderUntil(window, [] { return true; }, 5000);
}

// Reaching the limit is not reported apart from the time returned, so callers that must know have
// to test their condition again.
double renderUntil(QQuickWindow& window, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    bool swapped = false;
    const QMetaObject::Connection connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&swapped] { swapped = true; });
    while (timer.elapsed() < timeoutMs) {
        // Cleared before the request, so that an earlier swap is not taken for this frame.
        swapped = false;
        window.update();
        while (!swapped && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The event loop deletes what deleteLater queued as soon as control
        // returns to it; processEvents outside exec() never does, so the
        // frame loop does it here, as the program would between frames.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            break;
    }
    // The handler refers to a local variable, so it must be gone before returning.
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace mervanta::bench

#pragma once

// What the view benchmarks share: an offscreen window drawn by the software
// renderer, a view engine set up as the application sets up its own, frame
// timing and figures. Each benchmark is a small program that prints them.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mervanta::bench {

// First thing in main, before the application exists: the offscreen
// platform and the software renderer.
void useOffscreenRendering();
// Once the application exists: the runtime folder and the views' style.
void prepareViews();
// An engine for the application's views: its modules, the engine context
// over a fake window manager, and the session service as in a new process.
std::unique_ptr<QQmlEngine> makeViewEngine();
// The component of a view (a "qrc:/Mervanta/..." address), or nothing once
// its errors are printed.
std::unique_ptr<QQmlComponent> loadView(QQmlEngine& engine, const QString& url);

// A size set in the environment: `name` when it holds a positive whole
// number, else `fallback`.
int envInt(const char* name, int fallback);
// The value at fraction `p` (0 the least, 1 the most) of `values`, by
// nearest rank; 0 without values.
double percentile(std::vector<double> values, double p);

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM", "RssAnon"); 0 when
// it cannot be read.
double statusMiB(const char* field);

// Renders one frame of `window` (waiting at most 5 s), then deletes what
// was queued for deletion meanwhile, as the event loop does; its time in ms.
double renderFrame(QQuickWindow& window);
// Renders frames, each as renderFrame does, until `done` holds after one,
// at most `timeoutMs`; the time taken in ms.
double renderUntil(QQuickWindow& window, const std::function<bool()>& done, int timeoutMs = 60000);

} // namespace mervanta::bench

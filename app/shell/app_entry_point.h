#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace mervanta {

class StartupSteps;

// The application layer's entry point: runs once per engine with the
// engine's arguments. A pop-out compose window's engine ("multi_window" as
// the first argument) only runs that window; the main window's engine runs
// the start-up sequence and starts the root view.
class AppEntryPoint {
public:
    explicit AppEntryPoint(StartupSteps& steps);

    QCoro::Task<void> main(QStringList arguments);

    // Whether crash reporting started (the root view's error hooks read it).
    bool crashReportingStarted() const { return m_crashReportingStarted; }

    // The window size applied when the window is ready to show.
    static constexpr int windowWidth = 1280;
    static constexpr int windowHeight = 800;

private:
    bool startsIntoTray(bool startup);
    void showStep(bool startup);

    StartupSteps& m_steps;
    bool m_crashReportingStarted = false;
};

} // namespace mervanta

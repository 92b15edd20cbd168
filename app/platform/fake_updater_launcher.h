#pragma once

#include "app/platform/updater_launcher.h"

#include <QStringList>

namespace mervanta {

// Records the programs it was asked to start.
class FakeUpdaterLauncher : public UpdaterLauncher {
public:
    void start(const QString& programPath) override { m_started << programPath; }
    const QStringList& started() const { return m_started; }

private:
    QStringList m_started;
};

} // namespace mervanta

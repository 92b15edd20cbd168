#pragma once

#include "api/startup/messaging_app_init.h"
#include "tests/support/await_task.h"
#include "tests/support/test_configuration.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace mervanta::test {

// The event log as the local core library writes it. start() gives the
// process a temporary profile folder and runs the core start-up once, so
// that LogService works; events() returns the entries written since the last
// mark(), each as "<LEVEL> <target>: <message>".
class CoreEventLog {
public:
    static void start()
    {
        static QTemporaryDir profile;
        static bool started = false;
        if (started)
            return;
        started = true;
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(profile.path()));
        s_path = profile.filePath(QStringLiteral("logs/core.log"));
        awaitTask(messagingAppInit(
            []() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
            [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
    }

    static void mark() { s_mark = allLines().size(); }

    static QStringList events()
    {
        QStringList entries;
        for (const QString& line : allLines().mid(s_mark)) {
            // "<time> <LEVEL> <target>: <message>": drop the time.
            entries << line.section(QLatin1Char(' '), 1);
        }
        return entries;
    }

private:
    static QStringList allLines()
    {
        QFile file(s_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static inline QString s_path;
    static inline qsizetype s_mark = 0;
};

} // namespace mervanta::test

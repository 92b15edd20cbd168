#pragma once

// A private X server (Xvfb) for tests that need a display of their own, and
// the check that the tools a test needs are installed.

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

// The first of `tools` that is not installed, if any: a test that needs it
// is skipped.
inline std::optional<QString> missingTool(const QStringList& tools)
{
    for (const QString& tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    }
    return std::nullopt;
}

// A private X server (Xvfb).
class XServer {
public:
    // The server takes the first free display number itself (-displayfd) and
    // writes it once it accepts connections, so tests started together never
    // pick the same display.
    bool start()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            return false;
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1400x800x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!process.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        QByteArray written;
        while (!written.contains('\n') && process.state() == QProcess::Running && waited.elapsed() < 10000) {
            process.waitForReadyRead(100);
            written += process.readAllStandardOutput();
        }
        bool isNumber = false;
        const int number = written.trimmed().toInt(&isNumber);
        if (!written.contains('\n') || !isNumber)
            return false;
        name = QStringLiteral(":%1").arg(number);
        return true;
    }
    ~XServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }

    QString name;
    QProcess process;
};

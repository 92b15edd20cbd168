#pragma once

// A private X server for end-to-end tests, and one program's window on it
// driven with xdotool and grabbed with ImageMagick's import.

#include "tests/support/host/host_process.h"
#include "tests/support/host/x_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <optional>

// One program's window on a display of its own.
struct Window {
    QProcessEnvironment env;
    QString id;

    // What xdotool printed; nothing when it failed.
    std::optional<QString> tool(const QStringList& arguments) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!xdotool.waitForFinished(10000) || xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0) {
            // Said, so that a run that fails on lost clicks tells why.
            qWarning("xdotool %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                     xdotool.state() == QProcess::NotRunning ? xdotool.readAllStandardError().constData()
                                                             : "no answer in 10 s");
            return std::nullopt;
        }
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }
    // Finds the window and gives it the input focus: there is no window
    // manager to give it, and keys and clicks into fields need it.
    bool find(const QString& title = QStringLiteral("^Mervanta$"))
    {
        id = tool({"search", "--sync", "--onlyvisible", "--name", title}).value_or(QString()).section('\n', 0, 0);
        return !id.isEmpty() && tool({"windowfocus", "--sync", id}).has_value();
    }
    bool click(QPoint at) const
    {
        return tool({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y()), "click", "1"})
            .has_value();
    }
    bool type(const QString& text) const { return tool({"type", "--delay", "30", text}).has_value(); }
    bool key(const QString& name) const { return tool({"key", name}).has_value(); }
    // The window's picture, written to `file` as a PNG compressed at zlib's
    // level 1 without filters (-quality 10): the same picture, colour space
    // included, as with import's default compression, in about two thirds of
    // the CPU time (0.15 s against 0.24 s for a 1280 x 800 window, most of it
    // compressing).
    QImage grab(const QString& file) const
    {
        QProcess import;
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("import"), {"-window", id, "-quality", "10", file});
        if (!import.waitForFinished(10000) || import.exitCode() != 0)
            return {};
        return QImage(file);
    }
    // The window once two grabs 300 ms apart are equal, or the last grab
    // after `ms` (stretched by scaledWait): a popup that scales and fades in,
    // or a list still moving, read meanwhile shows its controls and words
    // where they do not stay.
    QImage settledGrab(const QString& file, int ms) const
    {
        QImage last = grab(file);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < scaledWait(ms)) {
            QTest::qWait(300);
            const QImage next = grab(file);
            if (!next.isNull() && next == last)
                return next;
            last = next;
        }
        return last;
    }
};

// Starts `app` and waits until it shows the conversations and `window` is
// found (xdotool's search is made again: on a loaded machine it can outlast
// its wait): what went wrong, or nothing.
inline QString startUntilShown(HostProcess& app, Window& window)
{
    app.start();
    if (app.waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty())
        return QStringLiteral("no conversations shown: ") + QString::fromUtf8(app.output());
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (window.find())
            return {};
    }
    return QStringLiteral("the window was not found");
}

/*
 * Runs pulseaudio as a child process inside a temporary folder and steers clients to it through a
 * unix socket there. start has to come first, because it sets the socket path from which address
 * and pactl build the server's address. stop ends the process, and the destructor calls it too, so
 * a test that returns early leaves no server running.
 */
#pragma once

// A PulseAudio server of a test's own: in a folder of its own, reached over
// its own socket, with the modules the test names, and nothing of the user's
// session. PULSE_SERVER points at it while it runs.

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class PrivatePulseServer {
public:
    static bool installed()
    {
        return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
               !QStandardPaths::findExecutable("pactl").isEmpty();
    }

    ~PrivatePulseServer() { stop(); }

    // Starts the server with the modules ("--load=..." arguments) and waits
    // for its socket; false when it did not come up.
    bool start(const QStringList& modules)
    {
        if (!m_folder.isValid())
            return false;
        m_socket = m_folder.filePath("native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_folder.path());
        environment.insert("XDG_RUNTIME_DIR", m_folder.path());
        environment.insert("PULSE_RUNTIME_PATH", m_folder.filePath("runtime"));
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        // Without the session bus address, and with the home and runtime paths redirected above,
        // the server neither finds the user's settings nor joins their desktop session.
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        // -n skips the default startup script, so only the modules loaded here exist. Staying
        // undaemonized keeps the server this QProcess's own child, which stop can signal.
        QStringList arguments = {"-n",
                                 "--daemonize=no",
                                 "--exit-idle-time=-1",
                                 "--use-pid-file=no",
                                 "--disable-shm=yes",
                                 "--log-level=error",
                                 "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_socket};
        arguments += modules;
        m_server.start("pulseaudio", arguments);
        if (!m_server.waitForStarted(10000))
            return false;
        // A started process may not have its socket yet, so this polls up to 150 times 100 ms,
        // about 15 s.
        for (int i = 0; i < 150 && !QFileInfo::exists(m_socket); ++i)
            QTest::qWait(100);
        if (!QFileInfo::exists(m_socket))
            return false;
        qputenv("PULSE_SERVER", address().toUtf8());
        return true;
    }

    QString address() const { return "unix:" + m_socket; }
    QString folder() const { return m_folder.path(); }

    bool pactl(const QStringList& arguments, QByteArray* output = nullptr)
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", address());
        tool.setProcessEnvironment(environment);
        tool.start("pactl", arguments);
        const bool done = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit &&
                          tool.exitCode() == 0;
        // Output is handed over even when the command failed or timed out.
        if (output != nullptr)
            *output = tool.readAllStandardOutput();
        return done;
    }

    void stop()
    {
        // Makes a second call harmless, such as the destructor's after an explicit stop.
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

private:
    // Declared before m_server, so the folder is removed only after the process object is gone.
    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_socket;
};

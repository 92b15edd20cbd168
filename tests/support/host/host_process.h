#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// A wait of `ms` milliseconds stretched by MERVANTA_TEST_TIMEOUT_SCALE, which
// sanitized runs set: their programs start and draw several times slower.
inline int scaledWait(int ms)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("MERVANTA_TEST_TIMEOUT_SCALE", &ok);
    return ok && scale > 1 ? ms * scale : ms;
}

// Asks `check` every 50 ms until it holds or `ms` milliseconds have passed,
// and returns whether it held. The first success ends the wait and is the
// answer. QTRY_VERIFY asks once more after a success: a check that reads the
// screen can then see an in-between frame or a failed grab and fail a test
// whose condition was met, and pays for one more screenshot or reading.
template <typename Check>
bool eventually(Check&& check, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!check()) {
        if (waited.elapsed() >= ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// `env` with the dates, times and first day of the week of the United
// States: what the tests read off the screen is written that way.
inline QProcessEnvironment inEnglish(QProcessEnvironment env)
{
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

// A temporary root for the runs of one test: profile folders, the service
// folder and a private runtime folder that keeps its sockets apart.
class HostTestRoot {
public:
    bool isValid() const { return m_root.isValid(); }
    QString path(const QString& name) const { return m_root.filePath(name); }
    QString profile(const QString& name) const { return m_root.filePath(QStringLiteral("profiles/") + name); }
    QString service() const { return m_root.filePath(QStringLiteral("service")); }

    // The system's environment on `platform`, with the private runtime folder
    // and a cache folder of its own (the program's and Qt's caches start
    // empty in every test run).
    //
    // The programs draw with Mesa's software renderer (llvmpipe), which by
    // default splits every frame over a thread per core. For a window on
    // Xvfb that the tests read from screenshots, and with other test runs
    // on the other cores, the threads cost about as much again as the
    // drawing: the call test's programs, which draw the call screen's
    // animations and videos all the time, took twice the CPU time. So they
    // draw in their render thread alone (LP_NUM_THREADS=0), unless the
    // environment asks for a number of threads.
    QProcessEnvironment environment(const QString& platform) const
    {
        const QString runtime = m_root.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
        if (!env.contains(QStringLiteral("LP_NUM_THREADS")))
            env.insert(QStringLiteral("LP_NUM_THREADS"), QStringLiteral("0"));
        return env;
    }

    // Signs a new user up on this root's service with the open-account
    // program `program`, the account open in the profile `name`: what went
    // wrong, or nothing.
    QString openAccount(const QString& program, const QString& name) const
    {
        QProcess open;
        QProcessEnvironment env = environment(QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile(name));
        env.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), service());
        open.setProcessEnvironment(env);
        open.start(program);
        if (!open.waitForFinished(60000))
            return QStringLiteral("the account program did not end");
        if (open.exitCode() != 0)
            return QString::fromUtf8(open.readAllStandardError());
        return {};
    }

private:
    QTemporaryDir m_root;
};

// One run of the Mervanta executable with a profile folder of its own.
class HostProcess {
public:
    HostProcess(const QString& profile, const QString& service, const QProcessEnvironment& base)
        : m_profile(profile)
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile);
        // Each run its own cache folder: two programs running at once must
        // not share files the graphics stack writes there.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral(".cache"));
        env.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), service);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        markLogStart();
    }
    ~HostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList& arguments = {})
    {
        markLogStart();
        m_process.start(QStringLiteral(MERVANTA_EXECUTABLE), arguments);
    }
    // Starts `program` in the executable's place: a test's own window
    // program on the same profile and service.
    void startProgram(const QString& program, const QStringList& arguments = {})
    {
        markLogStart();
        m_process.start(program, arguments);
    }
    // Starts the executable as the last argument of `wrapper` (a program and
    // its arguments), e.g. inside a namespace of its own.
    void startWrapped(QStringList wrapper)
    {
        const QString program = wrapper.takeFirst();
        markLogStart();
        m_process.start(program, wrapper << QStringLiteral(MERVANTA_EXECUTABLE));
    }
    QProcess& process() { return m_process; }

    // The event lines the run wrote into the profile's core log. The log is
    // kept across runs of one profile, so the lines of an earlier run (before
    // this one started) are left out: a restarted program's wait must not
    // pass on what the previous run logged.
    QStringList events() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A log that shrank was started afresh: all of it is this run's.
        if (file.size() >= m_logStart)
            file.seek(m_logStart);
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The first event line containing `text`, waiting for it up to `ms`.
    // (stretched by scaledWait).
    QString waitForEvent(const QString& text, int ms = 20000)
    {
        const int limit = scaledWait(ms);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limit) {
            for (const QString& line : events()) {
                if (line.contains(text))
                    return line;
            }
            m_process.waitForReadyRead(50);
            m_output += m_process.readAll();
        }
        return {};
    }
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }

private:
    QString logPath() const { return m_profile + QStringLiteral("/logs/core.log"); }
    void markLogStart() { m_logStart = QFileInfo(logPath()).size(); }

    QString m_profile;
    qint64 m_logStart = 0;
    QProcess m_process;
    QByteArray m_output;
};

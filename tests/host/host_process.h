#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// One run of the Mervanta executable with a profile folder of its own.
class HostProcess {
public:
    HostProcess(const QString& profile, const QString& service, const QProcessEnvironment& base)
        : m_profile(profile)
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile);
        env.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), service);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~HostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start() { m_process.start(QStringLiteral(MERVANTA_EXECUTABLE), {}); }
    QProcess& process() { return m_process; }

    // The event lines the run wrote into the profile's core log.
    QStringList events() const
    {
        QFile file(m_profile + QStringLiteral("/logs/core.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The first event line containing `text`, waiting for it up to `ms`.
    QString waitForEvent(const QString& text, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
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
    QString m_profile;
    QProcess m_process;
    QByteArray m_output;
};

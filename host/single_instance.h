#pragma once

#include "host/instance_lock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

// Keeps one running instance per profile folder. The first start listens on
// a user-private local socket named after the profile; a later start with the
// same profile hands its activation to it and ends. Which start is the
// instance is decided by a lock the kernel releases when its holder dies, so
// a socket left behind by a killed instance is simply replaced.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& profileDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Claimed,     // this process is now the instance of its profile
        HandedOver,  // a running instance answered the activation: end
        NoAnswer,    // an instance holds the lock but did not answer in time
    };
    Claim claim();

    // The key of a profile folder: a hash of its canonical path.
    static QString keyFor(const QString& profileDir);
    QString socketPath() const;

signals:
    // Another start with the same profile asked this instance to show itself.
    void activationRequested();

private:
    bool handOver();
    void listen();
    void accept();

    QString m_key;
    QString m_folder;
    InstanceLock m_lock;
    QLocalServer m_server;
};

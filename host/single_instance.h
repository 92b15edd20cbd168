#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// Keeps one running instance per profile folder. The first start listens on
// a user-private local socket named after the profile; a later start with the
// same profile hands its activation to it and ends. A socket left behind by
// a killed instance is recognised by its lock file and replaced.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& profileDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the instance of its profile; false when
    // a running instance took the activation (this process should end).
    bool claim();

    // The key of a profile folder: a hash of its canonical path.
    static QString keyFor(const QString& profileDir);
    QString socketPath() const;

signals:
    // Another start with the same profile asked this instance to show itself.
    void activationRequested();

private:
    bool handOver();
    void accept();

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

/*
 * Decides whether this process becomes its profile's instance or passes its activation to the one
 * running. claim() tries the lock: the winner opens the socket in listen(), while a loser calls
 * handOver() and retries until it is answered, gets the lock or runs out of time. On the winner's
 * side accept() answers each request and emits activationRequested(), which needs a running event
 * loop.
 */
#include "host/single_instance.h"

#include "app/platform/runtime_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr char kActivate[] = "activate\n";

} // namespace


SingleInstance::SingleInstance(const QString& profileDir, QObject* parent)
    : QObject(parent)
    , m_key(keyFor(profileDir))
    , m_folder(mervanta::RuntimeFolder::path())
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance()
{
    // The server stops while m_lock still exists, so the socket is not left open after the lock.
    m_server.close();
}

QString SingleInstance::keyFor(const QString& profileDir)
{
    QFileInfo info(profileDir);
    // The canonical path is empty for a folder that does not exist, hence the fallback. For an
    // existing folder, a symbolic link and its target give the same key.
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 24 hex digits keep 96 bits of the hash and a short file name, as Unix limits the length of
    // socket paths.
    return QStringLiteral("mervanta-") + QString::fromLatin1(hash.left(24));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(1000);
    // Only an instance that read the request and answered counts.
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    // Each wait gets only what is left of the 2000 ms: after 600 ms the next one lasts at most
    // 1400.
    while (!answer.contains('\n') && waited.elapsed() < 2000 && socket.waitForReadyRead(2000 - int(waited.elapsed())))
        answer += socket.readAll();
    answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.startsWith("ok\n");
}

void SingleInstance::listen()
{
    // A socket file of a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    // Options take effect when listening starts, so this must come before listen().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // On failure this process stays the instance, but later starts cannot reach it.
    if (!m_server.listen(socketPath()))
        qWarning().noquote() << "Single instance: cannot listen on" << socketPath() << m_server.errorString();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_folder.isEmpty()) {
        // With no folder there is neither lock nor socket, so the program runs without the
        // single-instance check.
        qCritical("No private runtime folder for the single-instance socket");
        return Claim::Claimed;
    }
    const std::string lockPath = QFile::encodeName(QDir(m_folder).filePath(m_key + QStringLiteral(".lock"))).toStdString();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The lock is tried again on every turn, so this process takes over if the holder ends
        // meanwhile.
        switch (m_lock.tryAcquire(lockPath)) {
        case InstanceLock::Result::Acquired:
            listen();
            return Claim::Claimed;
        case InstanceLock::Result::Failed:
            // Without a lock the socket alone decides: better to run twice
            // than not at all.
            qWarning("Single instance: cannot lock %s: %s", lockPath.c_str(), m_lock.error().c_str());
            if (handOver())
                return Claim::HandedOver;
            listen();
            return Claim::Claimed;
        case InstanceLock::Result::HeldElsewhere:
            // The holder is alive; it may still be starting and not listen yet.
            if (handOver())
                return Claim::HandedOver;
            // Checked only after a failed attempt: one begun at 4.9 s may still use its own waits,
            // about 4 s in all, before this gives up.
            if (waited.elapsed() > 5000)
                return Claim::NoAnswer;
            QThread::msleep(100);
            break;
        }
    }
}

void SingleInstance::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->readAll();
            if (request.startsWith("activate")) {
                // Answered and flushed before the signal, so that slow work in its receivers does
                // not use up the other start's 2 s.
                socket->write("ok\n");
                socket->flush();
                emit activationRequested();
            }
        });
    }
}

#include "moc_single_instance.cpp"

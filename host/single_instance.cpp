#include "single_instance.h"

#include "app/platform/runtime_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>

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
    m_server.close();
}

QString SingleInstance::keyFor(const QString& profileDir)
{
    QFileInfo info(profileDir);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex();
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
    // Wait until the instance has read the request.
    socket.waitForReadyRead(2000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim()
{
    if (m_folder.isEmpty()) {
        qCritical("No private runtime folder for the single-instance socket");
        return true;
    }
    if (handOver())
        return false;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_key + QStringLiteral(".lock")));
    // Only a lock whose process is gone counts as stale.
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    while (!m_lock->tryLock(100)) {
        // Another start holds the lock: it is (or soon will be) listening.
        if (handOver())
            return false;
        if (waited.elapsed() > 5000)
            return false;
    }
    // A socket file of a killed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketPath()))
        qWarning().noquote() << "Single instance: cannot listen on" << socketPath() << m_server.errorString();
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->readAll();
            if (request.startsWith("activate")) {
                socket->write("ok\n");
                socket->flush();
                emit activationRequested();
            }
        });
    }
}

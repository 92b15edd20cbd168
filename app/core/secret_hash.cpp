#include "app/core/secret_hash.h"

#include <QByteArray>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sodium.h>

#include <stdexcept>

namespace mervanta {

namespace {

void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString SecretHash::hashNow(const QString& secret)
{
    if (secret.isEmpty())
        return {};
    ensureSodium();
    QByteArray utf8 = secret.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int result = crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (result != 0)
        throw std::runtime_error("out of memory while hashing a secret");
    return QString::fromLatin1(out);
}

bool SecretHash::verifyNow(const QString& stored, const QString& secret)
{
    if (!isHash(stored))
        return false;
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    QByteArray utf8 = secret.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return ok;
}

bool SecretHash::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        && stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES);
}

QCoro::Task<QString> SecretHash::hash(QString secret)
{
    QFuture<QString> future = QtConcurrent::run([secret] { return hashNow(secret); });
    QString result = co_await future;
    co_return result;
}

QCoro::Task<bool> SecretHash::verify(QString stored, QString secret)
{
    QFuture<bool> future = QtConcurrent::run([stored, secret] { return verifyNow(stored, secret); });
    const bool result = co_await future;
    co_return result;
}

QCoro::Task<QString> SecretHash::upgrade(QString stored)
{
    if (stored.isEmpty() || isHash(stored))
        co_return stored;
    QString hashed = co_await hash(stored);
    co_return hashed;
}

} // namespace mervanta

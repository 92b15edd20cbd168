/*
 * Builds and checks the stored form of a secret, a decimal length followed by an Argon2id string.
 * hashPart alone decides what counts as that form, and verifying, recognising, reading the length
 * and upgrading all rest on its answer. The coroutines hand the blocking forms to QtConcurrent and
 * await the future.
 */
#include "app/core/secret_hash.h"

#include <QByteArray>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <sodium.h>

#include <stdexcept>

namespace mervanta {

namespace {

// The Argon2id part of a stored form; empty when `stored` is no stored form.
QString hashPart(const QString& stored)
{
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    // The colon's index is the number of characters before it, so one to six are accepted;
    // "4:$argon2id$..." has it at 1.
    if (colon <= 0 || colon > 6)
        return {};
    bool ok = false;
    const int length = stored.left(colon).toInt(&ok);
    // toInt would accept "+4", which hashNow never writes.
    if (!ok || length <= 0 || stored.at(0) == QLatin1Char('+'))
        return {};
    const QString hash = stored.mid(colon + 1);
    // STRBYTES counts the terminating zero, so a hash that fits is strictly shorter.
    if (!hash.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || hash.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return {};
    return hash;
}

void ensureSodium()
{
    // sodium_init returns 1 when already initialised, so repeated calls are fine and only a
    // negative result is a failure.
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
    // Wiped before the result is checked, so the throwing path clears this copy too.
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    if (result != 0)
        throw std::runtime_error("out of memory while hashing a secret");
    return QString::number(secret.size()) + QLatin1Char(':') + QString::fromLatin1(out);
}

bool SecretHash::verifyNow(const QString& stored, const QString& secret)
{
    const QString part = hashPart(stored);
    if (part.isEmpty())
        return false;
    ensureSodium();
    const QByteArray hash = part.toLatin1();
    QByteArray utf8 = secret.toUtf8();
    const bool ok = crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    sodium_memzero(utf8.data(), static_cast<size_t>(utf8.size()));
    return ok;
}

bool SecretHash::isHash(const QString& stored)
{
    return !hashPart(stored).isEmpty();
}

int SecretHash::storedLength(const QString& stored)
{
    if (!isHash(stored))
        return 0;
    // isHash has already established that a colon exists and that the digits parse to a positive
    // number.
    return stored.left(stored.indexOf(QLatin1Char(':'))).toInt();
}

QCoro::Task<QString> SecretHash::hash(QString secret)
{
    // Captured by value, so the job owns its text even if the coroutine's frame goes first.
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
    // Returning a stored form untouched makes repeated upgrades harmless; hashing it again would
    // lock out the original secret.
    if (stored.isEmpty() || isHash(stored))
        co_return stored;
    QString hashed = co_await hash(stored);
    co_return hashed;
}

} // namespace mervanta

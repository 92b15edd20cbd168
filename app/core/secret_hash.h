#pragma once

#include <QString>

#include <QCoroTask>

namespace mervanta {

// The PIN and the kill code are kept in the settings store only in a stored
// form: the secret's length (in UTF-16 units, as QString counts what the user
// typed), ":" and an Argon2id hash (libsodium's string form, salt and cost
// included), e.g.
// "4:$argon2id$v=19$...". The length lets the lock screen show how many
// characters to expect without keeping the text. Hashing and verifying are
// slow on purpose, so both run on a worker thread.
class SecretHash {
public:
    // The hash of `secret`; the empty text (no secret) stays empty.
    static QCoro::Task<QString> hash(QString secret);
    // Whether `secret` matches `stored`. An empty stored value matches
    // nothing; a stored value that is no hash never matches.
    static QCoro::Task<bool> verify(QString stored, QString secret);
    // The value the store should hold for `stored`: a hash or the empty
    // text unchanged, a secret kept in the clear by an older build hashed,
    // so that the existing PIN keeps working.
    static QCoro::Task<QString> upgrade(QString stored);
    // Whether `stored` is a hash made by `hash` (rather than a secret kept
    // in the clear by an older build).
    static bool isHash(const QString& stored);
    // The secret's length kept in a stored form; 0 for anything else.
    static int storedLength(const QString& stored);

    // Blocking forms, for worker threads.
    static QString hashNow(const QString& secret);
    static bool verifyNow(const QString& stored, const QString& secret);
};

} // namespace mervanta

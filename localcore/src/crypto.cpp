/*
 * Wraps libsodium calls behind static methods that hold no key of their own: callers pass keys in
 * and get byte vectors or strings back. Each method that draws random bytes, hashes or encrypts
 * first goes through ensureInitialised, so no start-up call is needed. seal pairs with open, and
 * sealTo with openSealed. The opening halves report a box they cannot open as an empty optional,
 * while failures to initialise, hash a password or seal to a key are thrown.
 */
#include "crypto.h"

#include <mutex>
#include <sodium.h>
#include <stdexcept>

static_assert(crypto_box_PUBLICKEYBYTES == localcore::Crypto::kKeySize);
static_assert(crypto_box_SECRETKEYBYTES == localcore::Crypto::kKeySize);
static_assert(crypto_box_SEALBYTES == localcore::Crypto::kSealedToOverhead);
static_assert(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES == localcore::Crypto::kSealOverhead);

namespace localcore {

void Crypto::ensureInitialised()
{
    static std::once_flag once;
    // When the lambda throws, the flag stays unset and the next caller tries again. sodium_init
    // returns 1 if the library was already initialised, so only a negative result is a failure.
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium cannot be initialised");
    });
}

std::vector<uint8_t> Crypto::randomBytes(size_t count)
{
    ensureInitialised();
    std::vector<uint8_t> bytes(count);
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

Crypto::Key Crypto::newKey()
{
    ensureInitialised();
    Key key;
    crypto_secretbox_keygen(key.data());
    return key;
}

std::string Crypto::hex(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // High nibble first: the byte 0x3C becomes "3c".
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string Crypto::sha256Hex(std::string_view text)
{
    ensureInitialised();
    std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return hex(digest);
}

std::string Crypto::hashPassword(std::string_view password)
{
    ensureInitialised();
    char hash[crypto_pwhash_STRBYTES];
    // The string written here carries its salt and cost settings, so verifyPassword needs nothing
    // else, and hashing one password twice gives different strings.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return hash;
}

bool Crypto::verifyPassword(const std::string& hash, std::string_view password)
{
    ensureInitialised();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

Crypto::Key Crypto::derivedKey(const Key& secret, std::string_view context)
{
    ensureInitialised();
    Key key{};
    // The secret is the hash key and the context the message, so the same pair yields the same key
    // again without storing it.
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(context.data()),
                       context.size(), secret.data(), secret.size());
    return key;
}

std::vector<uint8_t> Crypto::seal(const Key& key, std::span<const uint8_t> plain)
{
    ensureInitialised();
    std::vector<uint8_t> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    // The nonce sits at the front of the box, where open finds it. Five plain bytes give 24 + 16 +
    // 5 = 45.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), box.data(),
                          key.data());
    return box;
}

std::optional<std::vector<uint8_t>> Crypto::open(const Key& key, std::span<const uint8_t> box)
{
    ensureInitialised();
    // Without this check the unsigned subtraction below would wrap for a short box. A box of
    // exactly 40 bytes passes and can open to an empty vector.
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    std::vector<uint8_t> plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                   box.size() - crypto_secretbox_NONCEBYTES, box.data(), key.data()) != 0)
        return std::nullopt;
    return plain;
}

Crypto::BoxKeys Crypto::newBoxKeys()
{
    ensureInitialised();
    BoxKeys keys;
    crypto_box_keypair(keys.publicKey.data(), keys.secretKey.data());
    return keys;
}

std::vector<uint8_t> Crypto::sealTo(const Key& publicKey, std::span<const uint8_t> plain)
{
    ensureInitialised();
    std::vector<uint8_t> box(crypto_box_SEALBYTES + plain.size());
    if (crypto_box_seal(box.data(), plain.data(), plain.size(), publicKey.data()) != 0)
        throw std::runtime_error("the bytes cannot be sealed to this key");
    return box;
}

std::optional<std::vector<uint8_t>> Crypto::openSealed(const BoxKeys& keys, std::span<const uint8_t> box)
{
    ensureInitialised();
    if (box.size() < crypto_box_SEALBYTES)
        return std::nullopt;
    std::vector<uint8_t> plain(box.size() - crypto_box_SEALBYTES);
    // Both halves are needed, because the recipient's public key also enters the nonce of a sealed
    // box.
    if (crypto_box_seal_open(plain.data(), box.data(), box.size(), keys.publicKey.data(), keys.secretKey.data()) != 0)
        return std::nullopt;
    return plain;
}

std::string Crypto::libraryVersion()
{
    return sodium_version_string();
}

} // namespace localcore

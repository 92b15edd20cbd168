#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace localcore {

// The core's use of libsodium: random bytes, SHA-256, Argon2id password
// hashes, authenticated secret-key encryption (XSalsa20-Poly1305) and sealed
// boxes to a public key (X25519, XSalsa20-Poly1305) for what travels between
// accounts.
class Crypto {
public:
    static constexpr size_t kKeySize = 32;
    using Key = std::array<uint8_t, kKeySize>;

    static std::vector<uint8_t> randomBytes(size_t count);
    static Key newKey();
    // Lower-case hexadecimal.
    static std::string hex(std::span<const uint8_t> bytes);
    static std::string sha256Hex(std::string_view text);

    // An Argon2id hash string (algorithm, parameters, salt and hash); the
    // password itself is not recoverable from it.
    static std::string hashPassword(std::string_view password);
    static bool verifyPassword(const std::string& hash, std::string_view password);

    // A key of its own for each context, derived from a secret key (keyed
    // BLAKE2b); nothing about the secret follows from it.
    static Key derivedKey(const Key& secret, std::string_view context);

    // nonce || ciphertext with authentication tag.
    static std::vector<uint8_t> seal(const Key& key, std::span<const uint8_t> plain);
    // Nothing when the box was not sealed with this key or was altered.
    static std::optional<std::vector<uint8_t>> open(const Key& key, std::span<const uint8_t> box);

    // An account's key pair for sealed boxes: the public half is published in
    // the service's directory, the secret half never leaves the profile.
    struct BoxKeys {
        Key publicKey{};
        Key secretKey{};
    };
    static BoxKeys newBoxKeys();
    // Bytes that only the holder of the public key's secret half can open
    // (an anonymous sender; the service names the sender).
    static std::vector<uint8_t> sealTo(const Key& publicKey, std::span<const uint8_t> plain);
    static std::optional<std::vector<uint8_t>> openSealed(const BoxKeys& keys, std::span<const uint8_t> box);
    // What sealing adds to the plain bytes' length.
    static constexpr size_t kSealOverhead = 16 + 24;
    static constexpr size_t kSealedToOverhead = 32 + 16;

    static std::string libraryVersion();

private:
    static void ensureInitialised();
};

} // namespace localcore

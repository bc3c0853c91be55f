#pragma once
// Stored credentials: the client proves itself with the MD5 hex digest of its
// password; the service keeps only a salted slow hash of that digest (Argon2id
// through libsodium). Verifying costs tens of milliseconds by design, so a
// digest once verified is remembered for the process as a keyed hash (never the
// digest itself), and at most a few slow hashes run at a time.

#include <cstdint>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_map>

namespace op {

enum class HashCost { Minimum, Interactive, Moderate };

class Credential {
public:
    // parallel: how many slow hashes may run at once.
    explicit Credential(HashCost cost, int parallel = 2);

    // The stored form of a digest (an "$argon2id$..." text).
    std::string hash(const std::string& digest);
    // Whether the digest matches the stored form for this user.
    bool verify(int64_t userId, const std::string& stored, const std::string& digest);
    // Forgets what was remembered for the user (after a password change).
    void forget(int64_t userId);

    // A digest the client may send: 32 hex digits (upper case read as lower).
    static bool IsDigest(const std::string& text);

private:
    struct Known {
        std::string stored;
        unsigned char mac[32];
    };
    void macOf(const std::string& digest, unsigned char out[32]) const;

    unsigned long long m_ops;
    size_t m_mem;
    std::counting_semaphore<64> m_slots;
    unsigned char m_key[32];
    std::mutex m_mutex;
    std::unordered_map<int64_t, Known> m_known;
};

HashCost ParseHashCost(const std::string& text, bool& ok);

}  // namespace op

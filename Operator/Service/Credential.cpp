/*
 * Turns client digests into stored Argon2id strings and later checks digests against them. Both
 * slow paths, hashing and verifying, first take one of a limited number of slots. Verifying begins
 * with a mutex-guarded map that holds, per user, the stored string last proved and a keyed hash of
 * its digest. Only a missing or outdated entry leads to the slow hash, and a success there fills
 * the map.
 */
#include "Service/Credential.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace op {

namespace {

constexpr size_t kMaxKnown = 500'000;

// The static runs sodium_init once even when several threads construct at the same time. It
// returns 1 when the library was already started, so only a negative result is a failure.
void InitSodium() {
    static const int once = sodium_init();
    if (once < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

// Unknown text still yields Interactive, so the caller must look at ok to tell a typing error from
// a choice.
HashCost ParseHashCost(const std::string& text, bool& ok) {
    ok = true;
    if (text == "minimum") return HashCost::Minimum;
    if (text == "interactive") return HashCost::Interactive;
    if (text == "moderate") return HashCost::Moderate;
    ok = false;
    return HashCost::Interactive;
}

// The slot count is held to 1..64: with 0 slots every acquire would wait forever, and 64 is the
// most the semaphore type allows.
Credential::Credential(const HashCost cost, const int parallel)
    : m_slots(parallel < 1 ? 1 : (parallel > 64 ? 64 : parallel)) {
    InitSodium();
    switch (cost) {
        case HashCost::Minimum:
            m_ops = crypto_pwhash_OPSLIMIT_MIN;
            m_mem = crypto_pwhash_MEMLIMIT_MIN;
            break;
        case HashCost::Interactive:
            m_ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
            m_mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
            break;
        case HashCost::Moderate:
            m_ops = crypto_pwhash_OPSLIMIT_MODERATE;
            m_mem = crypto_pwhash_MEMLIMIT_MODERATE;
            break;
    }
    // The key is random for each object, so the remembered hashes mean nothing outside it.
    randombytes_buf(m_key, sizeof m_key);
}

bool Credential::IsDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void Credential::macOf(const std::string& digest, unsigned char out[32]) const {
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char*>(digest.data()),
                       digest.size(), m_key, sizeof m_key);
}

std::string Credential::hash(const std::string& digest) {
    char out[crypto_pwhash_STRBYTES];
    m_slots.acquire();
    const int rc = crypto_pwhash_str(out, digest.data(), digest.size(), m_ops, m_mem);
    m_slots.release();
    if (rc != 0) throw std::runtime_error("out of memory while hashing a credential");
    return out;
}

bool Credential::verify(const int64_t userId, const std::string& stored,
                        const std::string& digest) {
    unsigned char mac[32];
    macOf(digest, mac);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_known.find(userId);
        // An entry for the same stored text settles the answer both ways, so a wrong digest is
        // refused here without a slow hash. If the stored text has changed, the entry is ignored
        // and the full check runs.
        if (it != m_known.end() && it->second.stored == stored)
            return sodium_memcmp(it->second.mac, mac, sizeof mac) == 0;
    }
    // STRBYTES counts the terminating null, so a valid stored string is always shorter.
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    m_slots.acquire();
    const bool ok = crypto_pwhash_str_verify(stored.c_str(), digest.data(), digest.size()) == 0;
    m_slots.release();
    if (!ok) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A full map is emptied whole; users then pay for one slow check each before they are
    // remembered again.
    if (m_known.size() >= kMaxKnown) m_known.clear();
    Known& k = m_known[userId];
    k.stored = stored;
    std::memcpy(k.mac, mac, sizeof mac);
    return true;
}

void Credential::forget(const int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_known.erase(userId);
}

}  // namespace op

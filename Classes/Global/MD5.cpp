/*
 * Feeds bytes through an OpenSSL digest context that the object owns. The constructor starts a
 * digest, updates add to it, and the final step restarts it, so one object can digest several
 * inputs in turn.
 */
#include "Global/MD5.h"

#include <openssl/evp.h>

#include "Base/Log.h"

MD5::MD5() : m_pContext(EVP_MD_CTX_new()) {
    MD5Init();
}

MD5::~MD5() {
    EVP_MD_CTX_free(m_pContext);
}

void MD5::MD5Init() {
    if (m_pContext == nullptr || EVP_DigestInit_ex(m_pContext, EVP_md5(), nullptr) != 1) {
        base::Log::Error("MD5: the digest cannot be started");
    }
}

// An empty string_view may carry a null pointer; the early return leaves the digest as it was.
void MD5::MD5Update(const unsigned char* const pBytes, const size_t nLength) {
    if (pBytes == nullptr || nLength == 0 || m_pContext == nullptr) return;
    EVP_DigestUpdate(m_pContext, pBytes, nLength);
}

// Fills the caller's array in every case, with zeros on failure, so that toHex does not read
// uninitialised bytes.
void MD5::MD5Final(unsigned char digest[kDigestBytes]) {
    unsigned int size = 0;
    if (m_pContext == nullptr || EVP_DigestFinal_ex(m_pContext, digest, &size) != 1 ||
        size != kDigestBytes) {
        for (size_t i = 0; i < kDigestBytes; ++i) digest[i] = 0;
    }
    MD5Init();
}

std::string MD5::hexDigest(const std::string_view text) {
    MD5 md5;
    md5.MD5Update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    unsigned char digest[kDigestBytes];
    md5.MD5Final(digest);
    char hex[2 * kDigestBytes + 1];
    toHex(digest, hex);
    return hex;
}

void MD5::toHex(const unsigned char digest[kDigestBytes], char out[2 * kDigestBytes + 1]) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < kDigestBytes; ++i) {
        // High half first: 0xA7 becomes "a7".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    out[2 * kDigestBytes] = '\0';
}

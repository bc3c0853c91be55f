#pragma once
// Incremental MD5 digest (RFC 1321) on OpenSSL's EVP interface.

#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

class MD5 {
public:
    static constexpr size_t kDigestBytes = 16;

    MD5();  // ready for MD5Update
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    // Starts a new digest, dropping what was fed.
    void MD5Init();
    void MD5Update(const unsigned char* pBytes, size_t nLength);
    // Writes the 16-byte digest and starts over.
    void MD5Final(unsigned char digest[kDigestBytes]);

    // Lower-case hexadecimal digest of a whole text, 32 characters.
    static std::string hexDigest(std::string_view text);
    // 32 hex characters and a terminator into `out` (33 bytes).
    static void toHex(const unsigned char digest[kDigestBytes], char out[2 * kDigestBytes + 1]);

private:
    evp_md_ctx_st* m_pContext;
};

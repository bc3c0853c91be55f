/*
 * Turns JSON text into a checked manifest, renders it back to text, and signs or verifies it with
 * Ed25519 through OpenSSL. parse() fills the fields and checks their form only; whether they come
 * from the key holder is settled by verify(), which needs a parsed object. Signing and verifying
 * both work on canonicalText(), rebuilt from the fields, so whitespace and member order in the
 * JSON file don't affect the signature. A signer fills the fields, calls sign(), then takes
 * fileText(). Failures come back as false, in most methods with a reason in error.
 */
#include "Engine/AssetsManifest.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <vector>

namespace engine {

namespace {

constexpr size_t kVersionBytes = 32;
// Raw byte counts; the hex form in manifests and options is twice as long, so a signature is 128
// digits and a public key 64.
constexpr size_t kSignatureBytes = 64;
constexpr size_t kPublicKeyBytes = 32;

// Accepts lower-case digits only, unlike FromHex, so a hash or signature has a single accepted
// spelling.
bool IsHex(const std::string_view text, const size_t length) {
    if (text.size() != length) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Takes digits of either case, so a public key may be given in upper case. On false, out may be
// cleared or hold the bytes decoded so far, so use it only after true.
bool FromHex(const std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto nibble = [](const char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high half: "a3" gives 10 and 3, and 10 << 4 | 3 is 163.
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

// Writes lower-case digits because verify() passes the signature through IsHex, which refuses
// upper case.
std::string ToHex(const unsigned char* bytes, const size_t n) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

// Accepts digit groups joined by single dots, such as "1.10.2". compareVersions subtracts '0' from
// every character that isn't a dot, so it relies on this form.
bool IsVersion(const std::string_view v) {
    if (v.empty() || v.size() > kVersionBytes || v.front() == '.' || v.back() == '.') return false;
    for (size_t i = 0; i < v.size(); ++i) {
        // Reading v[i - 1] is in range because a leading dot was refused above, so i is at least 1
        // when v[i] is a dot.
        if (v[i] == '.' && v[i - 1] == '.') return false;
        if (v[i] != '.' && (v[i] < '0' || v[i] > '9')) return false;
    }
    return true;
}

// An absent optional member returns true and leaves out as it was; a present one must have the
// right type and length even when optional. The limit counts bytes, not characters.
bool ReadString(const rapidjson::Value& object, const char* key, const bool required,
                const size_t maxBytes, std::string& out, std::string& error) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) {
        if (required) error = std::string("no \"") + key + "\"";
        return !required;
    }
    if (!found->value.IsString() || found->value.GetStringLength() > maxBytes) {
        error = std::string("\"") + key + "\" must be a string of at most " +
                std::to_string(maxBytes) + " bytes";
        return false;
    }
    // Copies by length, so a string with an embedded zero character isn't cut short before the
    // later checks see it.
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return true;
}

// These deleters let unique_ptr release the OpenSSL objects on every early return.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

// Accepts relative paths with '/' between segments. Empty, "." and ".." segments are refused, so
// joining the name to a folder can't climb out through "..".
bool AssetsManifest::isSafePath(const std::string_view path) {
    if (path.empty() || path.size() > kMaxPathBytes || path.front() == '/') return false;
    size_t start = 0;
    // The <= matters: for "a/" the second round starts at 2, equal to the size, and sees an empty
    // segment, so a trailing slash is refused. For "a/b" start goes 0, 2, 4 and the loop ends.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (const char c : segment)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) return false;
        start = end + 1;
    }
    return true;
}

// The scheme must be lower case. Only the first character after it is checked as a host start; the
// rest is merely kept free of spaces, control characters and backslashes.
bool AssetsManifest::isHttpUrl(const std::string_view url) {
    size_t rest = 0;
    if (url.substr(0, 7) == "http://")
        rest = 7;
    else if (url.substr(0, 8) == "https://")
        rest = 8;
    else
        return false;
    // The test for an empty remainder must come before url[rest] is read.
    if (url.size() > kMaxUrlBytes || url.size() == rest) return false;
    const char first = url[rest];
    if (first == '/' || first == ':' || first == '@' || first == '?' || first == '#') return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

// Compares group by group as numbers, so "1.10" is newer than "1.9". A missing group counts as 0,
// which makes "1.2" equal to "1.2.0". Returns -1, 0 or 1.
int AssetsManifest::compareVersions(const std::string_view a, const std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        uint64_t x = 0, y = 0;
        // Digits stop being added once the value reaches 2^40, which keeps x * 10 + 9 far below
        // the 64-bit limit. Very long groups may therefore compare equal when only their later
        // digits differ.
        for (; i < a.size() && a[i] != '.'; ++i)
            if (x < (1ull << 40)) x = x * 10 + static_cast<uint64_t>(a[i] - '0');
        for (; j < b.size() && b[j] != '.'; ++j)
            if (y < (1ull << 40)) y = y * 10 + static_cast<uint64_t>(b[j] - '0');
        if (x != y) return x < y ? -1 : 1;
        // Steps over the dot. An index may pass the end of the shorter text, where the inner loop
        // no longer runs and the group stays 0.
        ++i;
        ++j;
    }
    return 0;
}

// Starts from an empty manifest, so nothing from an earlier parse remains. On false the fields
// read before the error stay set, so the object shouldn't be used. Unknown members are ignored.
bool AssetsManifest::parse(const std::string_view text, std::string& error) {
    *this = AssetsManifest{};
    if (text.size() > kMaxBytes) {
        error = "the manifest is larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                " at byte " + std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        error = "the manifest is not a JSON object";
        return false;
    }
    if (!ReadString(doc, "version", true, kVersionBytes, version, error)) return false;
    if (!IsVersion(version)) {
        error = "\"version\" must be numbers joined by dots";
        return false;
    }
    for (const auto& [key, out] :
         {std::pair{"packageUrl", &packageUrl}, std::pair{"remoteManifestUrl", &remoteManifestUrl},
          std::pair{"remoteVersionUrl", &remoteVersionUrl}}) {
        if (!ReadString(doc, key, false, kMaxUrlBytes, *out, error)) return false;
        // An empty URL counts the same as a missing one.
        if (!out->empty() && !isHttpUrl(*out)) {
            error = std::string("\"") + key + "\" must be an http or https URL with a host";
            return false;
        }
    }
    // Only the length is checked here, and a missing signature is accepted, so an unsigned
    // manifest can be parsed before sign(). verify() insists on the full 128 digits.
    if (!ReadString(doc, "signature", false, 2 * kSignatureBytes, signature, error)) return false;

    const auto list = doc.FindMember("assets");
    // A manifest without "assets" is valid and has an empty list.
    if (list == doc.MemberEnd()) return true;
    if (!list->value.IsObject()) {
        error = "\"assets\" must be an object";
        return false;
    }
    if (list->value.MemberCount() > kMaxAssets) {
        error = "more than " + std::to_string(kMaxAssets) + " assets";
        return false;
    }
    for (const auto& member : list->value.GetObject()) {
        const std::string name(member.name.GetString(), member.name.GetStringLength());
        const std::string where = "asset \"" + name + "\": ";
        if (!isSafePath(name)) {
            error = where + "not a safe relative path";
            return false;
        }
        if (!member.value.IsObject()) {
            error = where + "must be an object";
            return false;
        }
        ManifestAsset asset;
        if (!ReadString(member.value, "sha256", true, 64, asset.sha256, error) ||
            !IsHex(asset.sha256, 64)) {
            error = where + "\"sha256\" must be 64 lower-case hex digits";
            return false;
        }
        const auto size = member.value.FindMember("size");
        // IsUint64 also turns away negative numbers and fractions.
        if (size == member.value.MemberEnd() || !size->value.IsUint64() ||
            size->value.GetUint64() > kMaxAssetBytes) {
            error = where + "\"size\" must be a byte count up to " + std::to_string(kMaxAssetBytes);
            return false;
        }
        asset.size = size->value.GetUint64();
        const auto packed = member.value.FindMember("compressed");
        if (packed != member.value.MemberEnd()) {
            if (!packed->value.IsBool()) {
                error = where + "\"compressed\" must be true or false";
                return false;
            }
            asset.compressed = packed->value.GetBool();
        }
        // RapidJSON keeps repeated member names, so a duplicate reaches this point; emplace won't
        // replace the first entry, and the manifest is refused rather than one entry being picked.
        if (!assets.emplace(name, asset).second) {
            error = where + "listed twice";
            return false;
        }
    }
    return true;
}

// The exact bytes that are signed. Signer and verifier must produce them identically, so changing
// the keys, their order or the formatting invalidates existing signatures. A new field has to be
// written here too, or the signature won't cover it. The signature itself is left out, since it
// can't sign itself.
std::string AssetsManifest::canonicalText() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("version");
    w.String(version.c_str(), static_cast<rapidjson::SizeType>(version.size()));
    for (const auto& [key, value] :
         {std::pair{"packageUrl", &packageUrl}, std::pair{"remoteManifestUrl", &remoteManifestUrl},
          std::pair{"remoteVersionUrl", &remoteVersionUrl}}) {
        // Empty URLs are written as well: version "1.2" alone gives
        // {"version":"1.2","packageUrl":"","remoteManifestUrl":"","remoteVersionUrl":"","assets":{}}.
        w.Key(key);
        w.String(value->c_str(), static_cast<rapidjson::SizeType>(value->size()));
    }
    w.Key("assets");
    w.StartObject();
    for (const auto& [name, asset] : assets) {
        w.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        w.StartObject();
        w.Key("sha256");
        w.String(asset.sha256.c_str());
        w.Key("size");
        w.Uint64(asset.size);
        w.Key("compressed");
        w.Bool(asset.compressed);
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string AssetsManifest::fileText() const {
    std::string text = canonicalText();
    // canonicalText() ends with the brace of the outer object, so removing one character reopens
    // it for the signature member.
    text.pop_back();  // the closing brace
    text += ",\"signature\":\"" + signature + "\"}";
    return text;
}

bool AssetsManifest::verify(const std::string_view publicKeyHex, std::string& error) const {
    std::vector<unsigned char> key, sig;
    if (!FromHex(publicKeyHex, key) || key.size() != kPublicKeyBytes) {
        error = "no usable public key (64 hex digits expected)";
        return false;
    }
    // The IsHex check guarantees 64 bytes in sig and comes first because FromHex alone would take
    // other lengths and upper case.
    if (!IsHex(signature, 2 * kSignatureBytes) || !FromHex(signature, sig)) {
        error = "the manifest carries no signature";
        return false;
    }
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing; OpenSSL accepts it only
    // through the one-shot call below, not through piecewise updates.
    if (pkey == nullptr || ctx == nullptr ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
        error = "the public key is not an Ed25519 key";
        return false;
    }
    const std::string text = canonicalText();
    // Only 1 means a match. A mismatch gives 0 and other errors may be negative, so testing for
    // non-zero would let errors pass.
    if (EVP_DigestVerify(ctx.get(), sig.data(), sig.size(),
                         reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
        error = "the manifest's signature does not match";
        return false;
    }
    return true;
}

// Derives the public key from the private one, so the two can't disagree. publicKeyHex is left
// alone on failure.
bool AssetsManifest::publicKeyOf(const std::string_view privateKeyPem, std::string& publicKeyHex) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    unsigned char raw[kPublicKeyBytes];
    // Goes in as the buffer's size and comes back as the number of bytes written.
    size_t length = sizeof raw;
    if (pkey == nullptr || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519 ||
        EVP_PKEY_get_raw_public_key(pkey.get(), raw, &length) != 1)
        return false;
    publicKeyHex = ToHex(raw, length);
    return true;
}

bool AssetsManifest::generateKeyPair(std::string& privateKeyPem, std::string& publicKeyHex) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (ctx == nullptr || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        return false;
    // Takes ownership at once, so the returns below free the key.
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(raw);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher means the PEM text isn't encrypted, so the caller receives the private key
    // in the clear.
    if (bio == nullptr ||
        PEM_write_bio_PrivateKey(bio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    char* data = nullptr;
    // The pointer refers to memory owned by bio, so the text is copied out before bio is released.
    const long length = BIO_get_mem_data(bio.get(), &data);
    privateKeyPem.assign(data, static_cast<size_t>(length));
    // Reading the new PEM back also proves that it can be loaded again. If this fails,
    // privateKeyPem is already filled.
    return publicKeyOf(privateKeyPem, publicKeyHex);
}

// Call it after all other fields are set: a later change to any of them makes verify() fail until
// the manifest is signed again. On failure the previous signature stays.
bool AssetsManifest::sign(const std::string_view privateKeyPem, std::string& error) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (pkey == nullptr || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) {
        error = "the private key is not an Ed25519 key in PEM form";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    const std::string text = canonicalText();
    unsigned char sig[kSignatureBytes];
    size_t length = sizeof sig;
    if (ctx == nullptr ||
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &length, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1) {
        error = "signing failed";
        return false;
    }
    signature = ToHex(sig, length);
    return true;
}

}  // namespace engine

#pragma once
// The resource manifest: a JSON object naming the resources' version, where
// to fetch them and, for each file, its SHA-256 and size. A file marked
// "compressed" is a zip package unpacked into the storage folder.
//
//   { "version": "1.2.0",
//     "packageUrl": "https://res.example/1.2.0/",
//     "remoteManifestUrl": "https://res.example/project.manifest",
//     "remoteVersionUrl": "https://res.example/version.manifest",
//     "assets": { "Game/sprGameBg.png": { "sha256": "<64 hex>", "size": 1234 },
//                 "pack/voices.zip": { "sha256": "...", "size": 99, "compressed": true } },
//     "signature": "<128 hex: Ed25519 over the canonical text>" }
//
// The canonical text is the object without "signature", written compactly
// with its members in this order: version, packageUrl, remoteManifestUrl,
// remoteVersionUrl, assets (names sorted; each sha256, size, compressed).
// Every value is checked on reading: a malformed manifest is refused whole.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct ManifestAsset {
    std::string sha256;  // 64 lower-case hex digits
    uint64_t size = 0;
    bool compressed = false;
};

class AssetsManifest {
public:
    static constexpr size_t kMaxBytes = 4u * 1024u * 1024u;
    static constexpr size_t kMaxAssets = 20000;
    static constexpr uint64_t kMaxAssetBytes = 512ull * 1024 * 1024;
    static constexpr size_t kMaxPathBytes = 240;
    static constexpr size_t kMaxUrlBytes = 1024;

    // False with a reason when the text is not a valid manifest.
    bool parse(std::string_view text, std::string& error);

    std::string canonicalText() const;
    // The whole file: the canonical members plus the signature.
    std::string fileText() const;

    // Ed25519 over the canonical text with a 32-byte public key given in hex.
    bool verify(std::string_view publicKeyHex, std::string& error) const;
    // Signs with a private key in PEM form (the manifest tool).
    bool sign(std::string_view privateKeyPem, std::string& error);

    // A new Ed25519 key pair: the private key in PEM form, the public key as
    // 64 hex digits (what the client's setting holds).
    static bool generateKeyPair(std::string& privateKeyPem, std::string& publicKeyHex);
    static bool publicKeyOf(std::string_view privateKeyPem, std::string& publicKeyHex);

    // "1.10.2" > "1.9"; missing parts count as 0.
    static int compareVersions(std::string_view a, std::string_view b);
    // A relative path of safe segments: no "..", ".", empty segment,
    // backslash, control character or leading '/'.
    static bool isSafePath(std::string_view path);
    static bool isHttpUrl(std::string_view url);

    std::string version;
    std::string packageUrl;
    std::string remoteManifestUrl;
    std::string remoteVersionUrl;
    std::map<std::string, ManifestAsset> assets;
    std::string signature;  // hex
};

}  // namespace engine

// The resource manifest reader fed arbitrary text: it refuses or reads a
// manifest whose every value is within its limits, and what it reads writes
// back to a text that reads the same. The signature check never passes for
// made-up input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Engine/AssetsManifest.h"

namespace {
void Check(const bool condition) {
    if (!condition) std::abort();
}
constexpr const char* kPublicKey =
    "fef86d4a9305a4357628a41fd79a6d4f8f47b6c9ff0cce2c6472c416c5c8d764";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::AssetsManifest manifest;
    std::string error;
    if (!manifest.parse(text, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(manifest.assets.size() <= engine::AssetsManifest::kMaxAssets);
    for (const auto& [name, asset] : manifest.assets) {
        Check(engine::AssetsManifest::isSafePath(name));
        Check(asset.sha256.size() == 64);
        Check(asset.size <= engine::AssetsManifest::kMaxAssetBytes);
    }
    engine::AssetsManifest again;
    Check(again.parse(manifest.fileText(), error));
    Check(again.canonicalText() == manifest.canonicalText());
    Check(!manifest.verify(kPublicKey, error));
    engine::AssetsManifest::compareVersions(manifest.version, "1.0.0");
    return 0;
}

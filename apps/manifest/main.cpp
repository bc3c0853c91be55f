// zevad-manifest: makes the signing key of a resource release and builds the
// release's signed manifest from a folder of files.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/AssetsManager.h"
#include "Engine/AssetsManifest.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: zevad-manifest COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  keygen --key FILE      make an Ed25519 signing key (PEM, mode 0600) and print its\n"
    "                         public key: the 64 hex digits for the client's setting\n"
    "                         \"AssetsPublicKey\"\n"
    "  pubkey --key FILE      print the public key of a signing key\n"
    "  build --root DIR --version V --package-url URL --key FILE [options]\n"
    "                         list every file below DIR with its size and SHA-256, sign the\n"
    "                         list and write the manifest\n"
    "  verify --manifest FILE --public-key HEX\n"
    "                         check a manifest and its signature\n"
    "\n"
    "build options:\n"
    "  --remote-manifest-url URL   where clients fetch the newest manifest\n"
    "  --remote-version-url URL    where clients fetch the version file\n"
    "  --compressed NAME           a file below DIR that is a zip package to unpack (repeat)\n"
    "  --out FILE                  the manifest (default DIR/project.manifest)\n"
    "  --version-out FILE          also write the version file there\n"
    "  --help, --version\n";

struct Options {
    std::string command, key, root, version, packageUrl, remoteManifestUrl, remoteVersionUrl, out,
        versionOut, manifest, publicKey;
    std::set<std::string> compressed;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "zevad-manifest: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "zevad-manifest: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

int Keygen(const Options& o) {
    if (o.key.empty()) return Usage("keygen needs --key FILE");
    if (fs::exists(o.key)) return Fail(o.key + " exists already; it is not overwritten");
    std::string pem, hex;
    if (!engine::AssetsManifest::generateKeyPair(pem, hex)) return Fail("cannot make a key");
    {
        std::ofstream create(o.key, std::ios::binary);
        if (!create) return Fail("cannot write " + o.key);
    }
    fs::permissions(o.key, fs::perms::owner_read | fs::perms::owner_write);
    if (!WriteFile(o.key, pem)) return Fail("cannot write " + o.key);
    std::printf("%s\n", hex.c_str());
    return 0;
}

int Pubkey(const Options& o) {
    std::string pem, hex;
    if (o.key.empty()) return Usage("pubkey needs --key FILE");
    if (!ReadFile(o.key, pem)) return Fail("cannot read " + o.key);
    if (!engine::AssetsManifest::publicKeyOf(pem, hex))
        return Fail(o.key + " is not an Ed25519 private key in PEM form");
    std::printf("%s\n", hex.c_str());
    return 0;
}

int Build(const Options& o) {
    if (o.root.empty() || o.version.empty() || o.packageUrl.empty() || o.key.empty())
        return Usage("build needs --root, --version, --package-url and --key");
    if (!fs::is_directory(o.root)) return Fail(o.root + " is not a folder");
    std::string pem;
    if (!ReadFile(o.key, pem)) return Fail("cannot read " + o.key);
    const std::string out = o.out.empty() ? (fs::path(o.root) / "project.manifest").string() : o.out;

    engine::AssetsManifest manifest;
    manifest.version = o.version;
    manifest.packageUrl = o.packageUrl;
    manifest.remoteManifestUrl = o.remoteManifestUrl;
    manifest.remoteVersionUrl = o.remoteVersionUrl;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(o.root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = fs::relative(it->path(), o.root).generic_string();
        if (fs::equivalent(it->path(), out, ec) || name == "project.manifest" ||
            name == "version.manifest")
            continue;
        if (!engine::AssetsManifest::isSafePath(name))
            return Fail("the file name " + name + " cannot travel in a manifest");
        const std::string hash = engine::AssetsManager::sha256File(it->path().string());
        if (hash.empty()) return Fail("cannot read " + it->path().string());
        manifest.assets[name] = {hash, static_cast<uint64_t>(it->file_size()),
                                 o.compressed.count(name) > 0};
    }
    if (ec) return Fail("cannot list " + o.root + ": " + ec.message());
    for (const auto& name : o.compressed)
        if (manifest.assets.count(name) == 0) return Fail("--compressed " + name + ": no such file");

    // What the client reads back must be what we wrote.
    std::string error;
    if (!manifest.sign(pem, error)) return Fail(error);
    engine::AssetsManifest check;
    if (!check.parse(manifest.fileText(), error)) return Fail("the manifest does not read back: " + error);
    if (!WriteFile(out, manifest.fileText())) return Fail("cannot write " + out);
    if (!o.versionOut.empty()) {
        engine::AssetsManifest version;
        version.version = o.version;
        if (!WriteFile(o.versionOut, version.fileText())) return Fail("cannot write " + o.versionOut);
    }
    std::printf("%s: version %s, %zu files, signed\n", out.c_str(), o.version.c_str(),
                manifest.assets.size());
    return 0;
}

int Verify(const Options& o) {
    if (o.manifest.empty() || o.publicKey.empty())
        return Usage("verify needs --manifest and --public-key");
    std::string text, error;
    if (!ReadFile(o.manifest, text)) return Fail("cannot read " + o.manifest);
    engine::AssetsManifest manifest;
    if (!manifest.parse(text, error)) return Fail(o.manifest + ": " + error);
    if (!manifest.verify(o.publicKey, error)) return Fail(o.manifest + ": " + error);
    std::printf("%s: version %s, %zu files, signature good\n", o.manifest.c_str(),
                manifest.version.c_str(), manifest.assets.size());
    return 0;
}

}  // namespace

int main(const int argc, char** argv) {
    Options o;
    const std::map<std::string, std::string*> values = {
        {"--key", &o.key},
        {"--root", &o.root},
        {"--version", &o.version},
        {"--package-url", &o.packageUrl},
        {"--remote-manifest-url", &o.remoteManifestUrl},
        {"--remote-version-url", &o.remoteVersionUrl},
        {"--out", &o.out},
        {"--version-out", &o.versionOut},
        {"--manifest", &o.manifest},
        {"--public-key", &o.publicKey},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version" && o.command.empty()) {
            std::puts("zevad-manifest 1.0");
            return 0;
        }
        if (arg == "--compressed" || values.count(arg) > 0) {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--compressed")
                o.compressed.insert(value);
            else
                *values.at(arg) = value;
            continue;
        }
        if (arg.rfind("--", 0) == 0) return Usage("unknown option " + arg);
        if (!o.command.empty()) return Usage("unexpected argument " + arg);
        o.command = arg;
    }
    for (const auto& [flag, url] : {std::pair{"--package-url", &o.packageUrl},
                                    std::pair{"--remote-manifest-url", &o.remoteManifestUrl},
                                    std::pair{"--remote-version-url", &o.remoteVersionUrl}})
        if (!url->empty() && !engine::AssetsManifest::isHttpUrl(*url))
            return Usage(std::string(flag) + " " + *url + ": not an http or https URL with a host");
    if (o.command == "keygen") return Keygen(o);
    if (o.command == "pubkey") return Pubkey(o);
    if (o.command == "build") return Build(o);
    if (o.command == "verify") return Verify(o);
    return Usage(o.command.empty() ? "no command" : "unknown command " + o.command);
}

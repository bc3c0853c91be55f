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

#include "Base/CommandLine.h"
#include "Engine/AssetsManager.h"
#include "Engine/AssetsManifest.h"

namespace fs = std::filesystem;

namespace {

// The command word and the option values. A string stays empty when its option was not given, and
// each command tests just the ones it needs, so emptiness is the sole mark of "missing".
struct Options {
    std::string command, key, root, version, packageUrl, remoteManifestUrl, remoteVersionUrl, out,
        versionOut, manifest, publicKey;
    std::set<std::string> compressed;
};

// Prints to standard error and hands back exit code 1, so a command can end with "return
// Fail(...)". Usage does the same for bad arguments with its own code.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zevad-manifest: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "zevad-manifest: %s (try --help)\n", message.c_str());
    return base::CommandLine::kExitUsage;
}

// Reads in binary mode, so the bytes arrive unchanged. False means the file could not be opened;
// an empty file gives true and an empty string.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Replaces what the file held. The flush comes before the state is tested, because a full disk may
// show up when the buffer goes out and not at write(). A failed open ends in false too.
bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

int Keygen(const Options& o) {
    if (o.key.empty()) return Usage("keygen needs --key FILE");
    // An overwritten private key cannot be had back, and clients holding its public key would
    // reject whatever a new key signs.
    if (fs::exists(o.key)) return Fail(o.key + " exists already; it is not overwritten");
    std::string pem, hex;
    if (!engine::AssetsManifest::generateKeyPair(pem, hex)) return Fail("cannot make a key");
    {
        // The file is first made empty and closed, so that its mode can be narrowed before a byte
        // of the key is in it. WriteFile then truncates this same file, which keeps the mode.
        std::ofstream create(o.key, std::ios::binary);
        if (!create) return Fail("cannot write " + o.key);
    }
    // Replaces the whole mode, giving 0600. This overload throws on failure, so the key is not
    // written in that case.
    fs::permissions(o.key, fs::perms::owner_read | fs::perms::owner_write);
    if (!WriteFile(o.key, pem)) return Fail("cannot write " + o.key);
    std::printf("%s\n", hex.c_str());
    return 0;
}

// Works the public key out from the private one, so it can be printed again at any time without
// having been stored.
int Pubkey(const Options& o) {
    std::string pem, hex;
    if (o.key.empty()) return Usage("pubkey needs --key FILE");
    if (!ReadFile(o.key, pem)) return Fail("cannot read " + o.key);
    if (!engine::AssetsManifest::publicKeyOf(pem, hex))
        return Fail(o.key + " is not an Ed25519 private key in PEM form");
    std::printf("%s\n", hex.c_str());
    return 0;
}

// Lists and hashes the files, signs the list, parses the result again and writes it last. A
// failure up to that point leaves an earlier manifest as it was.
int Build(const Options& o) {
    if (o.root.empty() || o.version.empty() || o.packageUrl.empty() || o.key.empty())
        return Usage("build needs --root, --release, --package-url and --key");
    if (!fs::is_directory(o.root)) return Fail(o.root + " is not a folder");
    std::string pem;
    if (!ReadFile(o.key, pem)) return Fail("cannot read " + o.key);
    // By default the manifest lands inside the folder being listed, so the walk below has to leave
    // it out.
    const std::string out =
        o.out.empty() ? (fs::path(o.root) / "project.manifest").string() : o.out;

    engine::AssetsManifest manifest;
    manifest.version = o.version;
    manifest.packageUrl = o.packageUrl;
    manifest.remoteManifestUrl = o.remoteManifestUrl;
    manifest.remoteVersionUrl = o.remoteVersionUrl;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(o.root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Folders get no entry of their own; they show up in the names of their files. A link to a
        // regular file counts as a file, while linked folders are not entered.
        if (!it->is_regular_file()) continue;
        // The key in the manifest: relative to the root, with "/" on every platform. With root
        // "rel", the file rel/img/a.png becomes "img/a.png".
        const std::string name = fs::relative(it->path(), o.root).generic_string();
        // A manifest cannot hold its own hash. The two fixed names are skipped at the top level
        // alone: "sub/project.manifest" is listed. When the output does not exist yet, the
        // comparison may set ec; the iterator's increment sets it anew before the loop tests it.
        if (fs::equivalent(it->path(), out, ec) || name == "project.manifest" ||
            name == "version.manifest")
            continue;
        if (!engine::AssetsManifest::isSafePath(name))
            return Fail("the file name " + name + " cannot travel in a manifest");
        const std::string hash = engine::AssetsManager::sha256File(it->path().string());
        if (hash.empty()) return Fail("cannot read " + it->path().string());
        // The last field says whether --compressed named this file. The names must match exactly,
        // in the relative form with "/".
        manifest.assets[name] = {hash, static_cast<uint64_t>(it->file_size()),
                                 o.compressed.count(name) > 0};
    }
    // An error ends the loop just as the last file does; ec tells the two apart, so that half a
    // list is not signed.
    if (ec) return Fail("cannot list " + o.root + ": " + ec.message());
    // Can run only after the walk, when all names are known. A mistyped name stops the build
    // instead of sending a package out unmarked.
    for (const auto& name : o.compressed)
        if (manifest.assets.count(name) == 0)
            return Fail("--compressed " + name + ": no such file");

    // What the client reads back must be what we wrote.
    std::string error;
    if (!manifest.sign(pem, error)) return Fail(error);
    engine::AssetsManifest check;
    if (!check.parse(manifest.fileText(), error))
        return Fail("the manifest does not read back: " + error);
    if (!WriteFile(out, manifest.fileText())) return Fail("cannot write " + out);
    // The version file is a manifest in which only the version is set.
    if (!o.versionOut.empty()) {
        engine::AssetsManifest version;
        version.version = o.version;
        if (!WriteFile(o.versionOut, version.fileText()))
            return Fail("cannot write " + o.versionOut);
    }
    std::printf("%s: version %s, %zu files, signed\n", out.c_str(), o.version.c_str(),
                manifest.assets.size());
    return 0;
}

// Checks the manifest's form first, then its signature against the given key. The release's files
// are not opened, so their hashes are not compared here.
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
    std::vector<std::string> words;
    base::CommandLine line("zevad-manifest", "COMMAND [OPTIONS]",
                           "Signing keys and signed manifests of resource releases.");
    // Makes a handler that checks a URL and stores it in the given string. Handlers answer with an
    // empty string for "accepted" and otherwise with the complaint. The handler keeps a reference
    // into o, so o must outlive line.Read.
    const auto url = [](std::string& out) {
        return [&out](const std::string& text) {
            if (!engine::AssetsManifest::isHttpUrl(text))
                return std::string("is not an http or https URL with a host");
            out = text;
            return std::string();
        };
    };
    line.Text("--key", "FILE", "the signing key (keygen, pubkey, build)", o.key)
        .Text("--root", "DIR", "the release's files (build)", o.root)
        .Text("--release", "V", "the release's version (build)", o.version)
        .Option("--package-url", "URL", "where clients fetch the files (build)", url(o.packageUrl))
        .Option("--remote-manifest-url", "URL", "where clients fetch the newest manifest",
                url(o.remoteManifestUrl))
        .Option("--remote-version-url", "URL", "where clients fetch the version file",
                url(o.remoteVersionUrl))
        .Option("--compressed", "NAME", "a file below DIR that is a zip package to unpack (repeat)",
                [&o](const std::string& text) {
                    o.compressed.insert(text);
                    return std::string();
                })
        .Text("--out", "FILE", "the manifest (default DIR/project.manifest)", o.out)
        .Text("--version-out", "FILE", "also write the version file there", o.versionOut)
        .Text("--manifest", "FILE", "the manifest to check (verify)", o.manifest)
        .Text("--public-key", "HEX", "the 64 hex digits of the public key (verify)", o.publicKey)
        .Words("COMMAND", 1, words)
        .Notes(
            "commands:\n"
            "  keygen --key FILE   make an Ed25519 signing key (PEM, mode 0600) and print its\n"
            "                      public key: the 64 hex digits for the client's setting\n"
            "                      \"AssetsPublicKey\"\n"
            "  pubkey --key FILE   print the public key of a signing key\n"
            "  build --root DIR --release V --package-url URL --key FILE\n"
            "                      list every file below DIR with its size and SHA-256, sign\n"
            "                      the list and write the manifest\n"
            "  verify --manifest FILE --public-key HEX\n"
            "                      check a manifest and its signature")
        .ExitCodes(
            {{0, "done"}, {1, "the command failed (the message says why)"}, {2, "bad arguments"}});
    int nExit = 0;
    if (!line.Read(argc, argv, nExit)) return nExit;
    if (!words.empty()) o.command = words[0];
    if (o.command == "keygen") return Keygen(o);
    if (o.command == "pubkey") return Pubkey(o);
    if (o.command == "build") return Build(o);
    if (o.command == "verify") return Verify(o);
    return Usage(o.command.empty() ? "no command" : "unknown command " + o.command);
}

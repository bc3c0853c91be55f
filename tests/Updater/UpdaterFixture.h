/*
 * Describes an installed and an offered release with the same Release type, so a test controls
 * exactly how the two differ. Manifest() turns a Release into hashes, sizes and addresses,
 * Signed() signs the result, and Package() or Offer() puts it on disk or on the server. The code
 * under test then downloads into m_storage, and installed() reads a file back through the search
 * paths. A derived fixture calls this SetUp() before its own steps, because the keys and paths are
 * set there.
 */
#pragma once
// Packaged resources, a writable storage folder and a file server holding a
// newer, signed release. The engine runs on manual frames; wait() pumps them
// (the asset manager's events arrive on the main thread) until a condition
// holds.

#include <openssl/evp.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Base/FileUtils.h"
#include "Engine/AssetsManager.h"
#include "Engine/AssetsManifest.h"
#include "Engine/EngineFixture.h"
#include "FileServer.h"

class UpdaterTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A static local: the key pair is generated once per process and reused by later tests, so
        // their signatures keep matching m_publicHex.
        static const std::pair<std::string, std::string> keys = [] {
            std::pair<std::string, std::string> k;
            engine::AssetsManifest::generateKeyPair(k.first, k.second);
            return k;
        }();
        m_privatePem = keys.first;
        m_publicHex = keys.second;
        m_packaged = (m_dir / "packaged").string() + "/";
        m_storage = (m_dir / "writable" / "res").string() + "/";
        std::filesystem::create_directories(m_packaged);
        // Storage comes before the packaged folder, so a downloaded file hides the packaged one of
        // the same name. That is how installed() goes from "old a" to "new a".
        base::FileUtils::SetSearchPaths({m_storage, m_packaged});
    }

    static std::string Sha256(const std::string& data) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
        static const char* const kDigits = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            // High half first, then the low one: the byte 0x3f becomes "3f", and the 32 bytes of a
            // SHA-256 give 64 characters.
            hex.push_back(kDigits[digest[i] >> 4]);
            hex.push_back(kDigits[digest[i] & 15]);
        }
        return hex;
    }

    // A zip holding the entries.
    std::string Zip(const std::map<std::string, std::string>& entries) {
        const std::string path = (m_dir / "made.zip").string();
        std::filesystem::remove(path);
        int error = 0;
        zip_t* const archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto& [name, data] : entries) {
            // The final 0 leaves the memory with the caller. libzip reads it only in zip_close(),
            // so the data must stay alive until then, which the map passed by reference ensures.
            zip_source_t* const source = zip_source_buffer(archive, data.data(), data.size(), 0);
            zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        }
        zip_close(archive);
        std::string bytes;
        base::FileUtils::ReadText(path, bytes);
        return bytes;
    }

    struct Release {
        std::string version;
        std::map<std::string, std::string> files;  // name -> content
        std::vector<std::string> packages;         // names among files that are zips
    };

    engine::AssetsManifest Manifest(const Release& release) const {
        engine::AssetsManifest m;
        m.version = release.version;
        // The address carries the version, so releases do not share paths on the server:
        // files/1.1.0/Game/a.txt. Offer() has to build the same path.
        m.packageUrl = m_server.url("files/" + release.version + "/");
        m.remoteManifestUrl = m_server.url("project.manifest");
        m.remoteVersionUrl = m_server.url("version.manifest");
        for (const auto& [name, data] : release.files) {
            engine::ManifestAsset asset{Sha256(data), data.size(), false};
            // The |= keeps an earlier match: with packages x.zip and y.zip, the asset x.zip stays
            // marked after it is compared with y.zip.
            for (const auto& p : release.packages) asset.compressed |= p == name;
            m.assets[name] = asset;
        }
        return m;
    }

    // Signs its own copy, so the caller's manifest stays unsigned. A failure is reported to the
    // test, but the text is returned all the same.
    std::string Signed(engine::AssetsManifest m) const {
        std::string error;
        EXPECT_TRUE(m.sign(m_privatePem, error)) << error;
        return m.fileText();
    }

    // The installed release: files and manifest in the packaged folder.
    void Package(const Release& release) {
        for (const auto& [name, data] : release.files) writeFile("packaged/" + name, data);
        writeFile("packaged/project.manifest", Signed(Manifest(release)));
    }

    // The release the server offers.
    void Offer(const Release& release) {
        for (const auto& [name, data] : release.files)
            m_server.put("files/" + release.version + "/" + name, data);
        m_server.put("project.manifest", Signed(Manifest(release)));
        // The version manifest carries only the version number and is not signed; the signed list
        // of files is project.manifest.
        engine::AssetsManifest version;
        version.version = release.version;
        m_server.put("version.manifest", version.fileText());
    }

    std::unique_ptr<engine::AssetsManager> Manager() {
        engine::AssetsManager::Options options;
        options.publicKeyHex = m_publicHex;
        // Well below the 10000 ms that wait() allows by default, so a stalled transfer can end
        // before the wait does.
        options.stallTimeoutMs = 2000;
        return std::make_unique<engine::AssetsManager>(
            base::FileUtils::FullPath("project.manifest"), m_storage, options);
    }

    template <typename Pred>
    bool wait(Pred done, const int ms = 10000) {
        // The default 10000 ms gives 2000 rounds of one 5 ms frame and a 5 ms sleep. The time
        // spent inside the frames comes on top, so the real limit is somewhat longer. The
        // condition is tested after a frame, never before the first one.
        for (int i = 0; i < ms / 5; ++i) {
            director().frame(0.005f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string installed(const std::string& name) {
        std::string text;
        base::FileUtils::ReadText(name, text);
        return text;
    }

    // gtest builds a new fixture object for each test, so files, cuts and the request log start
    // empty.
    FileServer m_server;
    std::string m_privatePem, m_publicHex;
    std::string m_packaged, m_storage;
};

/*
 * Checks an update from the offered manifest to the installed files, with a test server holding
 * the new release. The fixture installs an old release, a test offers a newer one, and a listener
 * gathers the manager's events in one vector that the waits and checks read. That vector has to be
 * cleared between runs, or an earlier ending would satisfy the next wait. The tests look at three
 * things together: the events, the requests the server saw and the files in storage. The last test
 * needs no server and feeds texts straight to the manifest parser.
 */
#include <any>
#include <set>

#include "Engine/Director.h"
#include "UpdaterFixture.h"

using namespace engine;
using Code = AssetsEvent::Code;

namespace {

class Assets : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        m_old = {"1.0.0", {{"Game/a.txt", "old a"}, {"src/main.lua", "v = 1"}}, {}};
        // The three files stand for three cases: a.txt changes, main.lua stays the same and
        // big.bin is new. At 200000 bytes big.bin is also long enough to be cut partway in the
        // resume test.
        m_new = {"1.1.0",
                 {{"Game/a.txt", "new a"},
                  {"src/main.lua", "v = 1"},
                  {"Game/big.bin", std::string(200000, 'b')}},
                 {}};
        Package(m_old);
    }

    // The listener captures this and appends to events, so managers listened to in one test share
    // the vector. The cast throws if the event carries anything but an AssetsEvent.
    void listen(AssetsManager& manager) {
        director().events().addCustomListener(manager.eventName(), [this](const CustomEvent& e) {
            events.push_back(std::any_cast<AssetsEvent>(e.data));
        });
    }
    bool saw(const Code code) const {
        for (const auto& e : events)
            if (e.code == code) return true;
        return false;
    }
    // These codes end a run. ErrorUpdating and ErrorDecompress are left out because UpdateFailed
    // still follows them, and ErrorNoLocalManifest is not counted, so the test that expects it
    // waits for that code directly.
    bool ended() const {
        return saw(Code::UpdateFinished) || saw(Code::UpdateFailed) || saw(Code::AlreadyUpToDate) ||
               saw(Code::ErrorParseManifest) || saw(Code::ErrorDownloadManifest);
    }
    // Old events are dropped before the update starts, so ended() answers for this run alone.
    // Waiting for the manager to be idle as well lets the caller start a retry or another update
    // straight away.
    bool runUpdate(AssetsManager& manager) {
        events.clear();
        manager.update();
        return wait([&] { return ended() && !manager.isBusy(); });
    }

    Release m_old, m_new;
    std::vector<AssetsEvent> events;
};

}  // namespace

TEST_F(Assets, ANewVersionIsFoundDownloadedAndUsedOnTheNextStart) {
    Offer(m_new);
    auto manager = Manager();
    ASSERT_TRUE(manager->isLocalManifestLoaded());
    listen(*manager);
    manager->checkUpdate();
    ASSERT_TRUE(wait([&] { return saw(Code::NewVersionFound); }));

    ASSERT_TRUE(runUpdate(*manager));
    ASSERT_TRUE(saw(Code::UpdateFinished));
    // Only the changed files were fetched.
    EXPECT_EQ(m_server.count("files/1.1.0/Game/a.txt"), 1);
    EXPECT_EQ(m_server.count("files/1.1.0/Game/big.bin"), 1);
    // main.lua has the same content in both releases, so its installed copy serves and it must not
    // be requested.
    EXPECT_EQ(m_server.count("files/1.1.0/src/main.lua"), 0);
    std::set<std::string> progressed;
    float last = 0;
    for (const auto& e : events) {
        if (e.code != Code::UpdateProgression) continue;
        progressed.insert(e.assetId);
        // The manifest's own progress is a separate series and is left out here. The percentages
        // of the other events may repeat but not fall, and the last must be 100.
        if (e.assetId != AssetsManager::kManifestId) {
            EXPECT_GE(e.percent, last);
            last = e.percent;
        }
    }
    EXPECT_TRUE(progressed.count(AssetsManager::kManifestId));
    EXPECT_TRUE(progressed.count("Game/big.bin"));
    EXPECT_FLOAT_EQ(last, 100);

    // The next start finds the downloaded manifest and files first.
    manager.reset();
    // Both the packaged and the downloaded manifest exist now, and the lookup must give the one in
    // storage. Otherwise the next manager would start from 1.0.0 again.
    EXPECT_EQ(base::FileUtils::FullPath("project.manifest"), m_storage + "project.manifest");
    auto next = Manager();
    ASSERT_TRUE(next->isLocalManifestLoaded());
    EXPECT_EQ(next->localManifest().version, "1.1.0");
    EXPECT_EQ(installed("Game/a.txt"), "new a");
    EXPECT_EQ(installed("Game/big.bin").size(), 200000u);
    EXPECT_FALSE(std::filesystem::exists(m_storage + AssetsManager::kStagingFolder));
    listen(*next);
    // Installed and offered versions are now both 1.1.0, so the run ends without an update.
    ASSERT_TRUE(runUpdate(*next));
    EXPECT_TRUE(saw(Code::AlreadyUpToDate));
}

TEST_F(Assets, AFileWithAWrongHashIsRefusedAndTheOldOneKept) {
    Offer(m_new);
    // This replaces the body on the server and leaves the offered manifest as it was, so the file
    // no longer matches its entry.
    m_server.put("files/1.1.0/Game/a.txt", "evil a");  // the manifest says "new a"
    auto manager = Manager();
    listen(*manager);
    ASSERT_TRUE(runUpdate(*manager));
    EXPECT_TRUE(saw(Code::ErrorUpdating));
    EXPECT_TRUE(saw(Code::UpdateFailed));
    // Just the bad file is listed as failed, yet big.bin is not installed either: a release goes
    // in whole or not at all.
    EXPECT_EQ(manager->failedAssets(), std::vector<std::string>{"Game/a.txt"});
    EXPECT_EQ(installed("Game/a.txt"), "old a");
    EXPECT_FALSE(std::filesystem::exists(m_storage + "Game/big.bin"));  // nothing half-installed
    EXPECT_FALSE(std::filesystem::exists(m_storage + "project.manifest"));

    // Put right on the server: a retry fetches the one file and finishes.
    m_server.put("files/1.1.0/Game/a.txt", "new a");
    // The retry does not go through runUpdate, so the events are cleared by hand. The UpdateFailed
    // of the first run would otherwise end the wait at once.
    events.clear();
    manager->downloadFailedAssets();
    ASSERT_TRUE(wait([&] { return ended() && !manager->isBusy(); }));
    EXPECT_TRUE(saw(Code::UpdateFinished));
    // The count covers both runs: the copy fetched the first time is used again by the retry.
    EXPECT_EQ(m_server.count("files/1.1.0/Game/big.bin"), 1);
    EXPECT_EQ(installed("Game/a.txt"), "new a");
}

TEST_F(Assets, AManifestWhoseSignatureFailsIsRefusedWhole) {
    Offer(m_new);
    struct Case {
        const char* name;
        std::string manifest;
    };
    AssetsManifest tampered = Manifest(m_new);
    std::string error;
    ASSERT_TRUE(tampered.sign(m_privatePem, error));
    // The signature was made over the old hash, so it no longer fits the manifest's content.
    tampered.assets["Game/a.txt"].sha256 = Sha256("evil a");  // changed after signing
    std::string otherPem, otherHex;
    ASSERT_TRUE(AssetsManifest::generateKeyPair(otherPem, otherHex));
    // This one is signed correctly but with a freshly made key, which is not the key the manager
    // checks against.
    AssetsManifest foreign = Manifest(m_new);
    ASSERT_TRUE(foreign.sign(otherPem, error));
    AssetsManifest unsigned_ = Manifest(m_new);
    const Case cases[] = {{"tampered", tampered.fileText()},
                          {"another key", foreign.fileText()},
                          {"no signature", unsigned_.canonicalText()},
                          {"not JSON", "{\"version\": "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.put("project.manifest", c.manifest);
        auto manager = Manager();
        listen(*manager);
        // The server's request list grows from case to case, so the check below compares with its
        // length before this run.
        const size_t before = m_server.requests().size();
        ASSERT_TRUE(runUpdate(*manager));
        EXPECT_TRUE(saw(Code::ErrorParseManifest));
        EXPECT_FALSE(saw(Code::UpdateFinished));
        EXPECT_EQ(m_server.requests().size(), before + 1);  // the manifest only
        EXPECT_EQ(installed("Game/a.txt"), "old a");
        EXPECT_FALSE(std::filesystem::exists(m_storage + "project.manifest"));
    }
}

TEST_F(Assets, ACutDownloadLeavesTheInstalledFilesAndResumes) {
    Offer(m_new);
    // The server breaks off after 70000 of the 200000 bytes, which leaves 130000 for the retry.
    m_server.cut("files/1.1.0/Game/big.bin", 70000);
    auto manager = Manager();
    listen(*manager);
    ASSERT_TRUE(runUpdate(*manager));
    EXPECT_TRUE(saw(Code::UpdateFailed));
    EXPECT_EQ(installed("Game/a.txt"), "old a");  // staged, not installed
    EXPECT_FALSE(std::filesystem::exists(m_storage + "project.manifest"));

    events.clear();
    manager->downloadFailedAssets();
    ASSERT_TRUE(wait([&] { return ended() && !manager->isBusy(); }));
    ASSERT_TRUE(saw(Code::UpdateFinished));
    const auto requests = m_server.requests();
    // The retry must continue at the first missing byte: bytes 0 to 69999 are kept, so the range
    // starts at 70000 and is open at the end.
    EXPECT_EQ(requests.back(), "GET /files/1.1.0/Game/big.bin bytes=70000-");
    EXPECT_EQ(installed("Game/big.bin"), std::string(200000, 'b'));
    EXPECT_EQ(installed("Game/a.txt"), "new a");
    EXPECT_EQ(m_server.count("files/1.1.0/Game/a.txt"), 1);  // kept staged, not fetched again
}

TEST_F(Assets, PackagesAreUnpackedAndUnsafeEntriesRefused) {
    Release release = m_new;
    // The archive is listed twice: under files, so that it is offered like any other asset, and
    // under packages, so that it is unpacked after the download.
    release.files["pack/voices.zip"] =
        Zip({{"audio/mp3/a.mp3", "AAA"}, {"audio/mp3/deep/b.mp3", "BBB"}});
    release.packages = {"pack/voices.zip"};
    Offer(release);
    auto manager = Manager();
    listen(*manager);
    ASSERT_TRUE(runUpdate(*manager));
    ASSERT_TRUE(saw(Code::UpdateFinished));
    EXPECT_EQ(installed("audio/mp3/a.mp3"), "AAA");
    EXPECT_EQ(installed("audio/mp3/deep/b.mp3"), "BBB");
    // The archive itself does not stay in storage once its entries are installed.
    EXPECT_FALSE(std::filesystem::exists(m_storage + "pack/voices.zip"));

    // The same manager now stands at 1.1.0, so the version has to rise for the second run to
    // download anything.
    release.version = "1.2.0";
    release.files["pack/voices.zip"] = Zip({{"../../escaped.txt", "x"}, {"ok.txt", "y"}});
    Offer(release);
    ASSERT_TRUE(runUpdate(*manager));
    EXPECT_TRUE(saw(Code::ErrorDecompress));
    EXPECT_TRUE(saw(Code::UpdateFailed));
    // Two levels up from writable/res is m_dir, and two levels up from a folder directly inside it
    // is writable. Both places are checked, whichever folder the entry is resolved against.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "writable" / "escaped.txt"));
    // The harmless entry of the same archive must be missing too, because one bad path refuses the
    // whole package.
    EXPECT_FALSE(std::filesystem::exists(m_storage + "ok.txt"));
}

TEST_F(Assets, NothingToTrustOrNothingToReadMeansNoUpdate) {
    // No local manifest.
    std::filesystem::remove(m_packaged + "project.manifest");
    auto none = Manager();
    EXPECT_FALSE(none->isLocalManifestLoaded());
    listen(*none);
    none->update();
    // The wait names the code itself because ended() does not include it.
    ASSERT_TRUE(wait([&] { return saw(Code::ErrorNoLocalManifest); }));

    // A storage manifest whose signature fails is not trusted at start.
    Package(m_old);
    AssetsManifest forged = Manifest(m_new);
    std::string error;
    ASSERT_TRUE(forged.sign(m_privatePem, error));
    // Changing the version after signing breaks the signature, and 9.0.0 would otherwise be the
    // newer manifest.
    forged.version = "9.0.0";
    writeFile("writable/res/project.manifest", forged.fileText());
    // The packaged manifest has been put back, yet the manager does not fall back to it when the
    // one in storage fails.
    EXPECT_FALSE(Manager()->isLocalManifestLoaded());
}

TEST(ManifestReader, RefusesWhatIsNotAManifest) {
    // A SHA-256 hash is 64 hexadecimal digits, so this has the right form without being the hash
    // of real content.
    const std::string hash(64, 'a');
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // Builds a manifest with a single asset. Name and body go in as raw JSON, so a backslash in a
    // name needs escaping for JSON and again for C++: four in the source give one in the path.
    auto asset = [&](const std::string& name, const std::string& body) {
        return "{\"version\":\"1.0\",\"assets\":{\"" + name + "\":" + body + "}}";
    };
    const std::string good = "{\"sha256\":\"" + hash + "\",\"size\":3}";
    // The refused asset cases differ from the accepted one in a single point, either the path, the
    // hash or the size, so a failure shows which rule gave way.
    const Case cases[] = {
        {"minimal", "{\"version\":\"1\"}", true},
        {"asset", asset("Game/a.png", good), true},
        {"no version", "{\"assets\":{}}", false},
        {"letters in version", "{\"version\":\"1.0b\"}", false},
        {"array", "[1]", false},
        {"climbing path", asset("../a", good), false},
        {"inner climb", asset("a/../../b", good), false},
        {"absolute path", asset("/etc/passwd", good), false},
        {"backslash", asset("a\\\\b", good), false},
        {"empty segment", asset("a//b", good), false},
        {"short hash", asset("a", "{\"sha256\":\"abc\",\"size\":3}"), false},
        {"upper-case hash", asset("a", "{\"sha256\":\"" + std::string(64, 'A') + "\",\"size\":3}"),
         false},
        {"negative size", asset("a", "{\"sha256\":\"" + hash + "\",\"size\":-1}"), false},
        {"huge size", asset("a", "{\"sha256\":\"" + hash + "\",\"size\":1e12}"), false},
        {"text size", asset("a", "{\"sha256\":\"" + hash + "\",\"size\":\"3\"}"), false},
        {"file URL", "{\"version\":\"1\",\"packageUrl\":\"file:///etc/\"}", false},
        {"URL without host", "{\"version\":\"1\",\"packageUrl\":\"http:///x\"}", false},
    };
    for (const Case& c : cases) {
        AssetsManifest m;
        std::string error;
        EXPECT_EQ(m.parse(c.text, error), c.ok) << c.name << ": " << error;
        // A refusal must also give a reason; an empty error fails the case even when parse returns
        // false.
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
    // Versions compare number by number, not as text: 10 is above 9 in the second place. A missing
    // part counts as 0, so 1.0 equals 1, and 1.0.1 is below 1.1 because the second number decides
    // before the third is reached.
    EXPECT_GT(AssetsManifest::compareVersions("1.10.0", "1.9"), 0);
    EXPECT_EQ(AssetsManifest::compareVersions("1.0", "1"), 0);
    EXPECT_LT(AssetsManifest::compareVersions("1.0.1", "1.1"), 0);
}

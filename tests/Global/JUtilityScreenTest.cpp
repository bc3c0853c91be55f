/*
 * Checks the helpers behind titles, avatars, dates, packed text and the device id, together with
 * the notices sent to the host. Tests that need a running scene, a picture folder or a recording
 * host use the BridgeTest fixture, whose m_host->calls holds one line of text for each call that
 * reached it. Where the time of day matters, base::Clock is set by hand so that expected values
 * can be worked out exactly. GameConstantsData::getInstance() and the host caches outlast a single
 * test, so tests that change them restore or clear them.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "Base/Clock.h"
#include "BridgeFixture.h"
#include "Engine/Sprite.h"
#include "Global/JUtility.h"
#include "Global/Notification.h"
#include "Global/Vibrator.h"

namespace {

using JUtilityScreenTest = BridgeTest;

TEST(JUtilityTitleTest, TitlesAndPictures) {
    // The amounts sit on the edges of the brackets: 100 and 101 get different titles, as do 300000
    // and 300001, and a negative amount shares the title of 0.
    const std::pair<long long, const char*> titles[] = {
        {-5, "街头乞丐"},  {0, "街头乞丐"},  {1, "平民百姓"},  {100, "平民百姓"},
        {101, "小商小贩"}, {300000, "太子"}, {300001, "皇上"},
    };
    for (const auto& [value, title] : titles) EXPECT_EQ(JUtility::getUserTitle(value), title);

    const std::pair<int, const char*> avatars[] = {
        {0, "res/headPic/aDefault.png"}, {1, "res/headPic/aFemale1.png"},
        {4, "res/headPic/aFemale4.png"}, {5, "res/headPic/aMale1.png"},
        {8, "res/headPic/aMale4.png"},   {9, "res/headPic/aDefault.png"},
    };
    for (const auto& [face, file] : avatars) EXPECT_EQ(JUtility::getAvatarFile(face), file);

    // Levels 199 and 205 lie just outside the valid range and give an empty path, not a default
    // picture.
    const struct {
        int level, variant;
        const char* picture;
    } badges[] = {
        {200, 1, "res/headPic/title11.png"},
        {200, 7, "res/headPic/title12.png"},
        {202, 2, "res/headPic/title32.png"},
        {203, 1, "res/headPic/title4.png"},
        {204, 2, "res/headPic/title5.png"},
        {199, 1, ""},
        {205, 1, ""},
    };
    for (const auto& b : badges)
        EXPECT_EQ(JUtility::getTitlePicture(b.level, b.variant), b.picture);
}

TEST_F(JUtilityScreenTest, TitleBadgeCarriesTwinklingStars) {
    EXPECT_EQ(JUtility::getTitleSprite(199, 1), nullptr);
    auto badge = JUtility::getTitleSprite(203, 1);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->anchor().y, 0);
    EXPECT_EQ(badge->scaleX(), 0.5f);
    ASSERT_EQ(badge->children().size(), 3u);
    const engine::Vec2 at[] = {{18, 42}, {65, 53}, {195, 38}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& star = badge->children()[i];
        EXPECT_EQ(star->position().x, at[i].x);
        EXPECT_EQ(star->position().y, at[i].y);
        EXPECT_EQ(star->scaleX(), i == 0 ? 0.5f : 0.6f);
    }
    auto scene = runScene();
    scene->addChild(badge);
    step(0.25f);  // half way through the first fade
    EXPECT_LT(badge->children()[0]->opacity(), 255);
    EXPECT_GT(badge->children()[0]->opacity(), 0);
}

TEST_F(JUtilityScreenTest, CircleAvatarIsMaskedRound) {
    // Writes a one-colour PNG below m_dir; with disc set, pixels outside the inscribed circle are
    // transparent. For the 150 wide mask, pixel (0, 0) has dx = dy = -75, and 11250 is not below
    // 5625, so its alpha is 0.
    auto square = [this](const std::string& name, const int w, const int h, const bool disc) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_LockSurface(s);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                const float dx = x - w / 2.0f, dy = y - h / 2.0f;
                const bool in = !disc || dx * dx + dy * dy < (w / 2.0f) * (w / 2.0f);
                row[4 * x] = 200, row[4 * x + 1] = 30, row[4 * x + 2] = 30;
                row[4 * x + 3] = in ? 255 : 0;
            }
        }
        SDL_UnlockSurface(s);
        std::filesystem::create_directories((m_dir / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (m_dir / name).c_str()), 0);
        SDL_FreeSurface(s);
    };
    square("res/headPic/150x150.png", 150, 150, true);
    square("face.png", 300, 300, false);

    EXPECT_EQ(JUtility::getCircleAvatarTexture(nullptr), nullptr);
    const engine::TexturePtr round =
        JUtility::getCircleAvatarTexture(engine::TextureCache::shared().get("face.png"));
    ASSERT_NE(round, nullptr);
    ASSERT_NE(round->bytes, nullptr);
    EXPECT_EQ(round->width, 150);
    EXPECT_EQ(round->height, 150);
    // SDL_RWFromConstMem reads the bytes in place, so round must stay alive until IMG_Load_RW is
    // done; the second argument of 1 makes that call close rw.
    SDL_RWops* rw =
        SDL_RWFromConstMem(round->bytes->data(), static_cast<int>(round->bytes->size()));
    SDL_Surface* const raw = IMG_Load_RW(rw, 1);
    ASSERT_NE(raw, nullptr);
    // A loaded PNG may come in another pixel layout; after this conversion the fourth byte of each
    // pixel is alpha, which the lambda below relies on.
    SDL_Surface* decoded = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(decoded, nullptr);
    auto alpha = [decoded](int x, int y) {
        return static_cast<uint8_t*>(decoded->pixels)[y * decoded->pitch + 4 * x + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);      // corner cut away
    EXPECT_EQ(alpha(75, 75), 255);  // middle kept
    SDL_FreeSurface(decoded);

    // Without a readable mask the picture comes back as it was.
    const auto missing = engine::TextureCache::shared().get("nothing.png");
    // The mask written above is still there; this time it is the picture that has no file, and the
    // very same pointer comes back.
    EXPECT_EQ(JUtility::getCircleAvatarTexture(missing), missing);
}

TEST_F(JUtilityScreenTest, DatesOnTheServerClock) {
    base::Clock::UseManual(0, 1'700'000'000);
    const int64_t moment = JUtility::getDate("2024-03-05 07:08");
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024. Going through
    // mktime with tm_isdst -1 keeps the expected value right in whatever time zone the test runs.
    std::tm expected{};
    expected.tm_year = 124, expected.tm_mon = 2, expected.tm_mday = 5;
    expected.tm_hour = 7, expected.tm_min = 8, expected.tm_isdst = -1;
    EXPECT_EQ(moment, static_cast<int64_t>(std::mktime(&expected)));
    EXPECT_EQ(JUtility::getDate("2024-03-05 07:08:59"), moment);  // seconds ignored
    for (const char* bad : {"", "2024-03-05 07", "2024-13-05 07:08", "20x4-03-05 07:08"}) {
        EXPECT_EQ(JUtility::getDate(bad), -1) << bad;
        EXPECT_EQ(JUtility::getLeftTime(bad), 0) << bad;
    }

    GameConstantsData& constants = *GameConstantsData::getInstance();
    const long saved = constants.getDeltaTimeMillisWithServer();
    base::Clock::UseManual(0, moment - 100);
    EXPECT_EQ(JUtility::getLeftTime("2024-03-05 07:08"), 100);
    // The value counts as seconds here: the local clock reads moment - 100, the server is 30
    // behind it at moment - 130, and so 130 seconds are left.
    constants.setDeltaTimeMillisWithServer(30);  // local clock 30 s ahead of the server
    EXPECT_EQ(JUtility::getServerNow(), moment - 130);
    EXPECT_EQ(JUtility::getLeftTime("2024-03-05 07:08"), 130);
    // An unknown difference counts as zero, so server time falls back to the local clock.
    constants.setDeltaTimeMillisWithServer(GameConstantsData::kUnknownServerDelta);
    EXPECT_EQ(JUtility::getServerNow(), moment - 100);
    constants.setDeltaTimeMillisWithServer(saved);
}

TEST(JUtilityPackedTextTest, ReadNicknameStaysInsideTheBuffer) {
    // At offset 2 stands a four-byte length, low byte first, here 3, followed by the text; the z
    // after it must not be taken.
    const unsigned char packet[] = {9, 9, 3, 0, 0, 0, 'a', 'b', 'c', 'z'};
    std::string name = "stale";
    EXPECT_TRUE(JUtility::read_nickname(name, packet, sizeof packet, 2));
    EXPECT_EQ(name, "abc");
    // The length claims 200 bytes where one is left, so the read fails and the earlier abc is
    // cleared.
    const unsigned char lying[] = {200, 0, 0, 0, 'a'};
    EXPECT_FALSE(JUtility::read_nickname(name, lying, sizeof lying, 0));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(JUtility::read_nickname(name, packet, sizeof packet, 8));
    EXPECT_FALSE(JUtility::read_nickname(name, packet, sizeof packet, 100));
    EXPECT_FALSE(JUtility::read_nickname(name, nullptr, 0, 0));
    EXPECT_EQ(JUtility::join_string_vector({"a", "", "c"}), "a,,c");
    EXPECT_EQ(JUtility::parseInt("99999999999"), INT32_MAX);
    EXPECT_EQ(JUtility::parseInt(nullptr), 0);
}

TEST_F(JUtilityScreenTest, NotificationsAndVibration) {
    // Times go in as seconds and reach the host as milliseconds, but kNoTime is passed on as -1
    // without being multiplied.
    Notification::doSentJNIDeltaTimeMillisWithServer(-3);
    Notification::doSentJNIMatchPower(1'700'000'000);
    Notification::doSentJNIReliefTime(GameConstantsData::kNoTime);  // none stays none
    Notification::doSentJNIFixedTimeFreeDrawVec({});
    Notification::doSentJNIFixedTimeFreeDrawVec({9, 21});
    Vibrator::openVibrate(200);
    Vibrator::openVibrate(0);
    Vibrator::openVibrate(1'000'000);
    // Eight calls leave six entries: the empty draw list and the vibration of 0 are dropped, and
    // 1,000,000 is cut to 10000.
    EXPECT_EQ(m_host->calls,
              (std::vector<std::string>{"delta -3000", "matchPower 1700000000000", "relief -1",
                                        "freeDraw 9 21", "vibrate 200", "vibrate 10000"}));

    base::Clock::UseManual(0, 1'000);
    GameConstantsData& constants = *GameConstantsData::getInstance();
    Notification::doSetReliefTimeFinishAfter(60);
    EXPECT_EQ(constants.getReliefTime(), 1'060);
    Notification::doSetMatchPowerFinishAfter(-5);
    EXPECT_EQ(constants.getMatchPower(), GameConstantsData::kNoTime);
    constants.setReliefTime(GameConstantsData::kNoTime);
}

TEST_F(JUtilityScreenTest, IdentityIsCachedUntilRefreshed) {
    // Gives an empty id on the first ask and dev-2 on the second, so the digest tells which answer
    // was used.
    struct CountingHost : IHostApplication {
        int asks = 0;
        std::string GetUUID() override { return ++asks == 1 ? "" : "dev-" + std::to_string(asks); }
    };
    auto host = std::make_shared<CountingHost>();
    HostApplication::install(host);
    JUtility::resetHostCaches();
    EXPECT_EQ(JUtility::getUDID(false), JUtility::md5(JUtility::kNoDeviceId));
    // The fallback for an empty id is cached too, so a repeated call does not ask the host again.
    EXPECT_EQ(JUtility::getUDID(false), JUtility::md5(JUtility::kNoDeviceId));
    EXPECT_EQ(host->asks, 1);
    EXPECT_EQ(JUtility::getUDID(true), JUtility::md5("dev-2"));
    EXPECT_EQ(host->asks, 2);
    JUtility::resetHostCaches();
}

}  // namespace

namespace {

TEST_F(JUtilityScreenTest, ConstantsHandTheirTimesToTheHost) {
    GameConstantsData data;
    ServerClockTime server{2024, 3, 5, 7, 8, 0};
    std::tm moment{};
    moment.tm_year = 124, moment.tm_mon = 2, moment.tm_mday = 5;
    moment.tm_hour = 7, moment.tm_min = 8, moment.tm_isdst = -1;
    // Local time is passed as 4 seconds later than the server's, which gives a difference of 4 and
    // the host line delta 4000.
    const int64_t serverTime = std::mktime(&moment);
    EXPECT_TRUE(data.doApplyServerTime(server, serverTime + 4));
    server.nYear = 2031;  // seven years off: not believed, not sent
    EXPECT_FALSE(data.doApplyServerTime(server, serverTime + 4));
    // The entry coded OTHER is passed over. Values are collected across answers, so the second one
    // sends 12 20 and not just 20.
    EXPECT_TRUE(data.doApplyNotificationConfigAnswer(
        R"({"info":[{"Code":"FIXEDFREEDRAW","Value":12},{"Code":"OTHER","Value":99}]})"));
    EXPECT_TRUE(
        data.doApplyNotificationConfigAnswer(R"({"info":[{"Code":"FIXEDFREEDRAW","Value":20}]})"));
    EXPECT_EQ(m_host->calls,
              (std::vector<std::string>{"delta 4000", "freeDraw 12", "freeDraw 12 20"}));
}

}  // namespace

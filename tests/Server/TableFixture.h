/*
 * Puts a real CTableFrame and CServerUserManager between a recording service frame and a recording
 * game module. SetUp points the clock, the settings store and CServerUserItem's static pointers at
 * test data before it creates the table; TearDown releases the table first and then undoes them. A
 * test signs users on, seats them, sends their ready messages and reads what the doubles recorded.
 */
#pragma once
// A table of three chairs with real server users and recording doubles around it.

#include <gtest/gtest.h>

#include <string>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Server/CServerUserManager.h"
#include "Server/CTableFrame.h"
#include "TableDoubles.h"

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name are both in the file name, so two tests run side by side do not
        // share settings; the remove below clears what an aborted run left.
        settingsPath =
            ::testing::TempDir() + "table-" + info->test_suite_name() + "-" + info->name() + ".txt";
        std::remove(settingsPath.c_str());
        base::SettingsStore::SetSharedPath(settingsPath);

        CTableFrame::ResetConfig();
        attrib = {};
        attrib.wKindID = 105;
        attrib.wChairCount = 3;
        option = {};
        option.wMaxConnect = 1;
        option.wServiceType = 1;
        option.wTableCount = 1;
        option.lCellScore = 1;
        // These statics hold addresses of fixture members, so TearDown has to null them before the
        // fixture dies.
        CServerUserItem::m_pGameServiceAttrib = &attrib;
        CServerUserItem::m_pGameServiceOption = &option;
        // Copied here once: a test that wants another mode sets startMode before this SetUp runs.
        module.startMode = startMode;
        table = new CTableFrame();
        ASSERT_TRUE(table->InitTableFrame(0, Parameter()));
        sink = module.lastSink;
        ASSERT_NE(sink, nullptr);
    }

    void TearDown() override {
        table->Release();
        CTableFrame::ResetConfig();
        CServerUserItem::m_pGameServiceAttrib = nullptr;
        CServerUserItem::m_pGameServiceOption = nullptr;
        std::remove(settingsPath.c_str());
        base::Clock::UseReal();
    }

    tagTableFrameParameter Parameter() {
        return {static_cast<IUnknownEx*>(&service), &module, &attrib, &option};
    }

    // A signed-on user: bind 0 is the player, 1 and up robots.
    IServerUserItem* Logon(const uint16_t bind, const char* name = nullptr,
                           const int64_t score = 0) {
        tagServerUserData data{};
        data.cbGender = 2;
        data.cbUserStatus = USER_FREE;
        data.wTableID = INVALID_TABLE;
        data.wChairID = INVALID_CHAIR;
        data.dwUserID = 100u + bind;
        // Bind 2 gets user ID 102 and, without a name, "user102".
        const std::string fallback = "user" + std::to_string(100 + bind);
        CopyTextField(data.szName, name != nullptr ? name : fallback.c_str());
        data.UserScoreInfo.lScore = score;
        return users.ActiveUserItem(data, 0, bind, "");
    }

    // Seats the player and two robots at chairs 0, 1, 2.
    void SeatThree() {
        for (uint16_t chair = 0; chair < 3; ++chair) {
            seated[chair] = Logon(chair);
            // A failed assert only leaves this helper; the test itself goes on with the remaining
            // seats null.
            ASSERT_TRUE(table->PerformSitDownAction(chair, seated[chair], nullptr));
        }
    }

    bool Ready(IServerUserItem* user) { return table->OnEventSocketFrame(2, nullptr, 0, user); }

    void ReadyAll() {
        // Needs SeatThree first, or null users are sent.
        for (IServerUserItem* user : seated) Ready(user);
    }

    uint8_t startMode = START_WHEN_FULL;
    std::string settingsPath;
    tagGameServiceAttrib attrib{};
    tagGameServiceOption option{};
    doubles::RecordingServiceFrame service;
    doubles::RecordingGameModule module;
    CServerUserManager users;
    CTableFrame* table = nullptr;
    doubles::RecordingTableSink* sink = nullptr;
    IServerUserItem* seated[3] = {};
};

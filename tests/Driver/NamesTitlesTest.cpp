// Robot names (reuse and exhaustion) and the title of a user's title points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Server/CRobotNameTable.h"
#include "Server/CSingleManager.h"
#include "Server/UserRecords.h"

namespace {

// Both sides of a threshold are probed, so 99 and 100 or 149999 and 150000 must give different
// titles. Negative points take the lowest title, and the top title has no upper bound.
TEST(UserTitle, Thresholds) {
    struct Case {
        int64_t points;
        const char* title;
    };
    const Case cases[] = {
        {-5, "长工"},          {0, "长工"},       {99, "长工"},       {100, "佃户"},
        {499, "佃户"},         {500, "贫农"},     {149999, "衙役"},   {150000, "小财主"},
        {2500000, "钦差大臣"}, {9999999, "太子"}, {10000000, "皇上"}, {INT64_MAX, "皇上"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CSingleManager::GetUserTitle(c.points), c.title) << c.points;
    }
}

// The record is zeroed first, so fields the caller leaves alone compare equal; snprintf cuts a
// name that is too long and still terminates it.
tagServerUserData Robot(const char* name) {
    tagServerUserData data{};
    std::snprintf(data.szName, sizeof(data.szName), "%s", name);
    return data;
}

TEST(RobotNames, GendersFacesAndDistinctNames) {
    CRobotNameTable table;
    for (int i = 0; i < CRobotNameTable::NAME_COUNT; ++i) {
        const uint8_t expected = (i == 1 || i == 9 || i == 10) ? 2 : 1;
        EXPECT_EQ(table.GetEntry(i).cbGender, expected) << i;
        // The limit counts bytes, not characters: a Chinese character takes three bytes in UTF-8.
        EXPECT_LE(std::strlen(table.GetEntry(i).pszNickname), 32u);
    }
    srand48(7);
    std::set<std::string> names;
    for (int i = 0; i < CRobotNameTable::NAME_COUNT; ++i) {
        // A fresh record carries a name that is not in the table, so no entry is freed and twelve
        // draws must use up twelve entries.
        tagServerUserData data = Robot("user101");
        ASSERT_TRUE(table.RandAndroidInfo(data));
        names.insert(data.szName);
        const bool male = data.cbGender == 1;
        EXPECT_GE(data.wFaceID, male ? 5 : 1);
        EXPECT_LE(data.wFaceID, male ? 8 : 4);
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(table.GetInUseCount(), 12);
}

TEST(RobotNames, ExhaustedTableChangesNothing) {
    CRobotNameTable table;
    for (int i = 0; i < CRobotNameTable::NAME_COUNT; ++i) {
        tagServerUserData data = Robot("x");
        ASSERT_TRUE(table.RandAndroidInfo(data));
    }
    tagServerUserData data = Robot("user102");
    // Gender 0 and face 77 lie outside what a draw gives (1 or 2, and 1 to 8), so a partial write
    // would show.
    data.cbGender = 0;
    data.wFaceID = 77;
    const tagServerUserData before = data;
    EXPECT_FALSE(table.RandAndroidInfo(data));
    EXPECT_EQ(std::memcmp(&data, &before, sizeof(data)), 0);
}

TEST(RobotNames, OwnNicknameIsFreedFirstAndCanComeBack) {
    CRobotNameTable table;
    // Eleven names taken by others, the robot holds the twelfth.
    tagServerUserData robot = Robot("user101");
    for (int i = 0; i < CRobotNameTable::NAME_COUNT; ++i) {
        tagServerUserData other = Robot("x");
        // The conditional yields the record itself, not a copy: the first pass names robot, the
        // later ones name throwaway records.
        ASSERT_TRUE(table.RandAndroidInfo(i == 0 ? robot : other));
    }
    // Copied, because the next call writes into szName again.
    const std::string held = robot.szName;
    ASSERT_TRUE(table.RandAndroidInfo(robot));  // only its own name is free again
    EXPECT_EQ(held, robot.szName);
    EXPECT_EQ(table.GetInUseCount(), 12);
}

}  // namespace

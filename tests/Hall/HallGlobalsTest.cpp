/*
 * Checks that SetHallText cuts text to a fixed global buffer without splitting a UTF-8 character,
 * and that ResetHallGlobals puts changed globals back. The tests write to the real globals, and no
 * fixture restores them between cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "Hall/HallGlobals.h"

namespace {

struct CutCase {
    const char* name;
    const char* text;
    // Its size is also the count SetHallText must return: bytes, without the terminator.
    std::string expected;
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Lives at namespace scope because the last case keeps only its c_str() pointer and reads it when
// the test runs.
const std::string kLongAscii(80, 'a');

class HallTextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(HallTextCut, IntoNicknameKeepsWholeCharactersAndTerminator) {
    // With 'x' in every byte, a zero in the last one can only come from SetHallText, even when the
    // text is as short as "abc".
    std::memset(g_pszUserNickName, 'x', sizeof g_pszUserNickName);
    const size_t n = SetHallText(g_pszUserNickName, GetParam().text);
    EXPECT_EQ(std::string(g_pszUserNickName), GetParam().expected);
    EXPECT_EQ(n, GetParam().expected.size());
    EXPECT_EQ(g_pszUserNickName[sizeof g_pszUserNickName - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HallTextCut,
    ::testing::Values(CutCase{"Null", nullptr, ""}, CutCase{"Short", "abc", "abc"},
                      CutCase{"Chinese", "快乐小张", "快乐小张"},
                      // 21 three-byte characters fill 63 bytes; the 22nd does not fit.
                      CutCase{"ChineseCutBeforeCharacter",
                              "一二三四五六七八九十一二三四五六七八九十一二",
                              "一二三四五六七八九十一二三四五六七八九十一"},
                      CutCase{"AsciiCutAt63", kLongAscii.c_str(), std::string(63, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HallGlobals, FullLengthAccountKeepsItsTerminator) {
    const std::string account(32, 'k');
    SetHallText(g_pszUserAccount, account.c_str());
    EXPECT_EQ(std::string(g_pszUserAccount), account);
}

TEST(HallGlobals, ResetRestoresStartValues) {
    SetHallText(g_pszUserID, "1001");
    g_nCurrentGameKind = 1;
    g_vecRollTipsText.push_back("tip");
    ResetHallGlobals();
    EXPECT_STREQ(g_pszUserID, "");
    EXPECT_EQ(g_nCurrentGameKind, -1);
    EXPECT_EQ(g_nCurrentRoomStatus, -1);
    EXPECT_TRUE(g_vecRollTipsText.empty());
}

}  // namespace

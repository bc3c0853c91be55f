/*
 * Lends out robot nicknames from a fixed list, marking an entry in use so that no second record
 * gets it until it is released. Reset loads the defaults with the marks clear; RandAndroidInfo
 * releases and claims in one call. Nothing here locks the marks, so calls on one table must not
 * overlap.
 */
#include "Server/CRobotNameTable.h"

#include <cstdlib>
#include <cstring>

#include "Server/UserRecords.h"

namespace {

// Entries 2, 10 and 11 are gender 2, the others gender 1.
constexpr CRobotNameTable::tagRobotName kDefaultNames[CRobotNameTable::NAME_COUNT] = {
    {"快乐小张", 1, 0}, {"晴天小雨", 2, 0}, {"老李头", 1, 0}, {"牌场阿强", 1, 0},
    {"大胖", 1, 0},     {"东北虎", 1, 0},   {"阿福", 1, 0},   {"山里娃", 1, 0},
    {"赵大哥", 1, 0},   {"甜甜圈", 2, 0},   {"花小朵", 2, 0}, {"好运来", 1, 0},
};

}  // namespace

CRobotNameTable::CRobotNameTable() {
    Reset();
}

CRobotNameTable& CRobotNameTable::Shared() {
    static CRobotNameTable table;
    return table;
}

void CRobotNameTable::Reset() {
    for (int i = 0; i < NAME_COUNT; ++i) m_Names[i] = kDefaultNames[i];
}

int CRobotNameTable::GetInUseCount() const {
    int nCount = 0;
    for (const tagRobotName& entry : m_Names) nCount += entry.cbInUse != 0 ? 1 : 0;
    return nCount;
}

bool CRobotNameTable::RandAndroidInfo(tagServerUserData& UserData) {
    UserData.szName[sizeof(UserData.szName) - 1] = '\0';
    // Releasing first means a record that carries a listed name finds at least one free entry,
    // possibly the same one.
    for (tagRobotName& entry : m_Names) {
        if (std::strcmp(UserData.szName, entry.pszNickname) == 0) entry.cbInUse = 0;
    }
    const int nStart = static_cast<int>(lrand48() % NAME_COUNT);
    for (int nSkipped = 0; nSkipped < NAME_COUNT; ++nSkipped) {
        tagRobotName& entry = m_Names[(nStart + nSkipped) % NAME_COUNT];
        if (entry.cbInUse != 0) continue;
        entry.cbInUse = 1;
        UserData.cbGender = entry.cbGender;
        // Gender 1 gets faces 5 to 8, the other 1 to 4: start 11 with entries 11 and 0 taken
        // reaches entry 1 after two skips, giving face 3.
        UserData.wFaceID = static_cast<uint16_t>(nSkipped % 4 + (entry.cbGender == 1 ? 5 : 1));
        CopyTextField(UserData.szName, sizeof(UserData.szName), entry.pszNickname, 32);
        return true;
    }
    return false;
}

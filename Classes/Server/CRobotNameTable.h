#pragma once
// The robots' names: 12 nicknames with fixed genders, each in use by at most one robot.

#include <cstdint>

struct tagServerUserData;

class CRobotNameTable {
public:
    static constexpr int NAME_COUNT = 12;

    struct tagRobotName {
        const char* pszNickname;
        uint8_t cbGender;
        uint8_t cbInUse;
    };

    CRobotNameTable();

    // The table shared by every driver of the process.
    static CRobotNameTable& Shared();

    // Frees the name the robot carries (when it is one of the table), then gives it the next
    // free name from a random start: name, gender and face id. All names in use: unchanged.
    // Returns true when a name was given.
    bool RandAndroidInfo(tagServerUserData& UserData);

    // Frees every name.
    void Reset();

    int GetInUseCount() const;
    const tagRobotName& GetEntry(int nIndex) const { return m_Names[nIndex]; }

private:
    tagRobotName m_Names[NAME_COUNT];
};

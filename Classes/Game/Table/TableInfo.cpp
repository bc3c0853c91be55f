/*
 * Keeps who sits on one table's three chairs; kEmptyChair marks a free one, and chair numbers
 * outside 0 to 2 are ignored.
 */
#include "Game/Table/TableInfo.h"

int TableInfo::getFreeChairID() const {
    for (int i = 0; i < 3; ++i)
        if (nUserID[i] == kEmptyChair) return i;
    return -1;
}

int TableInfo::getFreeChairCount() const {
    int n = 0;
    // The comparison adds 1 per empty chair: {5, 0xFFFF, 0xFFFF} gives 2.
    for (const int32_t id : nUserID) n += id == kEmptyChair;
    return n;
}

void TableInfo::leaveByChairID(const int nChair) {
    if (nChair >= 0 && nChair < 3) nUserID[nChair] = kEmptyChair;
}

void TableInfo::leaveByUserID(const int32_t nUser) {
    for (int32_t& id : nUserID) {
        if (id == nUser) {
            id = kEmptyChair;
            return;
        }
    }
}

void TableInfo::doUserSitdown(const int nChair, const int32_t nUser) {
    if (nChair >= 0 && nChair < 3) nUserID[nChair] = nUser;
}

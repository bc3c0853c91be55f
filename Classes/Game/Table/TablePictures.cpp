/*
 * Maps faces, tip ids and roles to picture names for the table. Tips are fixed names chosen by a
 * switch, with an empty string for an unknown id, while avatars and identities are looked up
 * through JUtility. Nothing is stored here.
 */
#include "Game/Table/TablePictures.h"

#include <cstdlib>

#include "Engine/Texture.h"
#include "Global/JUtility.h"

namespace TablePictures {

std::string avatar(const uint32_t dwFaceID, const uint8_t cbGender) {
    // Faces 1-4 are women's, 5-8 men's; an unknown face takes the gender's first.
    uint32_t face = dwFaceID;
    // Face 0 with gender 1 becomes 5, and face 12 with any other gender becomes 1; faces 1 to 8
    // pass unchanged whatever the gender.
    if (face < 1 || face > 8) face = cbGender == 1 ? 5 : 1;
    return JUtility::getAvatarFile(static_cast<int>(face));
}

std::string seatTip(const int nTipID) {
    switch (nTipID) {
        case 1100:
            return "Game/sprUserTipsCallLord.png";
        case 1101:
            return "Game/sprUserTipsNoCallLord.png";
        case 1102:
            return "Game/sprUserTipsRobLord.png";
        case 1103:
            return "Game/sprUserTipsNoRobLord.png";
        case 1104:
            return "Game/sprUserTipsBrightCard.png";
        case 1105:
            return "Game/sprUserTipsNoBrightCard.png";
        case 1106:
            // lrand48 is never negative, so the remainder is 0, 1 or 2. Two calls for the same tip
            // may name different pictures.
            return "Game/sprUserTipsPass" + std::to_string(lrand48() % 3) + ".png";
        default:
            return "";
    }
}

// The left-chair flag matters only for 1201 and 1202, the own-chair flag only for 1203.
std::string tableTip(const int nTipID, const bool bLeftChair, const bool bOwnChair) {
    switch (nTipID) {
        case 1200:
            return "Game/sprTableTipWaitUser.png";
        case 1201:
            return bLeftChair ? "Game/sprTableTipWaitCallLord1.png"
                              : "Game/sprTableTipWaitCallLord2.png";
        case 1202:
            return bLeftChair ? "Game/sprTableTipWaitRobLord1.png"
                              : "Game/sprTableTipWaitRobLord2.png";
        case 1203:
            return bOwnChair ? "Game/sprTableTipWaitBright1.png"
                             : "Game/sprTableTipWaitBright2.png";
        case 1204:
            return "Game/sprTableTipRestore.png";
        case 1205:
            return "Game/sprTableTipNetDelay.png";
        default:
            return "";
    }
}

std::string identity(const bool bLord) {
    return JUtility::getIdentityTexure(bLord)->key;
}

}  // namespace TablePictures

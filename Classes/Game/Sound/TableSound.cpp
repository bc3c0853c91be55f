/*
 * Passes the table's sound requests to the shared SoundMgr, with voices going through effect() as
 * well, and vibrates only if the player's setting allows it.
 */
#include "Game/Sound/TableSound.h"

#include "Global/SoundMgr.h"
#include "Global/Vibrator.h"

namespace TableSound {

void effect(const std::string& name) {
    SoundMgr::getInstance()->doPlayEffect(name.c_str());
}

// A gender other than 1 takes the female folder.
std::string voiceName(const std::string& name, const uint8_t cbGender) {
    return std::string(cbGender == 1 ? kMaleFolder : kFemaleFolder) + name;
}

void voice(const std::string& name, const uint8_t cbGender) {
    effect(voiceName(name, cbGender));
}

void vibrate() {
    if (!SoundMgr::getInstance()->GetVibrateMode()) return;
    Vibrator::openVibrate(200);
}

}  // namespace TableSound

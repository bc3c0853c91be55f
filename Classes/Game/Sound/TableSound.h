#pragma once
// The table's sounds through the sound manager: effects by name, voices by
// the gender of the user who acted, vibration when the player wants it.

#include <cstdint>
#include <string>

namespace TableSound {

inline constexpr const char* kMaleFolder = "GameCard/CardMale/";
inline constexpr const char* kFemaleFolder = "GameCard/CardFemale/";

void effect(const std::string& name);
// name below the voice folder ("doCallLord"); gender 1 is male.
void voice(const std::string& name, uint8_t cbGender);
// The voice's full name for a gender.
std::string voiceName(const std::string& name, uint8_t cbGender);
// Vibrates 200 ms when vibration is on.
void vibrate();

}  // namespace TableSound

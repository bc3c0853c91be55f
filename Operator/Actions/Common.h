#pragma once
// Helpers shared by the web actions: calendar days, date texts, the player row,
// grant objects in answers.

#include <cstdint>
#include <string>

#include "Service/Grants.h"
#include "Web/Action.h"

namespace op {

// The local calendar day of a time (days since 1970-01-01 in local time).
int64_t DayOf(int64_t unixTime);
// The first second of the local day after the one holding unixTime.
int64_t NextDayStart(int64_t unixTime);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string DateText(int64_t unixTime);
// Monday 00:00 local of the week holding the time.
int64_t WeekStart(int64_t unixTime);

struct UserRow {
    int64_t id = 0;
    std::string account, nickname, area, phone, email, uuid;
    int64_t faceId = 0, gender = 0, customFaceVer = 0;
    int64_t gold = 0, diamond = 0, costTicket = 0, colorEgg = 0, spinTicket = 0, baoTicket = 0;
    int64_t experience = 0, loveliness = 0, praise = 0;
    int64_t memberUntil = 0;
    int64_t totalCount = 0, winCount = 0, weekCount = 0, weekStart = 0;
    int64_t maxWinScore = 0, maxMultiple = 0;
    int64_t lastLogin = 0, guest = 0;

    bool vip(int64_t now) const { return memberUntil > now; }
    int64_t level() const;
    int64_t weekPlays(int64_t now) const;
};

// The player's row; Refusal when there is no such player.
UserRow LoadUser(ISqlSession& s, int64_t userId);
bool FindUser(ISqlSession& s, int64_t userId, UserRow& out);

// {"3": 1000, "4": 10} (an object of prop id and count).
void WriteGrantObject(Json& out, const GrantList& grants);
// Grants from a catalogue row; a malformed row is the operator's fault: Refusal.
GrantList CatalogueGrants(const std::string& text);

// Player-typed texts and counts.
constexpr size_t kMaxNickname = 63;
constexpr size_t kMaxPhone = 20;
constexpr size_t kMaxEmail = 64;
constexpr size_t kMaxAddress = 200;

}  // namespace op

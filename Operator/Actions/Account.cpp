// Accounts: registration, login, profile, avatar, security.

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

// Handlers for the account actions, which the table at the end of the code maps from action names
// to functions. Each reads its parameters from c.p, turns a request down by throwing Refusal and
// writes its answer to c.out. Registration and the three login actions end in the same answer,
// built from a freshly loaded user row plus the digest the client sent. Password hashing and
// checking come before the writing transaction, and the notifications to the service and the
// credential store come after it.
void WriteActivities(ActionCtx& c, ISqlSession& s) {
    c.out.key("active").beginArray();
    // Only the end time is compared, so an activity that has not started yet is listed too, and
    // one ending exactly at c.now still counts.
    for (const SqlRow& r :
         s.query("SELECT id, start_time, end_time FROM activities WHERE end_time >= ? ORDER BY id",
                 {c.now})) {
        c.out.beginObject();
        c.out.field("id", r.i64(0));
        c.out.field("start", r.i64(1));
        c.out.field("end", r.i64(2));
        c.out.endObject();
    }
    c.out.endArray();
}

// The answer of "reg", "login", "autologin" and "refresh_userinfo".
void WriteLoginAnswer(ActionCtx& c, ISqlSession& s, const UserRow& u, const std::string& digest,
                      const int64_t loginFlag) {
    c.out.key("info").beginObject();
    c.out.field("UserID", std::to_string(u.id));
    c.out.field("NickName", u.nickname);
    c.out.field("Accounts", u.account);
    // This is the digest from the request, not the stored hash, which stays out of the answer.
    c.out.field("Password", digest);
    c.out.field("FaceID", u.faceId);
    c.out.field("Gender", u.gender);
    // Membership is judged at c.now, here and for the date below: an expired one gives 0 and an
    // empty date even though memberUntil is still set.
    c.out.field("MemberOrder", int64_t{u.vip(c.now) ? 1 : 0});
    c.out.field("MemberOverDate", u.vip(c.now) ? DateText(u.memberUntil) : std::string());
    c.out.field("CustomFaceVer", u.customFaceVer);
    c.out.field("Score", u.gold);
    c.out.field("Experience", u.experience);
    c.out.field("Level", u.level());
    c.out.field("LoginFlag", loginFlag);
    c.out.field("Diamond", u.diamond);
    c.out.field("SpinTicket", u.spinTicket);
    // Tells only whether a phone number is stored, as the text "1" or "0"; the number itself is
    // not part of this answer.
    c.out.field("ProtectID", u.phone.empty() ? std::string("0") : std::string("1"));
    c.out.endObject();
    WriteActivities(c, s);
    c.out.field("avatarUrl", c.cfg.publicUrl);
}

// Works from cheap to costly: name lookup, registration limit, hash, then the insert. A taken name
// is refused before allowRegistration is asked.
void Register(ActionCtx& c) {
    const std::string account = c.p.account("username");
    std::string nickname = c.p.text("nickname", kMaxNickname);
    const std::string digest = c.p.digest("password");
    const int64_t faceId = c.p.integerOr("faceid", 0, 0, 999);
    const int64_t gender = c.p.integerOr("gender", 0, 0, 2);
    const std::string uuid = c.p.textOr("UUID", 64, "");
    if (nickname.empty()) nickname = account;
    WebService& svc = c.service;
    const bool taken = c.database.read([&](ISqlSession& s) {
        return !s.query("SELECT id FROM users WHERE account = ?", {account}).empty();
    });
    if (taken) throw Refusal("该账号已被注册");
    if (!svc.allowRegistration(c.address, c.now)) throw Refusal("注册过于频繁，请稍后再试");
    const std::string stored = svc.credential().hash(digest);  // slow: outside the transaction
    // rfind with position 0 matches only at the start, so "kx12" becomes a guest and "akx1" does
    // not.
    const bool guest = account.rfind("kx", 0) == 0;
    int64_t id = 0;
    c.transact(true, [&](ISqlSession& s) {
        // Asked again because another request may have taken the name while the hash was being
        // computed; the first lookup only spares that work.
        if (!s.query("SELECT id FROM users WHERE account = ?", {account}).empty())
            throw Refusal("该账号已被注册");
        // The new id is needed at once, by the welcome mail and by the answer, so the insert
        // returns it.
        id = s.query(
                  "INSERT INTO users (account, nickname, credential, guest, face_id, gender, "
                  "gold, uuid, created_at, last_login) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                  "RETURNING id",
                  {account, nickname, stored, int64_t{guest ? 1 : 0}, faceId, gender,
                   c.cfg.newAccountGold, uuid, c.now, c.now})
                 .at(0)
                 .i64(0);
        // Same transaction as the insert, so no account exists without its mail. It expires 30 *
        // 86400 = 2,592,000 seconds after registration.
        s.exec(
            "INSERT INTO mails (user_id, sender_id, caption, content, attach, send_date, "
            "over_date) VALUES (?, 0, ?, ?, ?, ?, ?)",
            {id, std::string("欢迎新玩家"),
             std::string("欢迎来到斗地主！送您一份新手礼包，祝您游戏愉快。"),
             std::string("3:5000,600:3"), c.now, c.now + 30 * 86400});
        // The flag is fixed at 1, as for the first login of a day. Since last_login was stored as
        // c.now, a login later on the same day gets 0.
        WriteLoginAnswer(c, s, LoadUser(s, id), digest, 1);
    });
    svc.seen(id, c.now);
}

// "login", "autologin" and "refresh_userinfo": the client always sends the digest.
void Login(ActionCtx& c) {
    const std::string account = c.p.account("username");
    const std::string digest = c.p.digest("password");
    const std::string uuid = c.p.textOr("UUID", 64, "");
    WebService& svc = c.service;
    // An id of 0 means that no account matched.
    struct Row {
        int64_t id = 0;
        std::string stored;
    };
    const Row row = c.database.read([&](ISqlSession& s) {
        Row r;
        // The user with id 100000 is left out, so a login under its account name ends like one for
        // an unknown account.
        const SqlRows rows = s.query(
            "SELECT id, credential FROM users WHERE account = ? AND id <> 100000", {account});
        if (!rows.empty()) {
            r.id = rows[0].i64(0);
            r.stored = rows[0].text(1);
        }
        return r;
    });
    // Unknown accounts count against the address only, so they cannot fill the table.
    const std::string limitKey = row.id != 0 ? account : std::string();
    // Asked before the password is verified, so a blocked attempt does not reach verify.
    if (!svc.limiter().allowed(limitKey, c.address, c.now)) throw Refusal(text::kTooManyAttempts);
    // With id 0 the right side is skipped, as there is no hash to verify. Both failures are
    // counted and give the same message.
    if (row.id == 0 || !svc.credential().verify(row.id, row.stored, digest)) {
        svc.limiter().failed(limitKey, c.address, c.now);
        throw Refusal(text::kBadLogin);
    }
    svc.limiter().succeeded(account);
    svc.seen(row.id, c.now);
    c.transact(true, [&](ISqlSession& s) {
        // Must be read before the update below, which sets last_login to c.now and would make the
        // flag 0 every time. Two logins on one day give 1, then 0.
        const UserRow before = LoadUser(s, row.id);
        const int64_t flag = DayOf(before.lastLogin) != DayOf(c.now) ? 1 : 0;
        s.exec("UPDATE users SET last_login = ?, uuid = ? WHERE id = ?", {c.now, uuid, row.id});
        // Loaded a second time so that the answer shows the row as updated, not the copy in
        // "before".
        WriteLoginAnswer(c, s, LoadUser(s, row.id), digest, flag);
    });
}

// The player's own card: it works on c.userId instead of a request parameter and includes the
// phone and e-mail.
void SelfInfo(ActionCtx& c) {
    const UserRow u = LoadUser(c.db(), c.userId);
    const SqlRows cars = c.db().query(
        "SELECT prop_id, count FROM props WHERE user_id = ? AND prop_id IN (550, 551, 552)",
        {c.userId});
    // A prop without a row keeps its 0, so the answer has all three keys in every case.
    int64_t car = 0, yacht = 0, plane = 0;
    for (const SqlRow& r : cars) {
        if (r.i64(0) == 550) car = r.i64(1);
        if (r.i64(0) == 551) yacht = r.i64(1);
        if (r.i64(0) == 552) plane = r.i64(1);
    }
    c.out.key("info").beginObject();
    c.out.field("NickName", u.nickname);
    c.out.field("Gender", u.gender);
    c.out.field("FaceID", u.faceId);
    c.out.field("Level", u.level());
    c.out.field("Area", u.area);
    c.out.field("Praise", u.praise);
    c.out.field("Plane", plane);
    c.out.field("SportsCar", car);
    c.out.field("Yacht", yacht);
    c.out.field("MemberOrder", int64_t{u.vip(c.now) ? 1 : 0});
    c.out.field("MobilePhone", u.phone);
    c.out.field("Email", u.email);
    c.out.field("Diamond", u.diamond);
    c.out.field("Score", u.gold);
    c.out.field("TotalCount", u.totalCount);
    c.out.field("WeekPlayCount", u.weekPlays(c.now));
    c.out.field("MaxWinScore", u.maxWinScore);
    c.out.field("MaxMultiple", u.maxMultiple);
    // A percentage: 30 wins in 120 games give 25.0. Without games the division is skipped and 0.0
    // is sent.
    c.out.field("Winning", u.totalCount > 0 ? 100.0 * static_cast<double>(u.winCount) /
                                                  static_cast<double>(u.totalCount)
                                            : 0.0);
    c.out.field("CustomFaceVer", u.customFaceVer);
    c.out.endObject();
}

// Another player's public card (no phone, no e-mail).
void UserInfo(ActionCtx& c) {
    const UserRow u = LoadUser(c.db(), c.p.userId("userid"));
    c.out.key("info").beginObject();
    c.out.field("NickName", u.nickname);
    c.out.field("FaceID", u.faceId);
    c.out.field("Gender", u.gender);
    c.out.field("Level", u.level());
    c.out.field("Area", u.area);
    c.out.field("Praise", u.praise);
    // Keeps the three keys of SelfInfo, but as fixed zeros; the props table is not read for this
    // card.
    c.out.field("Plane", int64_t{0});
    c.out.field("SportsCar", int64_t{0});
    c.out.field("Yacht", int64_t{0});
    c.out.field("Experience", u.experience);
    c.out.field("Loveliness", u.loveliness);
    c.out.field("MemberOrder", int64_t{u.vip(c.now) ? 1 : 0});
    c.out.field("Score", u.gold);
    c.out.field("TotalCount", u.totalCount);
    c.out.field("WeekPlayCount", u.weekPlays(c.now));
    c.out.field("MaxMultiple", u.maxMultiple);
    c.out.field("CustomFaceVer", u.customFaceVer);
    c.out.endObject();
}

// What the table shows of a user at the table.
void TableUser(ActionCtx& c) {
    const SqlRows rows =
        c.db().query("SELECT area, loveliness FROM users WHERE id = ?", {c.p.userId("userid")});
    if (rows.empty()) throw Refusal("用户不存在");
    c.out.key("info").beginObject();
    c.out.field("area", rows[0].text(0));
    c.out.field("Loveliness", rows[0].i64(1));
    c.out.endObject();
}

// All three columns are written on each call, so a request without a phone stores the empty
// default. An empty nickname is refused here, whereas Register replaces it with the account name.
void ChangeSelfInfo(ActionCtx& c) {
    const std::string nickname = c.p.text("nickname", kMaxNickname);
    const int64_t gender = c.p.integer("gender", 0, 2);
    const std::string phone = c.p.textOr("phone", kMaxPhone, "");
    if (nickname.empty()) throw Refusal("昵称不能为空");
    c.db().exec("UPDATE users SET nickname = ?, gender = ?, phone = ? WHERE id = ?",
                {nickname, gender, phone, c.userId});
}

// Accepts the same range of 0 to 999 as Register and echoes the stored value.
void ChangeAvatar(ActionCtx& c) {
    const int64_t faceId = c.p.integer("faceid", 0, 999);
    c.db().exec("UPDATE users SET face_id = ? WHERE id = ?", {faceId, c.userId});
    c.out.key("info").beginObject();
    c.out.field("UserAvatarID", faceId);
    c.out.endObject();
}

// New password (its digest), e-mail and phone, after the old digest was checked.
void ChangeSafe(ActionCtx& c) {
    // The action is registered as Custom, so the handler sets the user itself before the check and
    // the update use it.
    c.userId = c.p.userId("userid");
    const std::string newDigest = c.p.digest("newpass");
    const std::string email = c.p.textOr("email", kMaxEmail, "");
    const std::string phone = c.p.textOr("phone", kMaxPhone, "");
    c.service.checkCredential(c.userId, c.p.digest("password"), c.address, c.now);
    // Hashed ahead of the transaction for the same reason as in Register: the work is slow.
    const std::string stored = c.service.credential().hash(newDigest);
    c.transact(true, [&](ISqlSession& s) {
        s.exec("UPDATE users SET credential = ?, email = ?, phone = ? WHERE id = ?",
               {stored, email, phone, c.userId});
    });
    // Follows the transaction, so it is not reached when the update throws and the old hash stays
    // in force.
    c.service.credential().forget(c.userId);
}

void ViewPhone(ActionCtx& c) {
    const UserRow u = LoadUser(c.db(), c.p.userId("targetid"));
    c.out.field("info", u.phone);
}

}  // namespace

// Three action names share Login. The second value is true for the handlers that write to the
// database and false for those that only read.
void RegisterAccountActions(ActionTable& t) {
    t["reg"] = {Access::Custom, true, Register};
    t["login"] = {Access::Custom, true, Login};
    t["autologin"] = {Access::Custom, true, Login};
    t["refresh_userinfo"] = {Access::Custom, true, Login};
    t["get_selfinfo"] = {Access::Player, false, SelfInfo};
    t["get_userinfo"] = {Access::Public, false, UserInfo};
    t["tableuser"] = {Access::Public, false, TableUser};
    t["change_self_info"] = {Access::Player, true, ChangeSelfInfo};
    t["change_avatar"] = {Access::Player, true, ChangeAvatar};
    t["change_safe"] = {Access::Custom, true, ChangeSafe};
    t["view_phone"] = {Access::Player, false, ViewPhone};
}

}  // namespace op

// Mail with attachments, and the notes, notices and broadcasts of "getnote".

#include "Actions/Common.h"
#include "Web/WebService.h"

namespace op {

namespace {

constexpr int kMailPage = 50;
constexpr int kNoticePage = 20;

void MailList(ActionCtx& c) {
    // Serves as a page cursor: ids come in ascending order, so a client that sends the last ID it
    // received gets the next mails, and 0 starts from the beginning.
    const int64_t after = c.p.integerOr("lastmaxid", 0, 0, INT64_MAX);
    ISqlSession& s = c.db();
    c.out.key("info").beginArray();
    for (const SqlRow& r : s.query(
             "SELECT id, sender_id, caption, content, is_read, attach, attach_taken, send_date, "
             "over_date FROM mails WHERE user_id = ? AND id > ? AND deleted = 0 AND over_date > ? "
             "ORDER BY id LIMIT ?",
             {c.userId, after, c.now, int64_t{kMailPage}})) {
        GrantList attach;
        ParseGrants(r.text(5), attach);
        c.out.beginObject();
        c.out.field("ID", r.i64(0));
        c.out.field("SenderID", r.i64(1));
        c.out.field("Caption", r.text(2));
        c.out.field("Content", r.text(3));
        c.out.field("IsRead", r.i64(4));
        // The attachment is only described here, as text; the props themselves are handed out by
        // MailAttach.
        c.out.field("Attach", attach.empty() ? std::string() : DescribeGrants(s, attach));
        c.out.field("AttachTaken", r.i64(6));
        c.out.field("SendDate", r.i64(7));
        c.out.field("OverDate", r.i64(8));
        c.out.endObject();
    }
    c.out.endArray();
}

// etype 1: read, 2: deleted.
void UpdateMail(ActionCtx& c) {
    const int64_t id = c.p.integer("emailid", 1, INT64_MAX);
    const int64_t kind = c.p.integer("etype", 1, 2);
    const std::string sql = kind == 1
                                ? "UPDATE mails SET is_read = 1 WHERE id = ? AND user_id = ? AND "
                                  "deleted = 0"
                                : "UPDATE mails SET deleted = 1 WHERE id = ? AND user_id = ? AND "
                                  "deleted = 0";
    // The user_id condition keeps players to their own mail. A missing mail, another player's mail
    // and one already deleted all change no row and get the same refusal.
    if (c.db().exec(sql, {id, c.userId}) != 1) throw Refusal("邮件不存在");
    c.out.field("emailid", id);
    c.out.field("etype", kind);
}

// The attachment goes to the player once: the taken mark and the props change
// in the same transaction.
void MailAttach(ActionCtx& c) {
    const int64_t id = c.p.integer("emailid", 1, INT64_MAX);
    ISqlSession& s = c.db();
    const SqlRows mail = s.query(
        "SELECT attach, attach_taken, over_date FROM mails WHERE id = ? AND user_id = ? AND "
        "deleted = 0",
        {id, c.userId});
    if (mail.empty()) throw Refusal("邮件不存在");
    if (mail[0].i64(1) != 0) throw Refusal("附件已经领取过了");
    // Matches the over_date > now condition of MailList: a mail stops being listed and stops being
    // claimable in the same second.
    if (mail[0].i64(2) <= c.now) throw Refusal("邮件已过期");
    GrantList grants;
    // A malformed attachment and an empty one are treated alike, and this comes before the mark so
    // that such a mail is not recorded as taken.
    if (!ParseGrants(mail[0].text(0), grants) || grants.empty()) throw Refusal("该邮件没有附件");
    // This condition is what decides the claim; the earlier read mainly picks the right message.
    // If the mark was set in between, no row changes and nothing is granted. Ownership was settled
    // by the SELECT above, so only the id is needed.
    if (s.exec("UPDATE mails SET attach_taken = 1, is_read = 1 WHERE id = ? AND attach_taken = 0",
               {id}) != 1)
        throw Refusal("附件已经领取过了");
    // By now the mail is marked as taken, so a refusal here depends on the shared transaction to
    // undo the mark and leave the attachment claimable.
    if (!ApplyGrants(s, c.userId, grants, c.now)) throw Refusal("道具数量已达上限");
    c.out.field("emailid", id);
    c.out.key("info");
    WriteGrantObject(c.out, grants);
}

// Notes for the player (each delivered once), timed notices and broadcasts newer
// than the ids the client holds. Read in one transaction; the delivered mark is
// written afterwards only when there were notes, so the common case never writes.
void Note(ActionCtx& c) {
    // Registered with Access::Custom, so this handler fills in c.userId and checks the credential
    // itself. Both must happen before the queries below, which select by c.userId.
    c.userId = c.p.userId("userid");
    const std::string digest = c.p.digest("password");
    const int64_t noticeId = c.p.integerOr("noticeid", 0, 0, INT64_MAX);
    const int64_t broadcastId = c.p.integerOr("broadcastid", 0, 0, INT64_MAX);
    c.service.checkCredential(c.userId, digest, c.address, c.now);
    int64_t lastNote = 0;
    // The answer is built inside the transaction, while lastNote lives outside it to carry the
    // highest note id to the later write.
    c.transact(false, [&](ISqlSession& s) {
        const SqlRows notes = s.query(
            "SELECT id, date_text, note, type, param1 FROM notes WHERE user_id = ? AND "
            "delivered = 0 ORDER BY id LIMIT 20",
            {c.userId});
        // Notes come in ascending id order, so the last row has the highest id. The value 0 stands
        // for no notes and skips the write.
        lastNote = notes.empty() ? 0 : notes.back().i64(0);
        c.out.key("info").beginArray();
        for (const SqlRow& r : notes) {
            c.out.beginObject();
            c.out.field("Date", r.text(1));
            c.out.field("Note", r.text(2));
            c.out.field("Type", r.i64(3));
            c.out.field("Param1", r.i64(4));
            c.out.endObject();
        }
        c.out.endArray();
        // Starting from the client's own ids means that an empty result returns them unchanged, so
        // the client does not fall back to 0 and receive old entries again.
        int64_t maxNotice = noticeId, maxBroadcast = broadcastId;
        c.out.key("notice").beginArray();
        for (const SqlRow& r :
             s.query("SELECT id, info, start_time, end_time, repeat_count, space_time FROM notices "
                     "WHERE id > ? AND end_time > ? ORDER BY id LIMIT ?",
                     {noticeId, c.now, int64_t{kNoticePage}})) {
            // Rows are ordered by id, so the last assignment leaves the highest id sent. With more
            // than kNoticePage new notices, the next call continues from there.
            maxNotice = r.i64(0);
            c.out.beginObject();
            c.out.field("Info", r.text(1));
            c.out.field("StartTime", r.i64(2));
            c.out.field("EndTime", r.i64(3));
            c.out.field("Repeat", r.i64(4));
            c.out.field("SpaceTime", r.i64(5));
            c.out.endObject();
        }
        c.out.endArray();
        std::vector<std::string> all, mine;
        // The limit covers both lists together. user_id does not restrict who receives a
        // broadcast; it only decides whether the text goes to "mybroadcast" or "broadcast".
        for (const SqlRow& r :
             s.query("SELECT id, user_id, text FROM broadcasts WHERE id > ? ORDER BY id LIMIT ?",
                     {broadcastId, int64_t{kNoticePage}})) {
            maxBroadcast = r.i64(0);
            (r.i64(1) == c.userId ? mine : all).push_back(r.text(2));
        }
        c.out.key("broadcast").beginArray();
        for (const std::string& t : all) c.out.str(t);
        c.out.endArray();
        c.out.key("mybroadcast").beginArray();
        for (const std::string& t : mine) c.out.str(t);
        c.out.endArray();
        c.out.field("maxnotice", maxNotice);
        c.out.field("maxbroadcast", maxBroadcast);
    });
    if (lastNote != 0) {
        c.database.write([&](ISqlSession& s) {
            // The upper bound keeps unsent notes pending. If notes 7 and 9 were sent and note 10
            // arrived before this write, 10 stays undelivered and goes out with the next call.
            s.exec("UPDATE notes SET delivered = 1 WHERE user_id = ? AND delivered = 0 AND id <= ?",
                   {c.userId, lastNote});
        });
    }
}

}  // namespace

// getnote carries false although it may write, because it opens its own read transaction and a
// separate write for the delivered mark.
void RegisterMailActions(ActionTable& t) {
    t["get_user_email"] = {Access::Player, false, MailList};
    t["update_user_email"] = {Access::Player, true, UpdateMail};
    t["get_email_attach"] = {Access::Player, true, MailAttach};
    t["getnote"] = {Access::Custom, false, Note};
}

}  // namespace op

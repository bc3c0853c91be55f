/*
 * Default() puts an answer together in three steps: it finds the body for the action in the table
 * of Bodies(), fills in the account and digest, and wraps the result in the opening fields and
 * braces. The table is constant and shared, and the replacements are made on a copy, so one
 * request cannot change the answer to the next. Values taken from the request pass through
 * JsonEscape before they enter the JSON.
 */
#pragma once
// The test web service's answer to each action: a JSON object with "action",
// "result" and every field the hall screens read, with plain values a test can
// check. The login answers echo the account and the digest they were sent;
// an action the service does not know is answered with result 0 and an "info"
// text saying so.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TestWebAnswers {

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. Each body is a piece of an object: it has no outer braces and no leading comma, because
// Default() adds both. The long bodies are adjacent literals that the compiler joins with nothing
// between them, so the comma between two fields must stand inside one of the pieces. To support
// another action, add an entry under its exact name; a map holds one entry for each key.
inline const std::map<std::string, std::string>& Bodies() {
    // Each body is the part after "action" and "result"; "%ACCOUNT%" and
    // "%DIGEST%" are replaced by what the request carried.
    static const std::map<std::string, std::string> bodies = {
        {"check_update", R"("url":"")"},
        {"login",
         R"("info":{"UserID":10001,"NickName":"小明","Accounts":"%ACCOUNT%","Password":"%DIGEST%",)"
         R"("FaceID":3,"Gender":1,"MemberOrder":0,"MemberOverDate":"2027-01-31 12:00:00",)"
         R"("CustomFaceVer":0,"Score":52000,"Experience":120,"Level":4,"LoginFlag":0,)"
         R"("Diamond":30,"SpinTicket":2,"ProtectID":""},)"
         R"("active":[{"id":1,"start":0,"end":4102444800}],"avatarUrl":"")"},
        {"get_servers",
         R"("info":[{"nolaizi":0,"name":"新手场","onlines":120,"score":100,"scorelimit":1000,)"
         R"("maxscore":100000,"ip":"127.0.0.1","port":"9001","servertype":2,"roomtype":1,)"
         R"("minscore":1000,"relief":0,"lefttime":0,"ReliefCount":0,"MaxReliefCount":3},)"
         R"({"nolaizi":0,"name":"初级场","onlines":80,"score":500,"scorelimit":20000,)"
         R"("maxscore":0,"ip":"127.0.0.1","port":"9002","servertype":2,"roomtype":2,)"
         R"("minscore":20000,"relief":0,"lefttime":0,"ReliefCount":0,"MaxReliefCount":3}])"},
        {"get_match_list",
         R"("info":[{"id":7,"name":"每日竞技","onlines":56,"type":4,"roomtype":1,"kind":0,)"
         R"("scorelimit":1000,"maxscore":0,"score":100,"nolaizi":0}])"},
        {"get_server_ip",
         R"("info":{"ip":"127.0.0.1","port":"9001","minscore":1000,"maxscore":100000,)"
         R"("roomtype":1,"servertype":2,"nolaizi":0,"relief":0,"lefttime":0,)"
         R"("ReliefCount":0,"MaxReliefCount":3})"},
        {"quick_start_game",
         R"("info":{"ip":"127.0.0.1","port":"9001","minscore":1000,"maxscore":100000,)"
         R"("roomtype":1,"servertype":2,"nolaizi":0,"relief":0,"lefttime":0,)"
         R"("ReliefCount":0,"MaxReliefCount":3})"},
        {"get_educate_ip", R"("info":"")"},
        {"get_selfinfo",
         R"("info":{"NickName":"小明","Gender":1,"FaceID":3,"Level":"4","Area":"杭州","Praise":"5",)"
         R"("Plane":"0","SportsCar":"1","Yacht":"0","MemberOrder":0,"MobilePhone":"",)"
         R"("Email":"","Diamond":"30","Score":"52000","TotalCount":"40","WeekPlayCount":"12",)"
         R"("MaxWinScore":"8000","MaxMultiple":"24","Winning":0.55,"CustomFaceVer":0})"},
        {"get_userinfo",
         R"("info":{"NickName":"对手","FaceID":5,"Gender":1,"Level":"2","Area":"","Praise":"0",)"
         R"("Plane":"0","SportsCar":"0","Yacht":"0","Experience":"30","Loveliness":"7",)"
         R"("MemberOrder":0,"Score":"9000","TotalCount":"10","WeekPlayCount":"3",)"
         R"("MaxMultiple":"6","CustomFaceVer":0})"},
        {"refresh_userinfo", R"("info":"")"},
        {"change_self_info", R"("info":"修改成功")"},
        {"change_avatar", R"("info":{"UserAvatarID":4})"},
        {"change_safe", R"("info":"修改成功")"},
        {"view_phone", R"("info":"13800000000")"},
        {"diamondbuy", R"("info":{"prop":3,"num":10000,"price":10,"bag":{"295":1}})"},
        {"sendgift", R"("info":"")"},
        {"getnote",
         R"("info":[],"maxnotice":0,"maxbroadcast":0,"notice":[],"broadcast":[],"mybroadcast":[])"},
        {"user_prop_count", R"("info":{"295":2,"600":1})"},
        {"useprop", R"("id":295,"num":1,"add":{},"info":"使用成功")"},
        {"discardprop", R"("info":295)"},
        {"tableuser", R"("info":{"area":"杭州","Loveliness":12})"},
        {"times_card_count", R"("info":{"295":1,"296":0,"297":2})"},
        {"get_tips", R"("info":["欢迎来到游戏大厅"])"},
        {"get_notice", R"("info":"今日维护时间 02:00")"},
        {"get_treasure_info",
         R"("info":{"Diamond":30,"Gold":52000,"CostTicket":5,"ColorEgg":3,"SpinTicket":2})"},
        {"get_vip_info", R"("info":{"MemberOrder":0,"MemberOverDate":""})"},
        {"get_sign_info", R"("info":{"signin":2,"signed":false})"},
        {"sign_in", R"("info":{"SignIn":3,"Gold":500,"PropID":0,"PropCount":0})"},
        {"get_spin_record",
         R"("grandprix":[{"time":"2026-12-01 10:00","nickname":"幸运儿","prize":"金币X10000"}],)"
         R"("baoquan":0,"info":[])"},
        {"get_my_spin_record", R"("info":[])"},
        {"run_spin", R"("price":20000,"ticket":0,"guide":0,)"
                     R"("info":[{"id":1,"prop":3,"num":500,"name":"金币X500"}])"},
        {"get_task_info",
         R"("info":[{"TaskTimes":1,"TaskType":1,"TaskID":11,"EndCount":2,"CreateDate":0,)"
         R"("OverDate":0,"Repeat":3,"Name":"连胜","Description":"赢三局","Award":"金币X500"}])"},
        {"refresh_task",
         R"("price":100,"info":{"TaskTimes":1,"TaskType":1,"TaskID":12,"EndCount":0,)"
         R"("CreateDate":0,"OverDate":0,"Repeat":5,"Name":"出牌","Description":"打五局","Award":"金币X800"}})"},
        {"get_task_prize",
         R"("newtask":{"TaskTimes":2,"TaskType":1,"TaskID":13,"EndCount":0,"CreateDate":0,)"
         R"("OverDate":0,"Repeat":3,"Name":"连胜","Description":"赢三局","Award":"金币X500"},)"
         R"("prize":{"3":500},"info":"领取成功")"},
        {"get_rank_list",
         R"("running":"1","myrank":{"Rank":0,"Number":0},)"
         R"("info":[{"Rank":1,"Number":9000,"UserID":10002,"Name":"高手","FaceID":5,)"
         R"("CustomFaceVer":0,"Gender":1,"Prop1":3,"Num1":1000,"Prop2":0,"Num2":0,"Prop3":0,"Num3":0}],)"
         R"("history":[])"},
        {"check_rank_list_prize", R"("info":"")"},
        {"get_rank_list_prize", R"("info":"")"},
        {"GetNotificationClientConfig", R"("info":[{"Code":"FIXEDFREEDRAW","Value":72000}])"},
        {"getServerTime", R"("info":{"Y":2026,"m":12,"d":24,"H":12,"i":0,"s":0})"},
        {"feedback", R"("info":"")"},
        {"doExchangeActivationCode", R"("info":"兑换成功")"},
        {"exchange", R"("id":5,"store":9,"info":"兑换成功")"},
        {"exchange_money_piece", R"("info":"")"},
        {"get_exchange_list",
         R"("info":[{"ID":5,"PropID":3,"PropNum":10000,"Description":"一万金币","NeedID":261,)"
         R"("NeedNum":2,"Store":10,"Status":1,"Type":0}])"},
        {"get_change_record",
         R"("info":[{"good":"一万金币","num":"1","Need":"彩蛋2","time":"2026-12-01","status":"已发放"}])"},
        {"gift_bag_info", R"("Flag":1)"},
        {"get_gift_bag", R"("info":{"3":2000})"},
        {"buy_gift_bag", R"("info":"")"},
        {"get_user_email",
         R"("info":[{"ID":1,"SenderID":0,"Caption":"欢迎","Content":"欢迎来到游戏","IsRead":0,)"
         R"("Attach":"金币X100","SendDate":1766000000,"OverDate":1799000000}])"},
        {"update_user_email", R"("emailid":1,"etype":1)"},
        {"get_email_attach", R"("emailid":1,"info":{"3":100})"},
        {"get_active_info", R"("info":"")"},
        {"get_running_match",
         R"("info":{"name":"每日竞技","Score":30,"LeftTime":3600,"MatchID":7,"PlayCount":2,"Stamina":3})"},
        {"join_match",
         R"("add":{"relief":0,"lefttime":0,"ReliefCount":0,"MaxReliefCount":0,"scorelimit":1000,)"
         R"("maxscore":0,"roomtype":1,"type":4,"nolaizi":0},)"
         R"("info":{"ip":"127.0.0.1","port":"9101","MatchStamina":3,"matchid":7,"MatchLeftTime":86400})"},
        {"finish_match", R"("info":{"MatchID":7,"Score":30,"MaxScore":45,"PlayCount":5})"},
        {"continue_match",
         R"("info":{"relief":0,"lefttime":0,"ReliefCount":0,"MaxReliefCount":0,"minscore":1000,)"
         R"("maxscore":0,"roomtype":1,"servertype":4,"nolaizi":0,"ip":"127.0.0.1","port":"9101"})"},
    };
    // The numbers are deliberately left in mixed form, as the bodies show: Score is 52000 in the
    // login answer and "52000" in get_selfinfo. Changing the quotes changes which form the reading
    // screen is tested with.
    return bodies;
}

// Makes text fit between the quotes of a JSON string. The quotes themselves are not added, as the
// callers' literals already have them.
inline std::string JsonEscape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            // The backslash goes in front and the character itself follows, so a"b becomes a\"b
            // and a single backslash becomes two.
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // JSON does not allow raw control characters in a string. They are replaced by a space
            // and not written as an escape, so a line break or tab in the request does not come
            // back as it was sent. The cast to unsigned char above is needed for UTF-8: where char
            // is signed, a byte such as 0xE5 would be negative and would be taken for a control
            // character.
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Changes text in place. from must not be empty, since an empty pattern matches at every position
// and the loop would not end.
inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again and the loop ends. With "x" replaced by "xx", "axb" becomes "axxb" and
    // the next search starts at "b".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The answer to one request of the action with these decoded fields.
inline std::string Default(const std::string& action,
                           const std::vector<std::pair<std::string, std::string>>& fields) {
    // Returns the first field of that name, or an empty text when the request has none. A login
    // without a username is therefore answered with empty Accounts, not with the placeholder.
    auto field = [&](const char* name) {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return std::string();
    };
    // Registering and both kinds of login share the one body stored under "login". Only the lookup
    // uses that name; the answer still names the action that was asked for, so "reg" gets "reg"
    // back.
    const bool isLogin = action == "reg" || action == "login" || action == "autologin";
    const auto found = Bodies().find(isLogin ? "login" : action);
    if (found == Bodies().end()) {
        // The action comes from the request, so it is escaped here as well. An unknown action
        // still gets a well-formed object, which a test can tell from a known one by its result of
        // 0 and its text.
        return R"({"action":")" + JsonEscape(action) + R"(","result":0,"info":"未知操作"})";
    }
    // A copy, because the replacements below would otherwise have to change the shared table.
    std::string body = found->second;
    // Only the login body holds the two placeholders; for other actions both calls find nothing
    // and leave the body as it is.
    ReplaceAll(body, "%ACCOUNT%", JsonEscape(field("username")));
    ReplaceAll(body, "%DIGEST%", JsonEscape(field("password")));
    // "check_update" answers 0: no newer client.
    const char* const result = action == "check_update" ? "0" : "1";
    // For check_update the parts join to {"action":"check_update","result":0,"url":""}. The result
    // is written without quotes, as a number, and the comma after it relies on the body not being
    // empty.
    return R"({"action":")" + JsonEscape(action) + R"(","result":)" + result + "," + body + "}";
}

}  // namespace TestWebAnswers

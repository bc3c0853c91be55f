// Daily and first-time tasks: three daily tasks a day, drawn from the task
// definitions; progress comes from the hands the room servers report.

#include <sodium.h>

#include "Actions/Common.h"
#include "Actions/TaskProgress.h"
#include "Web/WebService.h"

namespace op {

namespace {

// EnsureTasks fills up to this many daily rows; a type of 1 marks a daily task and 0 a first-time
// one.
constexpr int kDailySlots = 3;
constexpr int64_t kDailyType = 1;

// One held task joined with its definition: progress and times belong to the player, target and
// the texts to the definition.
struct TaskRow {
    int64_t id = 0, type = 0, progress = 0, target = 0, times = 0, created = 0, over = 0;
    std::string name, description, award;
};

// Lists the tasks whose prize is not collected. A taskId of 0 means no filter, which is why it is
// bound twice: once to switch the filter off and once to compare.
std::vector<TaskRow> OpenTasks(ISqlSession& s, const int64_t userId, const int64_t taskId = 0) {
    std::vector<TaskRow> out;
    const SqlRows rows = s.query(
        "SELECT t.task_id, t.task_type, t.progress, d.target, t.times, t.created_at, t.over_date, "
        "d.name, d.description, d.award FROM user_tasks t JOIN task_defs d ON d.id = t.task_id "
        "WHERE t.user_id = ? AND t.collected = 0 AND (? = 0 OR t.task_id = ?) ORDER BY "
        "t.task_type, t.task_id",
        {userId, taskId, taskId});
    for (const SqlRow& r : rows) {
        TaskRow t;
        t.id = r.i64(0);
        t.type = r.i64(1);
        t.progress = r.i64(2);
        t.target = r.i64(3);
        t.times = r.i64(4);
        t.created = r.i64(5);
        t.over = r.i64(6);
        t.name = r.text(7);
        t.description = r.text(8);
        GrantList g;
        // An award that cannot be parsed gives an empty text, so one bad definition does not stop
        // the whole list.
        t.award = ParseGrants(r.text(9), g) ? DescribeGrants(s, g) : std::string();
        out.push_back(std::move(t));
    }
    return out;
}

void WriteTask(Json& out, const TaskRow& t) {
    out.beginObject();
    out.field("TaskTimes", t.times);
    out.field("TaskType", t.type);
    out.field("TaskID", t.id);
    // Progress keeps growing after the target is met, so it is capped for display: 7 of 5 is shown
    // as 5.
    out.field("EndCount", t.progress < t.target ? t.progress : t.target);
    out.field("CreateDate", t.created);
    out.field("OverDate", t.over);
    out.field("Repeat", t.target);
    out.field("Name", t.name);
    out.field("Description", t.description);
    out.field("Award", t.award);
    out.endObject();
}

// Adds one daily task the player has not had today; 0 when none is left.
int64_t DrawDaily(ISqlSession& s, const int64_t userId, const int64_t now, const int64_t times) {
    // Rows of every collected state block a task here, so claimed and refreshed ones are not drawn
    // again until EnsureTasks deletes them on another day.
    const SqlRows free = s.query(
        "SELECT id FROM task_defs WHERE task_type = ? AND id NOT IN (SELECT task_id FROM "
        "user_tasks WHERE user_id = ?) ORDER BY id",
        {kDailyType, userId});
    if (free.empty()) return 0;
    // The early return above keeps the bound above zero, so the index is within the list.
    const int64_t id = free[randombytes_uniform(static_cast<uint32_t>(free.size()))].i64(0);
    s.exec(
        "INSERT INTO user_tasks (user_id, task_id, task_type, day, progress, times, created_at, "
        "over_date) VALUES (?, ?, ?, ?, 0, ?, ?, ?)",
        {userId, id, kDailyType, DayOf(now), times, now, NextDayStart(now)});
    return id;
}

// Today's daily tasks exist; yesterday's are gone; first-time tasks are given once.
void EnsureTasks(ISqlSession& s, const int64_t userId, const int64_t now) {
    // This must come first: old rows would fill the slots counted below and keep their tasks out
    // of the draw. Unclaimed prizes of past days go with them.
    s.exec("DELETE FROM user_tasks WHERE user_id = ? AND task_type = ? AND day <> ?",
           {userId, kDailyType, DayOf(now)});
    // The conflict rule makes repeated calls harmless, since a first-time task already held,
    // claimed or not, keeps its row and progress.
    s.exec(
        "INSERT INTO user_tasks (user_id, task_id, task_type, day, created_at, over_date) SELECT "
        "?, id, task_type, ?, ?, ? FROM task_defs WHERE task_type = 0 ON CONFLICT (user_id, "
        "task_id) DO NOTHING",
        {userId, DayOf(now), now, int64_t{4102444800}});
    // Claimed and refreshed rows count as well, so collecting a prize does not open a slot here.
    // With one row held, two more are drawn.
    const SqlRows held =
        s.query("SELECT count(*) FROM user_tasks WHERE user_id = ? AND task_type = ?",
                {userId, kDailyType});
    for (int64_t n = held.empty() ? 0 : held[0].i64(0); n < kDailySlots; ++n) {
        // With fewer definitions than slots the player simply holds fewer tasks.
        if (DrawDaily(s, userId, now, 0) == 0) break;
    }
}

void TaskInfo(ActionCtx& c) {
    // Even this listing may delete and insert rows, which is why its table entry carries the same
    // flag as the other writing actions.
    EnsureTasks(c.db(), c.userId, c.now);
    c.out.key("info").beginArray();
    for (const TaskRow& t : OpenTasks(c.db(), c.userId)) WriteTask(c.out, t);
    c.out.endArray();
}

void RefreshTask(ActionCtx& c) {
    const int64_t type = c.p.integer("tasktype", 0, 99);
    const int64_t id = c.p.integer("taskid", 1, INT32_MAX);
    ISqlSession& s = c.db();
    // Runs before the lookup so that a task from an earlier day is gone and cannot be refreshed.
    EnsureTasks(s, c.userId, c.now);
    const std::vector<TaskRow> held = OpenTasks(s, c.userId, id);
    if (held.empty() || held[0].type != type) throw Refusal("任务不存在");
    if (type != kDailyType) throw Refusal("该任务不能刷新");
    if (!TakeProp(s, c.userId, kPropGold, c.cfg.taskRefreshPrice)) throw Refusal("金币不足!");
    // The old task stays held (collected) so the draw cannot give it back today.
    s.exec("UPDATE user_tasks SET collected = 2 WHERE user_id = ? AND task_id = ?", {c.userId, id});
    // times carries over from the replaced task plus one, so it counts the refreshes behind this
    // slot.
    const int64_t fresh = DrawDaily(s, c.userId, c.now, held[0].times + 1);
    // The price is taken and the old task marked by now, so both must be undone with this refusal.
    if (fresh == 0) throw Refusal("今天没有可以刷新的任务了");
    c.out.field("price", c.cfg.taskRefreshPrice);
    c.out.key("info");
    WriteTask(c.out, OpenTasks(s, c.userId, fresh).at(0));
}

void TaskPrize(ActionCtx& c) {
    const int64_t type = c.p.integer("tasktype", 0, 99);
    const int64_t id = c.p.integer("taskid", 1, INT32_MAX);
    ISqlSession& s = c.db();
    const std::vector<TaskRow> held = OpenTasks(s, c.userId, id);
    if (held.empty() || held[0].type != type) throw Refusal("任务不存在或奖励已领取");
    const TaskRow& t = held[0];
    // EnsureTasks is not called here, so a daily row of an earlier day may still be present; its
    // end time rules it out. First-time tasks skip this check.
    if (t.type == kDailyType && t.over <= c.now) throw Refusal("任务已过期");
    if (t.progress < t.target) throw Refusal("任务还没有完成");
    const SqlRows def = s.query("SELECT award FROM task_defs WHERE id = ?", {id});
    const GrantList award = CatalogueGrants(def.at(0).text(0));
    // The row is claimed before the award is granted, and only a change from 0 counts, so a second
    // request for the same prize stops here.
    if (s.exec("UPDATE user_tasks SET collected = 1 WHERE user_id = ? AND task_id = ? AND "
               "collected = 0",
               {c.userId, id}) != 1)
        throw Refusal("奖励已经领取过了");
    if (!ApplyGrants(s, c.userId, award, c.now)) throw Refusal("道具数量已达上限");
    c.out.key("prize");
    WriteGrantObject(c.out, award);
    c.out.field("info", "恭喜您获得" + DescribeGrants(s, award));
    if (t.type == kDailyType) {
        // A claimed daily task is replaced at once, with times back at 0. When no definition is
        // left, newtask is missing from the reply.
        const int64_t fresh = DrawDaily(s, c.userId, c.now, 0);
        if (fresh != 0) {
            c.out.key("newtask");
            WriteTask(c.out, OpenTasks(s, c.userId, fresh).at(0));
        }
    }
}

}  // namespace

void CountTaskProgress(ISqlSession& s, const int64_t userId, const HandFacts& facts,
                       const int64_t now) {
    // Creates today's tasks first, so a hand counts even if the player has not opened the task
    // list today.
    EnsureTasks(s, userId, now);
    // Raises each open task whose definition counts the named event, daily and first-time alike.
    const auto bump = [&](const char* counts, const int64_t by) {
        if (by <= 0) return;
        s.exec(
            "UPDATE user_tasks SET progress = progress + ? WHERE user_id = ? AND collected = 0 "
            "AND task_id IN (SELECT id FROM task_defs WHERE counts = ?)",
            {by, userId, std::string(counts)});
    };
    // A hand won as a farmer with two bombs adds 1 to play, win and farmer_win and 2 to bomb.
    bump("play", 1);
    bump("win", facts.won ? 1 : 0);
    bump("farmer_win", facts.won && !facts.landlord ? 1 : 0);
    bump("landlord_win", facts.won && facts.landlord ? 1 : 0);
    bump("bomb", facts.bombs);
}

void RegisterTaskActions(ActionTable& t) {
    t["get_task_info"] = {Access::Player, true, TaskInfo};
    t["refresh_task"] = {Access::Player, true, RefreshTask};
    t["get_task_prize"] = {Access::Player, true, TaskPrize};
}

}  // namespace op

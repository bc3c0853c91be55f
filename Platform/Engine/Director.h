#pragma once
// The director: the scene stack, the frame step and the input entry points.
//
// Scene changes never happen inside a handler (so that no handler destroys
// the scene it runs in): they take effect in the next frame step, at its
// start, or after its timers and actions when they asked for the change. A pushed
// scene covers the one below: the covered scene leaves the stage (its exit
// handlers run, its actions and timers stop advancing) until it is on top
// again. Only the top scene is drawn and touched.
//
// A change may come with a transition (Transition.h): the leaving scene
// leaves the stage at once and is drawn, frozen, until the transition ends;
// the arriving one enters at once and runs. When the transition has ended
// (at once without one) the arriving scene's onEnterTransitionDidFinish
// runs. No touch or key reaches a scene during a transition; a change asked
// for meanwhile first ends the transition.
//
// frame(dt) is the whole engine loop: scene changes, the main-thread queue,
// timers and updates, actions, transitions, drawing. Tests call it with the time they want
// to pass; the product calls frameFromClock().

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/ActionManager.h"
#include "Engine/EventDispatcher.h"
#include "Engine/HeadlessBackend.h"
#include "Engine/Node.h"
#include "Engine/Scheduler.h"
#include "Engine/Transition.h"

namespace engine {

// Custom events the director sends.
inline constexpr const char* kEventBackground = "engine.background";
inline constexpr const char* kEventForeground = "engine.foreground";

class Director {
public:
    static constexpr Size kDesignSize{1280, 800};

    static Director& instance();

    Scheduler& scheduler() { return m_scheduler; }
    ActionManager& actions() { return m_actions; }
    EventDispatcher& events() { return m_events; }
    Size designSize() const { return kDesignSize; }

    // --- scenes (applied at the next frame step)
    void runWithScene(const NodePtr& scene);
    void pushScene(const NodePtr& scene, Transition t = {});
    void popScene(Transition t = {});
    void replaceScene(const NodePtr& scene, Transition t = {});
    bool inTransition() const { return m_transition.active; }
    // The scene on top (null before the first frame or after the end).
    Node* runningScene() const;
    // The running scene's tag, readable from any thread (kNoTag when none).
    int runningSceneTag() const { return m_runningTag.load(std::memory_order_acquire); }
    size_t sceneCount() const { return m_stack.size(); }
    bool hasPendingSceneChange() const { return !m_pending.empty(); }
    // Popping the last scene ends the director; the host loop then stops.
    void end();
    bool hasEnded() const { return m_ended; }

    // --- the loop
    void frame(float dt);
    // One frame with the time since the last call on base::Clock (at most 0.25 s).
    void frameFromClock();
    uint64_t frameCount() const { return m_frameCount; }
    // Seconds of virtual time stepped so far (not counting the background).
    double elapsed() const { return m_elapsed; }

    // While in the background the frame step drains the main-thread queue
    // only: no timers, actions or drawing.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return m_background; }

    // --- input from the backend, in design space
    void touchBegan(Vec2 location);
    void touchMoved(Vec2 location);
    void touchEnded(Vec2 location);
    void touchCancelled();
    // A tap: began and ended at one point.
    void tap(Vec2 location);
    void keyReleased(Key key);

    // --- drawing: the headless backend unless another sink is set
    void setDrawSink(DrawSink* sink) { m_sink = sink; }
    DrawSink* drawSink() const {
        return m_sink ? m_sink : const_cast<HeadlessBackend*>(&m_headless);
    }
    HeadlessBackend& headless() { return m_headless; }

    // Drops every scene, timer, action, listener and queued task (for tests).
    void reset();

private:
    Director() = default;
    struct Change {
        enum class Kind { Push, Pop, Replace, End } kind;
        NodePtr scene;
        Transition transition;
    };
    struct Running {
        bool active = false;
        Transition transition;
        float elapsed = 0;
        NodePtr from;  // drawn, frozen, until the end
        NodePtr to;
    };
    void applyChanges();
    void leaveTop(bool cleanup);
    // The arriving scene has entered: at once, or at the end of its transition.
    void arrived(NodePtr from, const NodePtr& to, const Transition& t);
    void finishTransition();
    void advanceTransition(float dt);
    void render();

    Scheduler m_scheduler;
    ActionManager m_actions;
    EventDispatcher m_events;
    HeadlessBackend m_headless;
    DrawSink* m_sink = nullptr;
    std::vector<NodePtr> m_stack;
    std::vector<Change> m_pending;
    Running m_transition;
    std::atomic<int> m_runningTag{Node::kNoTag};
    bool m_ended = false;
    bool m_background = false;
    uint64_t m_frameCount = 0;
    double m_elapsed = 0;
    uint64_t m_lastClockMs = 0;
    bool m_clockStarted = false;
};

}  // namespace engine

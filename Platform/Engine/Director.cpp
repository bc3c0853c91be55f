/*
 * Owns the scene stack and steps the engine one frame at a time. Requests for scene changes are
 * only queued; applyChanges carries them out, calling exit, cleanup and enter handlers in a fixed
 * order. A transition holds both scenes until its time is up and then tells the arriving one.
 * Input goes through the event dispatcher to the top scene, and touches in progress are cancelled
 * before each change.
 */
#include "Engine/Director.h"

#include <algorithm>
#include <cmath>

#include "Base/Clock.h"
#include "Engine/MainThreadQueue.h"
#include "Engine/RenderContext.h"

namespace engine {

Director& Director::instance() {
    static auto* director = new Director;  // lives until the process ends
    return *director;
}

// Queued changes count as well as the stack: two calls before the first frame queue a push of the
// first scene and a replace by the second, leaving one scene.
void Director::runWithScene(const NodePtr& scene) {
    if (!scene) return;
    if (m_stack.empty() && m_pending.empty())
        m_pending.push_back({Change::Kind::Push, scene, {}});
    else
        m_pending.push_back({Change::Kind::Replace, scene, {}});
}

void Director::pushScene(const NodePtr& scene, const Transition t) {
    if (scene) m_pending.push_back({Change::Kind::Push, scene, t});
}

void Director::popScene(const Transition t) {
    m_pending.push_back({Change::Kind::Pop, nullptr, t});
}

void Director::replaceScene(const NodePtr& scene, const Transition t) {
    if (scene) m_pending.push_back({Change::Kind::Replace, scene, t});
}

void Director::end() {
    m_pending.push_back({Change::Kind::End, nullptr, {}});
}

Node* Director::runningScene() const {
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

// Runs the leaving handlers but does not pop; callers alter the stack afterwards. The local
// pointer keeps the scene alive throughout. A covered scene passes false for cleanup because it
// will come back.
void Director::leaveTop(const bool cleanup) {
    if (m_stack.empty()) return;
    const NodePtr top = m_stack.back();
    if (top->isRunning()) top->onExit();
    if (cleanup) top->cleanup();
}

// Takes over the caller's reference to the old scene, either dropping it at once or holding it in
// m_transition so that render can still draw it.
void Director::arrived(NodePtr from, const NodePtr& to, const Transition& t) {
    if (!to) return;
    if (t.instant() || !from) {
        from.reset();  // a scene that went is gone before the new one hears it has arrived
        to->onEnterTransitionDidFinish();
        return;
    }
    m_transition = Running{true, t, 0, std::move(from), to};
}

// The state is reset before the callback runs, so the arriving scene sees inTransition as false.
// The reset also drops the reference to the old scene.
void Director::finishTransition() {
    if (!m_transition.active) return;
    const NodePtr to = std::move(m_transition.to);
    m_transition = Running{};
    // Still the scene on top and on the stage: it has arrived.
    if (!m_stack.empty() && m_stack.back() == to && to->isRunning())
        to->onEnterTransitionDidFinish();
}

void Director::advanceTransition(const float dt) {
    if (!m_transition.active) return;
    m_transition.elapsed += dt;
    if (m_transition.elapsed >= m_transition.transition.seconds) finishTransition();
}

void Director::applyChanges() {
    while (!m_pending.empty()) {
        // Handlers run below may queue further changes. Moving the batch out keeps this iteration
        // valid, and the outer loop picks up the new ones in the same call.
        const std::vector<Change> changes = std::move(m_pending);
        m_pending.clear();
        for (const Change& c : changes) {
            // Once the director has ended, the remaining changes are taken off the queue and
            // dropped.
            if (m_ended) break;
            finishTransition();
            m_events.touchCancelled();
            // Holds the old scene while the stack changes, so it is not destroyed before the new
            // one has entered.
            NodePtr from = m_stack.empty() ? nullptr : m_stack.back();
            switch (c.kind) {
                case Change::Kind::Push:
                    leaveTop(false);
                    m_stack.push_back(c.scene);
                    c.scene->onEnter();
                    arrived(std::move(from), c.scene, c.transition);
                    break;
                case Change::Kind::Replace: {
                    leaveTop(true);
                    // A replace on an empty stack acts as a push.
                    if (from)
                        m_stack.back() = c.scene;
                    else
                        m_stack.push_back(c.scene);
                    c.scene->onEnter();
                    arrived(std::move(from), c.scene, c.transition);
                    break;
                }
                case Change::Kind::Pop: {
                    // Popping an empty stack does nothing; only popping the last scene ends the
                    // director.
                    if (m_stack.empty()) break;
                    leaveTop(true);
                    m_stack.pop_back();  // `from` keeps it until the new top has entered
                    if (m_stack.empty()) {
                        m_ended = true;
                    } else {
                        m_stack.back()->onEnter();
                        arrived(std::move(from), m_stack.back(), c.transition);
                    }
                    break;
                }
                case Change::Kind::End:
                    // A transition under way is dropped without telling its arriving scene, which
                    // is about to leave too.
                    m_transition = Running{};
                    while (!m_stack.empty()) {
                        leaveTop(true);
                        m_stack.pop_back();
                    }
                    m_ended = true;
                    break;
            }
        }
    }
    // Published once the stack has settled. The release store pairs with the acquire load in
    // runningSceneTag, which other threads may call.
    m_runningTag.store(m_stack.empty() ? Node::kNoTag : m_stack.back()->tag(),
                       std::memory_order_release);
}

void Director::frame(const float dt) {
    // A NaN or infinite step becomes 0, a negative one 0, and 12 seconds becomes 10, so timers
    // never run backwards.
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 10.0f) : 0.0f;
    applyChanges();
    MainThreadQueue::shared().drain();
    ++m_frameCount;
    // Scene changes, queued tasks and the frame count go on in the background; time does not.
    if (m_background || m_ended) return;
    m_elapsed += step;  // handlers of this frame see its end time
    m_scheduler.tick(step);
    m_actions.tick(step);
    // Changes asked for by timers and actions take effect before drawing. A transition started
    // here is already advanced by this frame's step.
    applyChanges();
    advanceTransition(step);
    render();
}

void Director::render() {
    Node* const top = runningScene();
    if (top == nullptr) return;
    if (!m_transition.active) {
        SceneRenderer::render(*top, *drawSink(), kDesignSize);
        return;
    }
    const Transition& t = m_transition.transition;
    const float p = std::clamp(m_transition.elapsed / t.seconds, 0.0f, 1.0f);
    Node* const from = m_transition.from.get();
    if (t.kind == Transition::Kind::Fade) {
        // Darkening to the colour, then lighting up from it.
        const bool first = p < 0.5f;
        // Cover rises to 1 at the midpoint and falls again: p = 0.25 draws the old scene under a
        // cover of 0.5, opacity 128, and p = 0.75 draws the new scene under the same.
        const float cover = first ? p * 2 : (1 - p) * 2;
        SceneRenderer::render({{first ? from : top, {0, 0}}}, *drawSink(), kDesignSize, t.color,
                              static_cast<uint8_t>(std::lround(255 * cover)));
        return;
    }
    const float dir = t.kind == Transition::Kind::Slide ? 1.0f : -1.0f;
    const float w = kDesignSize.width;
    // Both scenes move together, one design width apart. With width 1280 and p = 0.25, Slide puts
    // the old scene at -320 and the new one at 960; the other direction mirrors the signs.
    SceneRenderer::render({{from, {-dir * w * p, 0}}, {top, {dir * w * (1 - p), 0}}}, *drawSink(),
                          kDesignSize, colors::kBlack, 0);
}

void Director::frameFromClock() {
    const uint64_t now = base::Clock::NowMs();
    float dt = 0;
    // The first call after a start, a reset or a return to the foreground steps 0 seconds. Later
    // gaps are capped, so a 4-second stall counts as 0.25.
    if (m_clockStarted)
        dt = static_cast<float>(std::min<uint64_t>(now - m_lastClockMs, 250)) / 1000.0f;
    m_lastClockMs = now;
    m_clockStarted = true;
    frame(dt);
}

void Director::enterBackground() {
    // Repeated calls are ignored, so listeners get one event for each real switch.
    if (m_background) return;
    m_background = true;
    m_events.touchCancelled();
    m_events.dispatchCustom(kEventBackground);
}

void Director::enterForeground() {
    if (!m_background) return;
    m_background = false;
    m_clockStarted = false;  // the time away is not a frame
    m_events.dispatchCustom(kEventForeground);
}

void Director::touchBegan(const Vec2 location) {
    if (m_transition.active) return;  // nothing is touched while scenes change
    m_events.touchBegan(runningScene(), location);
}
void Director::touchMoved(const Vec2 location) {
    m_events.touchMoved(location);
}
void Director::touchEnded(const Vec2 location) {
    m_events.touchEnded(location);
}
void Director::touchCancelled() {
    m_events.touchCancelled();
}

void Director::tap(const Vec2 location) {
    touchBegan(location);
    touchEnded(location);
}

void Director::keyReleased(const Key key) {
    if (m_transition.active) return;
    m_events.keyReleased(runningScene(), key);
}

// Scenes leave before timers, actions and listeners are cleared, so their exit and cleanup
// handlers still find those in place. Clearing the sink returns drawing to the headless backend.
void Director::reset() {
    m_pending.clear();
    m_transition = Running{};
    while (!m_stack.empty()) {
        leaveTop(true);
        m_stack.pop_back();
    }
    m_scheduler.clear();
    m_actions.clear();
    m_events.clear();
    MainThreadQueue::shared().clear();
    m_runningTag.store(Node::kNoTag, std::memory_order_release);
    m_ended = false;
    m_background = false;
    m_frameCount = 0;
    m_elapsed = 0;
    m_clockStarted = false;
    m_sink = nullptr;
}

}  // namespace engine

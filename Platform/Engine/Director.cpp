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

void Director::runWithScene(const NodePtr& scene) {
    if (!scene) return;
    if (m_stack.empty() && m_pending.empty())
        m_pending.push_back({Change::Kind::Push, scene});
    else
        m_pending.push_back({Change::Kind::Replace, scene});
}

void Director::pushScene(const NodePtr& scene) {
    if (scene) m_pending.push_back({Change::Kind::Push, scene});
}

void Director::popScene() {
    m_pending.push_back({Change::Kind::Pop, nullptr});
}

void Director::replaceScene(const NodePtr& scene) {
    if (scene) m_pending.push_back({Change::Kind::Replace, scene});
}

void Director::end() {
    m_pending.push_back({Change::Kind::End, nullptr});
}

Node* Director::runningScene() const {
    return m_stack.empty() ? nullptr : m_stack.back().get();
}

void Director::leaveTop(const bool cleanup) {
    if (m_stack.empty()) return;
    const NodePtr top = m_stack.back();
    if (top->isRunning()) top->onExit();
    if (cleanup) top->cleanup();
}

void Director::applyChanges() {
    while (!m_pending.empty()) {
        const std::vector<Change> changes = std::move(m_pending);
        m_pending.clear();
        for (const Change& c : changes) {
            if (m_ended) break;
            m_events.touchCancelled();
            switch (c.kind) {
                case Change::Kind::Push:
                    leaveTop(false);
                    m_stack.push_back(c.scene);
                    c.scene->onEnter();
                    break;
                case Change::Kind::Replace: {
                    leaveTop(true);
                    const NodePtr old = m_stack.empty() ? nullptr : m_stack.back();
                    if (old)
                        m_stack.back() = c.scene;
                    else
                        m_stack.push_back(c.scene);
                    c.scene->onEnter();
                    break;
                }
                case Change::Kind::Pop: {
                    if (m_stack.empty()) break;
                    leaveTop(true);
                    const NodePtr gone = m_stack.back();  // released after the new top enters
                    m_stack.pop_back();
                    if (m_stack.empty())
                        m_ended = true;
                    else
                        m_stack.back()->onEnter();
                    break;
                }
                case Change::Kind::End:
                    while (!m_stack.empty()) {
                        leaveTop(true);
                        m_stack.pop_back();
                    }
                    m_ended = true;
                    break;
            }
        }
    }
    m_runningTag.store(m_stack.empty() ? Node::kNoTag : m_stack.back()->tag(),
                       std::memory_order_release);
}

void Director::frame(const float dt) {
    const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 10.0f) : 0.0f;
    applyChanges();
    MainThreadQueue::shared().drain();
    ++m_frameCount;
    if (m_background || m_ended) return;
    m_elapsed += step;  // handlers of this frame see its end time
    m_scheduler.tick(step);
    m_actions.tick(step);
    applyChanges();
    if (Node* top = runningScene()) SceneRenderer::render(*top, *drawSink(), kDesignSize);
}

void Director::frameFromClock() {
    const uint64_t now = base::Clock::NowMs();
    float dt = 0;
    if (m_clockStarted)
        dt = static_cast<float>(std::min<uint64_t>(now - m_lastClockMs, 250)) / 1000.0f;
    m_lastClockMs = now;
    m_clockStarted = true;
    frame(dt);
}

void Director::enterBackground() {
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
    m_events.keyReleased(runningScene(), key);
}

void Director::reset() {
    m_pending.clear();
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

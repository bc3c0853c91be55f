/*
 * Turns elapsed seconds into the progress that update() receives. start() resets the clock and
 * sets the target before onStart(). stop() calls onStop() with the target still set, then clears
 * it, so a second stop() does nothing.
 */
#include "Engine/Action.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;
}

Action::Action(const float duration)
    : m_duration(std::isfinite(duration) ? (duration < 0 ? kEndless : duration) : 0) {}

void Action::start(Node* target) {
    m_target = target;
    m_elapsed = 0;
    m_done = false;
    m_cancelled = false;
    onStart();
}

void Action::step(const float dt) {
    if (m_done || !m_target) return;
    if (m_duration <= 0) {  // instant (endless actions override step)
        update(1);
        m_done = true;
        return;
    }
    m_elapsed += std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;
    // 1.5 s into a 2 s action gives 0.75; a late frame is held at 1.
    const double t = std::min(1.0, m_elapsed / m_duration);
    update(static_cast<float>(t));
    if (m_elapsed + kEpsilon >= m_duration) m_done = true;
}

void Action::stop() {
    if (m_target) onStop();
    m_target = nullptr;
}

}  // namespace engine

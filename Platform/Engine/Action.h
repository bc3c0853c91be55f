#pragma once
// An action changes a node over time (or at once). The action manager steps
// it every frame while its node is ticking; the time an action spends is
// exactly its duration, so after frames adding up to the duration it has
// reached its end state.

#include <memory>

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
public:
    static constexpr float kEndless = -1;

    explicit Action(float duration);
    virtual ~Action() = default;

    // kEndless for actions that never finish by themselves.
    float duration() const { return m_duration; }
    Node* target() const { return m_target; }
    int tag() const { return m_tag; }
    void setTag(const int tag) { m_tag = tag; }

    void start(Node* target);
    // Advances by dt seconds; composite actions pass the time on to parts.
    virtual void step(float dt);
    // Sets the state at progress t in [0, 1].
    virtual void update(float /*t*/) {}
    bool isDone() const { return m_done; }
    double elapsedTime() const { return m_elapsed; }
    void stop();
    // Marks the action stopped from outside while it may be running (its node
    // was removed); composites stop at the next part.
    virtual void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    // A fresh copy, not started.
    virtual ActionPtr clone() const = 0;

protected:
    virtual void onStart() {}
    virtual void onStop() {}
    void setDone() { m_done = true; }
    double elapsed() const { return m_elapsed; }
    void setElapsed(const double e) { m_elapsed = e; }

private:
    float m_duration;
    Node* m_target = nullptr;
    int m_tag = -1;
    double m_elapsed = 0;
    bool m_done = false;
    bool m_cancelled = false;
};

}  // namespace engine

/*
 * Builds the actions that the factories near the end hand out, from leaf classes that change a
 * node and composites that drive other actions. A leaf that moves between values notes the start
 * in onStart() and works out the state from the progress in update(). Sequence, Spawn, Repeat and
 * Ease turn their own progress into update() calls on their parts, so the parts' own clocks stay
 * at zero; Forever steps its part instead. An update() may remove the node, which stops the
 * running composite from within, so Sequence, Spawn and Repeat look at isCancelled() and target()
 * before they go on.
 */
#include "Engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "Base/Log.h"
#include "Engine/Node.h"
#include "Engine/Sprite.h"

namespace engine::act {
namespace {

// Slack for sums of frame times that end a hair short of a boundary.
constexpr double kEpsilon = 1e-6;

float lerp(const float a, const float b, const float t) {
    return a + (b - a) * t;
}

template <typename Self>
class Cloneable : public Action {
public:
    using Action::Action;
    ActionPtr clone() const override {
        return std::make_shared<Self>(static_cast<const Self&>(*this));
    }
};

// The end of a relative move is worked out at start, not at creation: two moves by 10 in a row
// from x = 5 end at 15 and then 25.
class MoveTo final : public Cloneable<MoveTo> {
public:
    MoveTo(const float d, const Vec2 to, const bool relative)
        : Cloneable(d), m_to(to), m_relative(relative) {}
    void onStart() override {
        m_from = target()->position();
        m_end = m_relative ? m_from + m_to : m_to;
    }
    void update(const float t) override {
        target()->setPosition(lerp(m_from.x, m_end.x, t), lerp(m_from.y, m_end.y, t));
    }

private:
    Vec2 m_to, m_from, m_end;
    bool m_relative;
};

class ScaleTo final : public Cloneable<ScaleTo> {
public:
    ScaleTo(const float d, const float sx, const float sy, const bool relative)
        : Cloneable(d), m_sx(sx), m_sy(sy), m_relative(relative) {}
    void onStart() override {
        m_fromX = target()->scaleX();
        m_fromY = target()->scaleY();
        m_endX = m_relative ? m_fromX * m_sx : m_sx;
        m_endY = m_relative ? m_fromY * m_sy : m_sy;
    }
    void update(const float t) override {
        target()->setScale(lerp(m_fromX, m_endX, t), lerp(m_fromY, m_endY, t));
    }

private:
    float m_sx, m_sy, m_fromX = 1, m_fromY = 1, m_endX = 1, m_endY = 1;
    bool m_relative;
};

// The angle is interpolated as a plain number: from 350 to 10 it runs down through 180 rather than
// on through 360.
class RotateTo final : public Cloneable<RotateTo> {
public:
    RotateTo(const float d, const float deg, const bool relative)
        : Cloneable(d), m_deg(deg), m_relative(relative) {}
    void onStart() override {
        m_from = target()->rotation();
        m_end = m_relative ? m_from + m_deg : m_deg;
    }
    void update(const float t) override { target()->setRotation(lerp(m_from, m_end, t)); }

private:
    float m_deg, m_from = 0, m_end = 0;
    bool m_relative;
};

class FadeTo final : public Cloneable<FadeTo> {
public:
    FadeTo(const float d, const uint8_t to) : Cloneable(d), m_to(to) {}
    void onStart() override { m_from = target()->opacity(); }
    void update(const float t) override {
        // Half-way from 255 to 0 is 127.5, which lround makes 128; a bare cast would cut it to
        // 127.
        target()->setOpacity(static_cast<uint8_t>(std::lround(lerp(m_from, m_to, t))));
    }

private:
    float m_to, m_from = 255;
};

class TintTo final : public Cloneable<TintTo> {
public:
    TintTo(const float d, const Color3 to) : Cloneable(d), m_to(to) {}
    void onStart() override { m_from = target()->color(); }
    void update(const float t) override {
        auto mix = [t](const uint8_t a, const uint8_t b) {
            return static_cast<uint8_t>(std::lround(lerp(a, b, t)));
        };
        target()->setColor({mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b)});
    }

private:
    Color3 m_to, m_from;
};

// Inherits the empty update(), so it only uses up time.
class Delay final : public Cloneable<Delay> {
public:
    using Cloneable::Cloneable;
};

// With a duration of 0 it gets a single update(1) per run, from Action::step() or from the
// composite that reaches it, and that calls the function.
class Instant final : public Cloneable<Instant> {
public:
    explicit Instant(std::function<void(Node&)> fn) : Cloneable(0), m_fn(std::move(fn)) {}
    void update(float) override {
        if (m_fn && target()) m_fn(*target());
    }

private:
    std::function<void(Node&)> m_fn;
};

bool finite(const ActionPtr& a) {
    return a && a->duration() != Action::kEndless;
}

// Keeps the order of the parts. An endless one has to go because its duration of -1 would also
// spoil the sum in total().
std::vector<ActionPtr> keepFinite(std::vector<ActionPtr> parts, const char* what) {
    std::vector<ActionPtr> kept;
    for (auto& p : parts) {
        if (finite(p))
            kept.push_back(std::move(p));
        else
            base::Log::Error("%s: an endless or empty action was left out", what);
    }
    return kept;
}

float total(const std::vector<ActionPtr>& parts) {
    float sum = 0;
    for (const auto& p : parts) sum += p->duration();
    return sum;
}

// A deep copy: two composites must not share parts, as each part holds the target and the start
// values of one run.
std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& parts) {
    std::vector<ActionPtr> out;
    for (const auto& p : parts) out.push_back(p->clone());
    return out;
}

// Parts one after the other; a frame's time is shared out across part
// boundaries, so the sequence takes exactly the sum of its parts.
class Sequence final : public Action {
public:
    // The base is initialised before the members, so total() reads the parts before they are moved
    // out.
    explicit Sequence(std::vector<ActionPtr> parts)
        : Action(total(parts)), m_parts(std::move(parts)) {}
    ActionPtr clone() const override { return std::make_shared<Sequence>(cloneAll(m_parts)); }
    void onStart() override {
        m_next = 0;
        m_started = false;
    }
    void onStop() override {
        if (m_started && m_next < m_parts.size()) m_parts[m_next]->stop();
    }
    // Nested composites test their own flag, so it is passed down.
    void cancel() override {
        Action::cancel();
        for (auto& p : m_parts) p->cancel();
    }
    // Runs through as many parts as the new time covers. With parts of 0.5 s, an instant and 0.5
    // s, progress 0.6 finishes the first, runs the instant and starts the third at (0.6 - 0.5) /
    // 0.5 = 0.2. m_next only grows during a run, so a bouncing curve around the sequence does not
    // replay a finished part.
    void update(const float t) override {
        const double now = static_cast<double>(t) * duration();
        double begin = 0;
        for (size_t i = 0; i < m_parts.size(); ++i) {
            const double d = m_parts[i]->duration();
            if (i < m_next) {
                begin += d;
                continue;
            }
            // Not reached yet. Within the slack before its begin a part is entered only if it can
            // also finish there, as an instant does; a longer one would get negative progress.
            if (now + kEpsilon < begin || (now + kEpsilon < begin + d && now < begin)) break;
            if (!m_started) {
                m_parts[i]->start(target());
                m_started = true;
            }
            // At t = 1 the rest is finished, whatever rounding did to the sums.
            if (now + kEpsilon >= begin + d || t >= 1) {
                m_parts[i]->update(1);
                m_parts[i]->stop();
                m_next = i + 1;
                m_started = false;
                begin += d;
                // The part may have removed the node; the next one would then be started on a null
                // target.
                if (isCancelled() || !target()) return;
                continue;
            }
            m_parts[i]->update(static_cast<float>((now - begin) / d));
            break;
        }
    }
    void step(const float dt) override {
        if (duration() <= 0 && !isDone() && target()) {
            update(1);
            setDone();
            return;
        }
        Action::step(dt);
    }

private:
    std::vector<ActionPtr> m_parts;
    // The part under way, or the next one to start while m_started is false.
    size_t m_next = 0;
    bool m_started = false;
};

// Starts its parts together and lasts as long as the longest. At 0.6 s of a 1 s spawn, a 0.5 s
// part is finished and stopped, while a 1 s part gets progress 0.6.
class Spawn final : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> parts)
        : Action(longest(parts)), m_parts(std::move(parts)) {}
    ActionPtr clone() const override { return std::make_shared<Spawn>(cloneAll(m_parts)); }
    void onStart() override {
        m_finished.assign(m_parts.size(), false);
        for (auto& p : m_parts) p->start(target());
    }
    void onStop() override {
        for (size_t i = 0; i < m_parts.size(); ++i)
            if (!m_finished[i]) m_parts[i]->stop();
    }
    void cancel() override {
        Action::cancel();
        for (auto& p : m_parts) p->cancel();
    }
    void update(const float t) override {
        const double now = static_cast<double>(t) * duration();
        for (size_t i = 0; i < m_parts.size(); ++i) {
            if (m_finished[i]) continue;
            const double d = m_parts[i]->duration();
            if (d <= 0 || now + kEpsilon >= d || t >= 1) {
                m_parts[i]->update(1);
                m_parts[i]->stop();
                m_finished[i] = true;
            } else {
                m_parts[i]->update(static_cast<float>(now / d));
            }
            // If the part removed the node, onStop() has stopped the remaining parts by now and
            // they have no target left.
            if (isCancelled() || !target()) return;
        }
    }

private:
    static float longest(const std::vector<ActionPtr>& parts) {
        float m = 0;
        for (const auto& p : parts) m = std::max(m, p->duration());
        return m;
    }
    std::vector<ActionPtr> m_parts;
    std::vector<bool> m_finished;
};

class Repeat final : public Action {
public:
    Repeat(ActionPtr inner, const int times)
        : Action(inner->duration() * static_cast<float>(times)),
          m_inner(std::move(inner)),
          m_times(times) {}
    ActionPtr clone() const override { return std::make_shared<Repeat>(m_inner->clone(), m_times); }
    void onStart() override {
        m_count = 0;
        m_inner->start(target());
    }
    void onStop() override {
        if (m_count < m_times) m_inner->stop();
    }
    void cancel() override {
        Action::cancel();
        m_inner->cancel();
    }
    // Closes the runs that have passed and starts the next. With 3 runs and t = 0.5, runs is 1.5:
    // the first is completed and the second gets progress 0.5. A long frame may close several
    // runs, each with its own update(1).
    void update(const float t) override {
        const double runs = static_cast<double>(t) * m_times;
        const int whole = t >= 1 ? m_times : static_cast<int>(std::floor(runs + kEpsilon));
        while (m_count < whole) {
            m_inner->update(1);
            m_inner->stop();
            ++m_count;
            if (isCancelled() || !target()) return;
            if (m_count < m_times) m_inner->start(target());
        }
        if (m_count < m_times) m_inner->update(static_cast<float>(runs - m_count));
    }
    void step(const float dt) override {
        if (duration() <= 0 && !isDone() && target()) {
            update(1);
            setDone();
            return;
        }
        Action::step(dt);
    }

private:
    ActionPtr m_inner;
    int m_times;
    int m_count = 0;
};

// Steps its inner action by seconds, because an endless action has no progress from 0 to 1.
class Forever final : public Action {
public:
    explicit Forever(ActionPtr inner) : Action(kEndless), m_inner(std::move(inner)) {}
    ActionPtr clone() const override { return std::make_shared<Forever>(m_inner->clone()); }
    void onStart() override { m_inner->start(target()); }
    void onStop() override { m_inner->stop(); }
    void cancel() override {
        Action::cancel();
        m_inner->cancel();
    }
    void step(const float dt) override {
        if (!target()) return;
        const double d = m_inner->duration();
        if (d <= 0) {  // an instant inside: once per frame
            m_inner->step(dt);
            m_inner->start(target());
            return;
        }
        // The frame's time is carried over a restart, so the loop does not drift. With an inner
        // action of 1 s at 0.75 s and dt 0.5, room is 0.25: that run ends and the next one starts
        // with the 0.25 left.
        double left = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;
        while (target() && !isCancelled()) {
            const double room = d - m_inner->elapsedTime();
            if (left + kEpsilon < room) {
                m_inner->step(static_cast<float>(left));
                break;
            }
            m_inner->step(static_cast<float>(room));
            left -= room;
            m_inner->stop();
            if (!target() || isCancelled()) break;
            m_inner->start(target());
            if (left <= kEpsilon) break;
        }
    }

private:
    ActionPtr m_inner;
};

class Animate final : public Cloneable<Animate> {
public:
    Animate(std::vector<std::string> pictures, const float frameTime, const int loops,
            const bool restore)
        : Cloneable(loops <= 0 ? kEndless
                               : frameTime * static_cast<float>(pictures.size()) *
                                     static_cast<float>(loops)),
          m_pictures(std::move(pictures)),
          m_frameTime(frameTime),
          m_loops(loops),
          m_restore(restore) {}
    void onStart() override {
        // Matches no index, so the first showFrame() sets a picture even for index 0.
        m_shown = SIZE_MAX;
        m_clock = 0;
        if (auto* s = dynamic_cast<Sprite*>(target())) m_original = s->pictureName();
    }
    // Runs on removal as well as at the end, with the target still set, so in both cases the
    // sprite goes back to the first picture of the list.
    void onStop() override {
        if (!m_restore || m_pictures.empty()) return;
        if (auto* s = dynamic_cast<Sprite*>(target())) s->setPicture(m_pictures.front());
    }
    void update(const float t) override {
        if (m_pictures.empty()) return;
        const double frames = static_cast<double>(m_pictures.size()) * m_loops;
        // 4 pictures in 2 loops make 8 frames: t = 0.6 gives 4.8, so frame 4 and picture 0. t = 1
        // gives 8, which is held at 7, picture 3.
        size_t index = static_cast<size_t>(std::floor(t * frames + kEpsilon));
        if (index >= static_cast<size_t>(frames)) index = static_cast<size_t>(frames) - 1;
        showFrame(index % m_pictures.size());
    }
    void step(const float dt) override {
        if (duration() != kEndless) {
            Action::step(dt);
            return;
        }
        if (!target() || m_pictures.empty() || m_frameTime <= 0) return;
        m_clock += std::isfinite(dt) ? std::max(0.0f, dt) : 0.0f;
        // The endless clock runs on and the remainder picks the picture: 3 pictures of 0.1 s at
        // 0.75 s give index 7, picture 1.
        const auto index = static_cast<uint64_t>(std::floor(m_clock / m_frameTime + kEpsilon));
        showFrame(static_cast<size_t>(index % m_pictures.size()));
    }

private:
    void showFrame(const size_t i) {
        if (i == m_shown) return;
        m_shown = i;
        if (auto* s = dynamic_cast<Sprite*>(target())) s->setPicture(m_pictures[i]);
    }
    std::vector<std::string> m_pictures;
    float m_frameTime;
    int m_loops;
    bool m_restore;
    size_t m_shown = SIZE_MAX;
    double m_clock = 0;
    std::string m_original;
};

class Ease final : public Action {
public:
    Ease(ActionPtr inner, float (*curve)(float))
        : Action(inner->duration()), m_inner(std::move(inner)), m_curve(curve) {}
    ActionPtr clone() const override { return std::make_shared<Ease>(m_inner->clone(), m_curve); }
    void onStart() override { m_inner->start(target()); }
    void onStop() override { m_inner->stop(); }
    void cancel() override {
        Action::cancel();
        m_inner->cancel();
    }
    // At the end the inner action gets exactly 1, as a composite inside finishes its parts on t >=
    // 1 and a curve may land just below.
    void update(const float t) override { m_inner->update(t >= 1 ? 1 : m_curve(t)); }

private:
    ActionPtr m_inner;
    float (*m_curve)(float);
};

// Wraps the given action itself, not a copy, so that action must not run elsewhere at the same
// time. A refused one gives a delay of 0, so the caller still has an action to run.
ActionPtr eased(const ActionPtr& a, float (*curve)(float), const char* what) {
    if (!finite(a)) {
        base::Log::Error("%s: needs a finite action", what);
        return std::make_shared<Delay>(0);
    }
    return std::make_shared<Ease>(a, curve);
}

}  // namespace

ActionPtr moveTo(const float d, const Vec2 to) {
    return std::make_shared<MoveTo>(d, to, false);
}
ActionPtr moveBy(const float d, const Vec2 delta) {
    return std::make_shared<MoveTo>(d, delta, true);
}
ActionPtr scaleTo(const float d, const float s) {
    return std::make_shared<ScaleTo>(d, s, s, false);
}
ActionPtr scaleTo(const float d, const float sx, const float sy) {
    return std::make_shared<ScaleTo>(d, sx, sy, false);
}
ActionPtr scaleBy(const float d, const float f) {
    return std::make_shared<ScaleTo>(d, f, f, true);
}
ActionPtr rotateTo(const float d, const float deg) {
    return std::make_shared<RotateTo>(d, deg, false);
}
ActionPtr rotateBy(const float d, const float deg) {
    return std::make_shared<RotateTo>(d, deg, true);
}
ActionPtr fadeTo(const float d, const uint8_t o) {
    return std::make_shared<FadeTo>(d, o);
}
ActionPtr fadeIn(const float d) {
    return fadeTo(d, 255);
}
ActionPtr fadeOut(const float d) {
    return fadeTo(d, 0);
}
ActionPtr tintTo(const float d, const Color3 c) {
    return std::make_shared<TintTo>(d, c);
}
ActionPtr delay(const float d) {
    return std::make_shared<Delay>(d);
}

ActionPtr call(std::function<void()> fn) {
    return std::make_shared<Instant>([fn = std::move(fn)](Node&) {
        // The lambda around fn is not empty itself, so Instant's own test would not catch an empty
        // fn.
        if (fn) fn();
    });
}
ActionPtr show() {
    return std::make_shared<Instant>([](Node& n) { n.setVisible(true); });
}
ActionPtr hide() {
    return std::make_shared<Instant>([](Node& n) { n.setVisible(false); });
}
ActionPtr place(const Vec2 p) {
    return std::make_shared<Instant>([p](Node& n) { n.setPosition(p); });
}
ActionPtr removeSelf() {
    return std::make_shared<Instant>([](Node& n) { n.removeFromParent(true); });
}

ActionPtr sequence(std::vector<ActionPtr> actions) {
    return std::make_shared<Sequence>(keepFinite(std::move(actions), "sequence"));
}
ActionPtr spawn(std::vector<ActionPtr> actions) {
    return std::make_shared<Spawn>(keepFinite(std::move(actions), "spawn"));
}
ActionPtr repeat(const ActionPtr& action, const int times) {
    if (!finite(action)) {
        base::Log::Error("repeat: needs a finite action");
        return std::make_shared<Delay>(0);
    }
    return std::make_shared<Repeat>(action, std::max(0, times));
}
ActionPtr forever(const ActionPtr& action) {
    if (!finite(action)) {
        base::Log::Error("forever: needs a finite action");
        return std::make_shared<Delay>(0);
    }
    return std::make_shared<Forever>(action);
}
ActionPtr animate(std::vector<std::string> pictures, const float frameTime, const int loops,
                  const bool restore) {
    // A frame time of 0 with loops given makes the whole animation end in its first step, on the
    // last picture. Negative loops become 0, which is endless.
    const float ft = std::isfinite(frameTime) ? std::max(0.0f, frameTime) : 0.0f;
    return std::make_shared<Animate>(std::move(pictures), ft, std::max(0, loops), restore);
}

ActionPtr easeExpOut(const ActionPtr& a) {
    return eased(a, expOut, "easeExpOut");
}
ActionPtr easeExpIn(const ActionPtr& a) {
    return eased(a, expIn, "easeExpIn");
}
ActionPtr easeBounceOut(const ActionPtr& a) {
    return eased(a, bounceOut, "easeBounceOut");
}
ActionPtr easeBounceIn(const ActionPtr& a) {
    return eased(a, bounceIn, "easeBounceIn");
}

float expOut(const float t) {
    // The formula alone ends at 1 - 2^-10, about 0.999, so the end is set outright.
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float expIn(const float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
// Four parabolas of the same steepness meet at height 1. The second is measured from its middle at
// 1.5 / 2.75: its low point is 0.75, and at its edges, 0.5 / 2.75 away, the square adds 0.25 to
// reach 1. The later low points are 0.9375 and 0.984375.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(const float t) {
    // The same curve turned about its centre, so the small bounces come first and the large one
    // last.
    return 1 - bounceOut(1 - t);
}

}  // namespace engine::act

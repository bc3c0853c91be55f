#pragma once
// Lifetime tokens for late answers. An object that may receive an answer after
// it is gone (a web answer, a loaded picture) holds a LifeToken; the sender keeps
// a LifeGuard taken from it and checks alive() on the main thread just before
// delivering. Destroying the token (or revoke) turns every guard taken so far off.
// Guards may be tested from any thread.

#include <memory>

namespace engine {

class LifeGuard {
public:
    LifeGuard() = default;  // never alive
    bool alive() const { return !m_watch.expired(); }

private:
    friend class LifeToken;
    explicit LifeGuard(std::weak_ptr<const int> watch) : m_watch(std::move(watch)) {}
    std::weak_ptr<const int> m_watch;
};

class LifeToken {
public:
    LifeToken() : m_life(std::make_shared<const int>(0)) {}
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    LifeGuard guard() const { return LifeGuard(m_life); }
    // Turns off every guard taken so far; later guards are alive again.
    void revoke() { m_life = std::make_shared<const int>(0); }

private:
    std::shared_ptr<const int> m_life;
};

}  // namespace engine

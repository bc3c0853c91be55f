/*
 * Keeps three separate name-to-handler maps, so one name can stand for a click, an event and a
 * touch handler at once. Registration returns the registry for chaining, and lookups return a
 * pointer into the map or null.
 */
#include "Engine/CallbackRegistry.h"

namespace engine {

CallbackRegistry& CallbackRegistry::onClick(const std::string& name, Click fn) {
    // Registering a name again replaces its earlier handler.
    m_clicks[name] = std::move(fn);
    return *this;
}

CallbackRegistry& CallbackRegistry::onEvent(const std::string& name, Event fn) {
    m_events[name] = std::move(fn);
    return *this;
}

CallbackRegistry& CallbackRegistry::onTouch(const std::string& name, TouchFn fn) {
    m_touches[name] = std::move(fn);
    return *this;
}

namespace {
template <typename M>
const typename M::mapped_type* lookup(const M& m, const std::string& name) {
    const auto it = m.find(name);
    // An empty std::function counts as unregistered, so a non-null result can be called.
    return it == m.end() || !it->second ? nullptr : &it->second;
}
}  // namespace

const CallbackRegistry::Click* CallbackRegistry::click(const std::string& name) const {
    return lookup(m_clicks, name);
}
const CallbackRegistry::Event* CallbackRegistry::event(const std::string& name) const {
    return lookup(m_events, name);
}
const CallbackRegistry::TouchFn* CallbackRegistry::touch(const std::string& name) const {
    return lookup(m_touches, name);
}

}  // namespace engine

#pragma once
// Handlers that layout files name by string ("onClick": "onMenuLordBrightCard").
// A screen registers its handlers before loading its layout; the loader binds
// each name it finds and reports names that nothing registered.

#include <functional>
#include <map>
#include <string>

#include "Engine/Touch.h"
#include "Engine/Widget.h"

namespace engine {

class Node;

class CallbackRegistry {
public:
    using Click = std::function<void(Node& sender)>;
    using Event = std::function<void(Node& sender, WidgetEvent event)>;
    using TouchFn = std::function<void(Node& sender, TouchPhase phase)>;

    CallbackRegistry& onClick(const std::string& name, Click fn);
    CallbackRegistry& onEvent(const std::string& name, Event fn);
    CallbackRegistry& onTouch(const std::string& name, TouchFn fn);

    const Click* click(const std::string& name) const;
    const Event* event(const std::string& name) const;
    const TouchFn* touch(const std::string& name) const;

private:
    std::map<std::string, Click> m_clicks;
    std::map<std::string, Event> m_events;
    std::map<std::string, TouchFn> m_touches;
};

}  // namespace engine

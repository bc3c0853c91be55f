/*
 * Tracks one pressed item per menu through a touch listener. Begin and move both press whatever
 * itemAt finds, so sliding to another item transfers the press and sliding off clears it.
 */
#include "Engine/Menu.h"

namespace engine {

std::shared_ptr<Menu> Menu::create() {
    return std::make_shared<Menu>();
}

Menu::Menu() {
    listen();
}

Menu::Menu(const Menu& o) : Node(o), m_enabled(o.m_enabled) {
    // The listener's lambdas capture this, so a copy needs its own listener to act on its own
    // items.
    listen();
}

MenuItem* Menu::itemAt(const Vec2 world) const {
    const auto order = childrenInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(world))
            return item;
    }
    return nullptr;
}

void Menu::listen() {
    auto press = [this](MenuItem* item) {
        if (auto old = std::dynamic_pointer_cast<MenuItem>(m_pressed.lock()))
            old->setPressed(false);
        m_pressed.reset();
        if (item) {
            item->setPressed(true);
            m_pressed = item->weak_from_this();
        }
    };
    addTouchListener(TouchListener::make(
        [this, press](const Touch& t) {
            if (!m_enabled || !isVisibleInTree()) return false;
            MenuItem* item = itemAt(t.location);
            press(item);
            return item != nullptr;
        },
        [this, press](const Touch& t) { press(itemAt(t.location)); },
        [this, press](const Touch& t) {
            // The item is locked before press(nullptr) clears m_pressed, and this reference keeps
            // it alive through activate. An item that has left this menu during the touch is not
            // run.
            auto item = std::dynamic_pointer_cast<MenuItem>(m_pressed.lock());
            press(nullptr);
            if (item && item->parent() == this && item->containsWorldPoint(t.location))
                item->activate();
        },
        true));
    touchListeners().back()->cancelled = [press](const Touch&) { press(nullptr); };
}

}  // namespace engine

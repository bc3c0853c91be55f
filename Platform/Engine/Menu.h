#pragma once
// Holds MenuItems and turns touches into item taps: a touch that begins on
// an enabled, visible item presses it (the menu then swallows the touch), the
// pressed item follows the finger, and lifting the finger on an item runs it.

#include <memory>

#include "Engine/MenuItem.h"
#include "Engine/Node.h"

namespace engine {

class Menu : public Node {
public:
    static std::shared_ptr<Menu> create();
    Menu();
    const char* kind() const override { return "Menu"; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(const bool on) { m_enabled = on; }
    // The item under a design-space point, front first; null when none.
    MenuItem* itemAt(Vec2 world) const;

protected:
    Menu(const Menu& o);
    NodePtr cloneSelf() const override { return NodePtr(new Menu(*this)); }

private:
    void listen();
    bool m_enabled = true;
    std::weak_ptr<Node> m_pressed;
};

}  // namespace engine

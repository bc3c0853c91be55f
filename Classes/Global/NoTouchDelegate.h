#pragma once
// The layer a touch cover reports to: it hears doHideNoTouchLayer at the end
// of each touch on the cover. A delegate that is also a node is held weakly,
// so a cover that outlives its delegate tells nobody.

#include <memory>

#include "Global/BaseLayer.h"

namespace engine {
class Node;
}

class NoTouchDelegate {
public:
    void set(BaseLayer* pDelegate);
    BaseLayer* get() const;
    void notify(const engine::Touch& touch) const;

private:
    BaseLayer* m_pDelegate = nullptr;
    std::weak_ptr<engine::Node> m_life;
    bool m_bTied = false;
};

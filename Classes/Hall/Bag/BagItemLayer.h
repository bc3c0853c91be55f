#pragma once
// One prop of the bag: its picture, name, description and count, with the
// use button (props that can be used) and the discard button (props that
// can be thrown away). A prop the catalogue does not know gives an empty
// card. The buttons call back with action 1 (use) and 2 (discard).

#include <functional>
#include <memory>

#include "Engine/Node.h"
#include "Hall/HallRecords.h"

class BagItemLayer : public engine::Node {
public:
    enum : int { ACTION_USE = 1, ACTION_DISCARD = 2 };
    static constexpr const char* kLayout = "layout/BagItemLayer.json";
    static constexpr engine::Size kSize{330, 245};
    static constexpr float kDescriptionFontSize = 16;

    using Callback = std::function<void(BagItemLayer& card, int nAction)>;

    static std::shared_ptr<BagItemLayer> create();
    const char* kind() const override { return "BagItemLayer"; }

    void setPropData(const tagPropCell& cell);
    void setCallbackFuncND(Callback callback) { m_callback = std::move(callback); }
    int propID() const { return m_nPropID; }
    int count() const { return m_nCount; }
    bool isEmpty() const { return m_bEmpty; }
    engine::Node* root() const { return m_root.get(); }

    // The count as the card shows it: hours or whole days for the timed props.
    static std::string CountText(int nPropID, int nCount);

private:
    void report(int nAction);

    engine::NodePtr m_root;
    int m_nPropID = 0;
    int m_nCount = 0;
    bool m_bEmpty = true;
    Callback m_callback;
};

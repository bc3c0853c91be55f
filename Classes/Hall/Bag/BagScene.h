#pragma once
// The bag: one BagItemLayer card per prop the player owns, six to a page,
// with the gold and diamonds above. Using a prop sends "useprop"; throwing
// one away first asks the player, then sends "discardprop". The cards are
// laid out again from the hall's prop list whenever an answer changed it,
// so a count never shows what the service did not say.

#include <memory>
#include <string>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"

namespace engine {
class PageView;
}
class BagItemLayer;
class QuestionScene;

class BagScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/BagScene.json";
    static constexpr const char* kDiscardTitle = "丢弃道具";

    static std::shared_ptr<BagScene> create();
    BagScene();
    const char* kind() const override { return "BagScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallTreasureChanged() override { updateTreasure(); }

    void initGoods();
    void updateTreasure();
    void usePropCallback(const std::vector<tagPropCell>& added, const std::string& text);
    void itemClicked(BagItemLayer& card, int nAction);

    const std::vector<BagItemLayer*>& cards() const { return m_cards; }
    engine::PageView* pageView() const { return m_pPageView; }
    engine::Node* root() const { return m_pRoot; }

protected:
    void onShowFinished() override;

private:
    void onDiscardAnswer(int nPropID, int nAnswer);

    engine::Node* m_pRoot = nullptr;
    engine::PageView* m_pPageView = nullptr;
    std::vector<BagItemLayer*> m_cards;
};

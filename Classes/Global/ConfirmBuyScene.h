#pragma once
// The purchase confirmation dialog: what an item costs and how it can be
// paid, or why it cannot. The pay button's tag says what pressing it does:
//   0     information only: hide
//   1000  not enough diamonds: "CPayNoDiamond" (with an item)
//   1001  buy with diamonds: the item itself (a gold or prop shop item paid
//         in diamonds) or "CPayDiamond"
//   1002  no way to pay: no data
//   1003  pay by SMS: "CPayBySMS"
//   1004  pay through the platform: "CPayBySDK"
// The close button answers with no data. Every answer hides the dialog.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "Global/ConfigRecords.h"
#include "Global/EffectLayer.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// A dialog's answer: an event text, or the item itself.
struct PayAnswer {
    std::string strEvent;
    const ShopPropInfo* pItem = nullptr;  // valid during the call
};

class ConfirmBuyScene : public EffectLayer {
public:
    // `answer` null: an answer without data.
    using Callback = std::function<void(ConfirmBuyScene& dialog, const PayAnswer* answer)>;

    static constexpr const char* kLayout = "layout/ConfirmBuyScene.json";
    enum : int {
        TAG_INFO = 0,
        TAG_NO_DIAMOND = 1000,
        TAG_DIAMOND = 1001,
        TAG_CANT_PAY = 1002,
        TAG_SMS = 1003,
        TAG_SDK = 1004,
    };
    static constexpr float kRaisedInfoY = 375;
    static constexpr float kInfoOnlyY = 325;
    static constexpr float kInfoFontSize = 34;

    static std::shared_ptr<ConfirmBuyScene> create();
    ConfirmBuyScene();
    const char* kind() const override { return "ConfirmBuyScene"; }

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // The target's member gets the dialog and the answer; a target that is a
    // node is checked to be alive first.
    template <typename T>
    void setCallbackFuncND(T* target, void (T::*callback)(engine::Node*, const PayAnswer*)) {
        std::weak_ptr<engine::Node> life;
        if constexpr (std::is_base_of_v<engine::Node, T>) life = target->weak_from_this();
        const bool tied = !life.expired();
        m_callback = [target, callback, life, tied](ConfirmBuyScene& dialog,
                                                    const PayAnswer* answer) {
            if (tied && life.expired()) return;
            (target->*callback)(&dialog, answer);
        };
    }

    // Fills the dialog for the item (copied) and chooses the pay button's tag.
    void setShopBuyData(const ShopPropInfo* item, bool bWithTip);
    void setShowInfo(const std::string& title, const std::string& text1, const std::string& text2);

    // The pay and close buttons (the buttons call these).
    void onPay();
    void onClose();

    int payTag() const;
    const std::optional<ShopPropInfo>& item() const { return m_item; }
    engine::Text* titleText() const { return m_pTitle; }
    engine::Text* info1() const { return m_pInfo1; }
    engine::Text* info2() const { return m_pInfo2; }
    engine::Button* payButton() const { return m_pPay; }
    engine::Button* closeButton() const { return m_pClose; }

    // The player's diamonds: the hall data store's treasure, unless a source
    // is set (tests).
    static void setDiamondSource(std::function<long long()> source);
    static long long treasureDiamonds();

private:
    void bind();
    void setPayTag(int nTag);
    void setInfo1(const std::string& text, std::optional<float> y = std::nullopt);
    void answer(const PayAnswer* answer);

    engine::NodePtr m_root;
    engine::Text* m_pTitle = nullptr;
    engine::Text* m_pInfo1 = nullptr;
    engine::Text* m_pInfo2 = nullptr;
    engine::Text* m_pPhone = nullptr;
    engine::Button* m_pPay = nullptr;
    engine::Button* m_pClose = nullptr;
    Callback m_callback;
    std::optional<ShopPropInfo> m_item;
    bool m_bAnswered = false;
};

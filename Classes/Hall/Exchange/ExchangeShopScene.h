#pragma once
// The exchange shop: colour eggs and phone-fee tickets traded for goods, on
// three tabs (egg offers, phone-fee offers, past exchanges). Each tab's list
// is asked for once while the shop is open; an exchange the service agrees
// to lowers the stock and the treasure shown and marks the records for
// reloading. Offers that need a phone number or an address ask for them
// first (ExchangeInputScene). A guide, shared with the game's guide by the
// stored step "GuideStep", may point at the tabs.

#include <memory>
#include <string>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class ListView;
class PageView;
}  // namespace engine
class ExchangeInputScene;
class ExchangeItemLayer;
struct ExchangeInputData;

class ExchangeShopScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/ExchangeShopScene.json";
    enum : int { SHOW_EGGS = 0, SHOW_PHONE = 1, SHOW_RECORDS = 2, SHOW_NO_RECORDS = 3 };
    static constexpr const char* kTabPicture = "res/public/sprCommonDlgBottom1.png";
    static constexpr const char* kRecordTitle = "res/Hall/exchange/exchangeTitle3.png";
    static constexpr const char* kGuideKey = "GuideStep";
    static constexpr engine::Size kRecordRowSize{1165, 60};
    static constexpr engine::Color3 kRecordColor{65, 120, 183};
    static constexpr engine::Color3 kDeliveredColor{40, 160, 60};
    static constexpr engine::Color3 kReviewColor{240, 140, 30};
    static constexpr int kVipOfferID = 7;

    static std::shared_ptr<ExchangeShopScene> create();
    ExchangeShopScene();
    const char* kind() const override { return "ExchangeShopScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallTreasureChanged() override;

    // ---- from the hall
    void initExchangeShop(const std::vector<ExchangePropInfo>& offers);
    void initExchangeRecord(const std::vector<ExchangeRecardInfo>& records);
    void onExchangeSuccess(int nID, int nStore, const std::string& text);
    void initTreasure();
    void setShowType(int nType);
    void sendExchangeRequest();
    ExchangeItemLayer* getExchangeItemById(int nID) const;

    // ---- tabs and choices
    void clickButton1();
    void clickButton2();
    void clickButton3();
    void onClickExchange(ExchangeItemLayer& card, const ExchangePropInfo& offer);
    void onInputInfo(ExchangeInputScene& dialog, const ExchangeInputData& data);
    void setGuidStep(int nStep);
    void advanceGuide();

    int showType() const { return m_nShowType; }
    int recordCount() const { return m_nRecordCount; }
    int guideStep() const { return m_nGuideStep; }
    const std::vector<ExchangeItemLayer*>& cards() const { return m_cards; }
    engine::Node* root() const { return m_pRoot; }
    engine::PageView* eggPanel() const { return m_pEggPanel; }
    engine::PageView* phonePanel() const { return m_pPhonePanel; }
    engine::ListView* recordList() const { return m_pRecordList; }

protected:
    void onShowFinished() override;

private:
    void selectTabBackground(int nTab);
    void showOffers(int nType);
    void showInfo(const std::string& title, const std::string& text1, const std::string& text2);
    engine::PageView* currentPanel() const;

    engine::Node* m_pRoot = nullptr;
    engine::Node* m_pTabs[3] = {nullptr, nullptr, nullptr};
    engine::PageView* m_pEggPanel = nullptr;
    engine::PageView* m_pPhonePanel = nullptr;
    engine::Node* m_pRecordPanel = nullptr;
    engine::ListView* m_pRecordList = nullptr;
    engine::Node* m_pNoRecordPanel = nullptr;
    engine::Node* m_pGuidePanel = nullptr;
    std::vector<ExchangeItemLayer*> m_cards;
    int m_nShowType = SHOW_EGGS;
    bool m_bFirstShow = true;
    bool m_bEggsLoaded = false;
    bool m_bPhoneLoaded = false;
    bool m_bRecordsLoaded = false;
    int m_nRecordCount = 0;
    int m_nGuideStep = 0;
};

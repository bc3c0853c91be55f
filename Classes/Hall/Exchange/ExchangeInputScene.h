#pragma once
// The details an exchange needs: a phone number typed twice (offers of type
// 1), or a phone number and an address (other types). Confirming checks
// them (spaces at either end are dropped) and hands them back; a missing or
// mismatched phone number is said and the dialog stays.

#include <functional>
#include <memory>
#include <string>

#include "Global/EffectLayer.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class TextField;
}

struct ExchangeInputData {
    int nOfferID = 0;
    std::string strFirst;   // the phone number
    std::string strSecond;  // the address, or the phone number again
};

class ExchangeInputScene : public EffectLayer {
public:
    static constexpr const char* kLayout = "layout/ExchangeInputScene.json";
    static constexpr const char* kNoPhone = "请输入手机号码!";
    static constexpr const char* kPhonesDiffer = "输入手机号码不一致!";
    static constexpr engine::Vec2 kTipAt{640, 645};
    static constexpr size_t kPhoneDigits = 11;

    using Callback = std::function<void(ExchangeInputScene& dialog, const ExchangeInputData& data)>;

    static std::shared_ptr<ExchangeInputScene> create();
    ExchangeInputScene();
    const char* kind() const override { return "ExchangeInputScene"; }

    void setPropData(const ExchangePropInfo& offer);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // The OK button.
    void confirm();

    engine::TextField* mobileInput() const { return m_pMobile; }
    engine::TextField* addressInput() const { return m_pAddress; }
    engine::Node* root() const { return m_pRoot; }

private:
    engine::Node* m_pRoot = nullptr;
    engine::TextField* m_pMobile = nullptr;
    engine::TextField* m_pAddress = nullptr;
    ExchangePropInfo m_offer;
    Callback m_callback;
};

#pragma once
// What a top-level screen hears from outside: payment results, diamond
// purchases and gifts, the host's account quit and downloaded avatars. Every
// operation does nothing unless the screen overrides it.

class BaseScene {
public:
    virtual ~BaseScene() = default;

    virtual void onEventPaymentResult(int /*nKindA*/, int /*nKindB*/, int /*nStatus*/,
                                      const char* /*pszResult*/) {}
    virtual void onBuyGoodsByDiamondResult(bool, int, int, int, int, int, const char*, bool) {}
    virtual void onSendGiftByDiamondResult(bool, int, int, int, int, int, int, const char*, bool) {}
    virtual void onSDKQuitAccountEvent(int /*nValue*/) {}
    virtual void onAvatarRequestCompleted(bool /*bSuccess*/, int /*nUserId*/,
                                          unsigned char* /*pBytes*/, long /*nLength*/) {}
};

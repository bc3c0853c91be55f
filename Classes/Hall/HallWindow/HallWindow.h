#pragma once
// The base of the hall's feature screens: a sliding modal dialog (EffectLayer)
// that the hall opens as its child, sends its web requests through the hall
// (IHallWindowHost) and hears the answers the hall hands back.
//
// While a request runs the screen lays the hall's waiting cover (black at
// alpha 100 under tag -5000, swallowing every touch, with the spinner).
// Every cover ends: the answer takes it away, a failed transfer replaces it
// with the network message, and an answer that never comes times it out
// with the same message.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/Texture.h"
#include "Global/EffectLayer.h"
#include "Hall/HallRecords.h"
#include "Hall/Lobby/LobbyWindows.h"

class IHallWindowHost;
class WebAnswer;

class HallWindow : public EffectLayer, public ILobbyWindow {
public:
    static constexpr int kCoverAlpha = 100;
    // Above everything a screen shows but its own question dialogs.
    static constexpr int kCoverZOrder = 500;
    static constexpr engine::Vec2 kErrorAt{640, 645};
    static constexpr float kTipSeconds = 3;
    static constexpr const char* kNetworkFailed = "无法连接网络，请稍后再试...";

    HallWindow();
    ~HallWindow() override;
    const char* kind() const override { return "HallWindow"; }

    void setHost(IHallWindowHost* pHost) { m_pHost = pHost; }
    // A host the screen keeps for itself (the lobby's go-between).
    void adoptHost(std::unique_ptr<IHallWindowHost> host);
    IHallWindowHost* host() const { return m_pHost; }

    // ---- from the hall
    // An answer of one of the screen's requests (success or refusal), after
    // the hall data store has read it; true when the screen used it.
    virtual bool onHallAnswer(const WebAnswer& /*answer*/) { return false; }
    // A request failed in transfer or was answered with something unreadable:
    // when it is the one the cover waits for, the cover goes and the network
    // message shows.
    virtual void onHallWebFailure(const std::string& action);
    // The treasure or the VIP state changed.
    virtual void onHallTreasureChanged() {}
    // Once a second while the hall counts the arena time down.
    virtual void onHallArenaTick() {}
    // Another user's avatar arrived.
    virtual void onHallAvatar(int /*nUserId*/, const unsigned char* /*pBytes*/, long /*nLength*/) {}

    // ---- the lobby's hand-over
    bool onLobbyAnswer(const WebAnswer& answer) override { return onHallAnswer(answer); }
    void onLobbyWebFailure(const std::string& action) override { onHallWebFailure(action); }
    void onLobbyTreasureChanged() override { onHallTreasureChanged(); }
    void onLobbyArenaTick() override { onHallArenaTick(); }
    void onLobbyAvatar(int nUserId, const unsigned char* pBytes, long nLength) override {
        onHallAvatar(nUserId, pBytes, nLength);
    }

    // ---- waiting cover, for the answer to the action (any answer when "")
    void showWaitingCover(const std::string& action = {});
    bool removeWaitingCover();
    bool hasWaitingCover() const;

    // A short tip on the screen, gone after `seconds`.
    void showTip(const std::string& text, engine::Vec2 position = kErrorAt,
                 float seconds = kTipSeconds);

    // The coin shower over the screen; `done` runs when it ends.
    void showCoinShower(std::function<void()> done = {});

    // The same on the hall below, for a message that outlives the screen.
    void showHallTip(const std::string& text, engine::Vec2 position = kErrorAt,
                     float seconds = kTipSeconds);

    // "获得" and every prop's name and count (each count written with
    // `countFormat`, e.g. "X%d "), as the reward messages read.
    static std::string PropsText(const std::vector<tagPropCell>& props, const char* countFormat);
    // The text of the first Text below the root with that name, when there is one.
    static void SetText(const engine::Node* root, const char* name, const std::string& text);
    // Shows a picture on a sprite scaled to a width (0: its own size).
    static void ShowPicture(engine::Node* sprite, const engine::TexturePtr& texture, float width);
    // A count as "%lld" (never below 0), or "<limit>+" above the limit.
    static std::string CountText(int64_t count, int64_t limit);
    // printf-style formatting into a string.
    static std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

protected:
    // Loads a layout file into the sliding content; an empty design-size
    // panel stands in when the file cannot be read.
    engine::Node* loadLayout(const char* file);
    // The click sound every hall button plays.
    static void playClick();
    // Binds a button (or any widget) below the root by path or deep name to a
    // handler that first plays the click; false when it is missing.
    bool bindClick(engine::Node* root, const char* name, std::function<void()> handler);

private:
    IHallWindowHost* m_pHost = nullptr;
    std::unique_ptr<IHallWindowHost> m_ownedHost;
    std::string m_strWaitingFor;
};

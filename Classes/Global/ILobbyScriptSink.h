#pragma once
// What the scripts' gateway asks of the lobby. The lobby implements it and
// hands itself to LuaInteractionManager when it is created.

#include <string>

#include "Engine/Geometry.h"

namespace engine {
class Node;
}

class ILobbyScriptSink {
public:
    virtual ~ILobbyScriptSink() = default;
    // The lobby's layer (the payment flow's listener); never null.
    virtual engine::Node* lobbyNode() = 0;
    virtual void openShop() = 0;
    virtual void quickStartGame() = 0;
    // Asks "get_selfinfo" again.
    virtual void requestSelfInfo() = 0;
    virtual void redrawUserHead() = 0;
    // The waiting cover, then "diamondbuy" for the item.
    virtual void buyWithDiamonds(int nItemId) = 0;
    // The waiting cover, then "get_gift_bag".
    virtual void requestGiftBag() = 0;
    virtual void showTip(const std::string& text, engine::Vec2 position) = 0;
};

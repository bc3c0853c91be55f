#pragma once
// The first scene of the desktop program: the table from
// res/layout/DemoTable.json (felt, title, status line, the hint and play
// buttons, the hand's panel) with a seeded 17-card hand in the hand panel.
// Hint raises what the card rules suggest; play takes the raised cards out
// of the hand (a new hand is dealt when it is empty).

#include <memory>
#include <string>

#include "DemoHand.h"
#include "DemoHint.h"
#include "Engine/Scene.h"

namespace desktop {

class DemoTableScene : public engine::Scene {
public:
    static constexpr const char* kLayout = "layout/DemoTable.json";
    static constexpr const char* kCardSheet = "Game/sprGameCard.plist";

    // A broken layout or sheet is logged and reported in error; the scene
    // still stands (an empty table) so the window stays usable.
    static std::shared_ptr<DemoTableScene> create(long seed, std::string* error = nullptr);
    DemoTableScene() = default;

    DemoHand& hand() { return *m_hand; }
    void deal(long seed);
    void onPrompt();
    void onOutCard();

private:
    void build(std::string* error);
    void setStatus(const std::string& text);
    void showChoice();

    std::shared_ptr<DemoHand> m_hand;
    DemoHint m_hint;
    long m_seed = 0;
};

}  // namespace desktop

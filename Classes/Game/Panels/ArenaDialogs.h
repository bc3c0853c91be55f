#pragma once
// The arena's three dialogs at the table, on the sliding dialog base: the
// stamina offer, the round-end screen and the score rules. Each hands the
// button pressed to one callback, after its slide-out has started.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Global/EffectLayer.h"

struct ArenaAddStaminaData {
    int32_t lPrice = 0;
    int32_t lPrizeTickets = 0;
    int64_t lPointsShort = 0;
};

class ArenaDialog : public EffectLayer {
public:
    using Choice = std::function<void(int nChoice)>;
    void setChoice(Choice fn) { m_choice = std::move(fn); }

protected:
    // Loads the layout into the sliding content; the named buttons answer with their choices.
    bool load(const char* pszLayout, std::initializer_list<std::pair<const char*, int>> buttons);
    void choose(int nChoice);
    engine::Node* member(const std::string& name) const;

private:
    Choice m_choice;
};

class ArenaAddStaminaScene : public ArenaDialog {
public:
    static std::shared_ptr<ArenaAddStaminaScene> createLayer(const ArenaAddStaminaData& data);
    const char* kind() const override { return "ArenaAddStaminaScene"; }
};

class ArenaRoundEndScene : public ArenaDialog {
public:
    // Score, best score and hands of the last match.
    static std::shared_ptr<ArenaRoundEndScene> create(int nScore, int nMaxScore, int nPlayCount);
    const char* kind() const override { return "ArenaRoundEndScene"; }

protected:
    void onShowFinished() override;

private:
    bool m_bMedal = false;
};

class ArenaScoreRuleScene : public ArenaDialog {
public:
    static std::shared_ptr<ArenaScoreRuleScene> create();
    const char* kind() const override { return "ArenaScoreRuleScene"; }
};

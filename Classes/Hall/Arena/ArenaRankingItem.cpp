/*
 * Builds the rows for the ranking lists and for the player's past prizes. Each createLayout loads
 * a layout, gives it the fixed row size and fills its named nodes from one record. Most values
 * arrive as strings and are turned into numbers only where a picture or title has to be chosen.
 */
#include "Hall/Arena/ArenaRankingItem.h"

#include <cstdio>
#include <cstdlib>

#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/Widget.h"
#include "Global/GameConstantsData.h"
#include "Global/JUtility.h"
#include "Hall/HallWindow/HallWindow.h"

namespace {

// Props from 200 on index the title tables, so 201 picks entry 1. The range check in RewardText
// ends at kTitleFirst + 2 and has to match the three entries of both tables.
constexpr int kTitleFirst = 200;
constexpr const char* kMaleTitles[] = {"玉树临风", "风度翩翩", "英俊潇洒"};
constexpr const char* kFemaleTitles[] = {"倾世佳人", "国色天香", "沉鱼落雁"};

std::string CountSuffix(const int nCount) {
    char text[32];
    std::snprintf(text, sizeof text, " X%d", nCount);
    return text;
}

void SetSprite(const engine::Node* root, const char* name, const engine::TexturePtr& texture) {
    if (auto* const sprite = root->findDeep<engine::Sprite>(name)) {
        // The size is read before setTexture, which may change it. The width sets one scale for
        // both directions: a place 60 wide with a picture 120 wide gives 0.5.
        const engine::Size box = sprite->size();
        sprite->setTexture(texture);
        // The layout's picture gives the place's size.
        if (box.width > 0 && sprite->size().width > 0)
            sprite->setScale(box.width / sprite->size().width);
    }
}

}  // namespace

// Only the first two rewards are shown. A single reward of prop 201, count 1, for gender "1" gives
// "风度翩翩 X1".
std::string ArenaRankingItem::RewardText(const RankItemInfo& entry) {
    if (entry.rewards.empty()) return "--";
    const GameConstantsData& constants = *GameConstantsData::getInstance();
    const RankReward& first = entry.rewards[0];
    std::string text;
    if (first.nPropID >= kTitleFirst && first.nPropID <= kTitleFirst + 2) {
        // Every gender other than 1, an empty string included, takes the female titles.
        const bool male = std::atoi(entry.strGender.c_str()) == 1;
        text = (male ? kMaleTitles : kFemaleTitles)[first.nPropID - kTitleFirst];
    } else {
        text = constants.getPropName(first.nPropID);
    }
    text += CountSuffix(first.nCount);
    if (entry.rewards.size() > 1) {
        const RankReward& second = entry.rewards[1];
        // The second reward takes its name from the catalogue even when its id lies in the title
        // range.
        text += "\n" + constants.getPropName(second.nPropID) + CountSuffix(second.nCount);
    }
    return text;
}

engine::NodePtr ArenaRankingItem::createLayout(const int nRankType, const RankItemInfo& entry) {
    engine::NodePtr row = engine::LayoutLoader::loadOrEmpty(kLayout);
    row->setSize(kSize);
    char picture[64];
    std::snprintf(picture, sizeof picture, "res/Hall/rank/rankIcon%d.png", nRankType);
    if (auto* const type = row->findDeep<engine::ImageView>("sprRankType"))
        type->setPicture(picture);
    // A rank that is not a number becomes 0. It then gets no medal, and its text is shown as it
    // came.
    const int rank = std::atoi(entry.strRank.c_str());
    auto* const medal = row->findDeep<engine::ImageView>("sprRankNum");
    // Medal and digits exclude each other: rank 2 shows sprRankingNum2.png and an empty txtNum,
    // rank 4 hides the medal and shows "4".
    const bool top = rank >= 1 && rank <= 3;
    if (medal != nullptr) {
        medal->setVisible(top);
        if (top) {
            std::snprintf(picture, sizeof picture, "res/Hall/rank/sprRankingNum%d.png", rank);
            medal->setPicture(picture);
        }
    }
    HallWindow::SetText(row.get(), "txtNum", top ? "" : entry.strRank);
    SetSprite(row.get(), "sprAvatar",
              JUtility::getAvatarTexure(std::atoi(entry.strFaceID.c_str())));
    SetSprite(row.get(), "sprGender",
              JUtility::getGenderTexture(std::atoi(entry.strGender.c_str())));
    HallWindow::SetText(row.get(), "txtName", entry.strName);
    HallWindow::SetText(row.get(), "txtCount", entry.strNumber);
    HallWindow::SetText(row.get(), "txtReward1", RewardText(entry));
    return row;
}

engine::NodePtr ArenaPrizeRecordItem::createLayout(const ArenaPrizeRecord& record) {
    engine::NodePtr row = engine::LayoutLoader::loadOrEmpty(kLayout);
    row->setSize(kSize);
    HallWindow::SetText(row.get(), "txtRecordDate", record.strDate);
    HallWindow::SetText(row.get(), "txtRecordPrize", record.strPrize);
    HallWindow::SetText(row.get(), "txtRecordProcess", record.strStatus);
    // The row lets touches through to the list that scrolls it.
    if (auto* const widget = dynamic_cast<engine::Widget*>(row.get()))
        widget->setTouchEnabled(false);
    return row;
}

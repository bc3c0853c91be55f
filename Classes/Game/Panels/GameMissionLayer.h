#pragma once
// Table missions and the lucky chest (tag 3004): up to three tasks from the
// room, two missions shown with their progress and a claim button, and in
// gold rooms the chest that opens after a number of hands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Node.h"
#include "Network/TableRoomRecords.h"

class GameTableLayer;
class ITableSceneLink;

class GameMissionLayer : public engine::Node {
public:
    static constexpr const char* kLayout = "layout/GameMission.json";
    static constexpr int kTag = 3004;

    static std::shared_ptr<GameMissionLayer> create(GameTableLayer* pTable, ITableSceneLink* pScene,
                                                    bool bChest);
    const char* kind() const override { return "GameMissionLayer"; }

    void onSubGameTaskInfo(const void* pData, uint16_t wDataSize);
    void onSubUpdateGameTask(const CMD_GR_UpdateGameTask& rec);
    void onSubGetTaskPrizeSuccess(const room::tagTaskPrize& prize);
    void onSubGetTaskPrizeFailed(const std::string& text);
    // The lucky-chest task, or null.
    const tagGameTaskInfo* getGameChestsMession() const;
    const std::vector<tagGameTaskInfo>& tasks() const { return m_tasks; }
    void onMenuGameMission();
    void onClaim(int nSlot);
    void onMenuChest();
    bool isPanelOpen() const;

private:
    bool build();
    void redraw();
    void showChestTip();
    void playChestOpening(const std::string& icon, const std::string& text);
    engine::Node* m_pRoot = nullptr;
    GameTableLayer* m_pTable = nullptr;
    ITableSceneLink* m_pScene = nullptr;
    bool m_bChest = false;
    std::vector<tagGameTaskInfo> m_tasks;
    int m_nShownKind[2] = {-1, -1};  // the task kind of each shown slot
    engine::Vec2 m_tipPlace;
};

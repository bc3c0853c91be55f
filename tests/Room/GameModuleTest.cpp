// The game module: attributes, option rectification and the factory hooks.

#include <gtest/gtest.h>

#include <cstring>

#include "Server/CGameServiceManager.h"
#include "Server/GameModuleFactory.h"
#include "Server/ITableFrameSink.h"

namespace {

// Runs of the load hook. The count outlives a module, so each case sets it back to 0 before it
// asks for exactly one load.
int g_loads = 0;
void CountLoad() {
    ++g_loads;
}
// Factor for the minimum score: a cell of 3 in service type 2 gives 3 * 2 = 6.
uint8_t RoomMultipleTwo() {
    return 2;
}

}  // namespace

TEST(GameModule, DescribesTheGame) {
    CGameServiceManager module;
    tagGameServiceAttrib attrib{};
    // Fills the record with a non-zero pattern, so a zero in the flags or the reserved bytes
    // proves that the module wrote it.
    std::memset(&attrib, 0x5A, sizeof(attrib));
    module.GetGameServiceAttrib(attrib);
    EXPECT_EQ(attrib.wKindID, 105);
    EXPECT_EQ(attrib.wChairCount, 3);
    EXPECT_EQ(attrib.cbAttribFlags, 0);
    EXPECT_STREQ(attrib.szGameName, "zevad");
    EXPECT_EQ(attrib.cbReserved[0], 0);
    EXPECT_TRUE(module.IsValid());
    EXPECT_EQ(module.GetAndroidActionElapse(), 0u);
    module.Release();  // does nothing: the owner deletes it
    EXPECT_EQ(module.QueryInterface(IID_IGameServiceManager, 1),
              static_cast<IGameServiceManager*>(&module));
}

TEST(GameModule, RectifiesTheOption) {
    game_module::tagGameModuleHooks hooks{};
    hooks.pfnLoadLandCard = &CountLoad;
    hooks.pfnGetRoomMultiple = &RoomMultipleTwo;
    game_module::SetHooks(hooks);
    CGameServiceManager module;
    EXPECT_FALSE(module.RectifyServiceOption(nullptr));
    // In the last case the cell -4 is raised to 1. The product 1 * 2 = 2 lies below the given
    // minimum of 10, so 10 stays. Service type 1 leaves the minimum at 0 even with a cell of 3.
    const struct {
        uint16_t serviceType;
        int32_t cell, minScore;
        int32_t expectedCell, expectedMin;
    } cases[] = {{1, 0, 0, 1, 0}, {1, 3, 0, 3, 0}, {2, 3, 0, 3, 6}, {2, -4, 10, 1, 10}};
    for (const auto& c : cases) {
        tagGameServiceOption option{};
        option.wServiceType = c.serviceType;
        option.lCellScore = c.cell;
        option.lMinScore = c.minScore;
        g_loads = 0;
        EXPECT_TRUE(module.RectifyServiceOption(&option));
        EXPECT_EQ(option.lCellScore, c.expectedCell);
        EXPECT_EQ(option.lMinScore, c.expectedMin);
        EXPECT_EQ(g_loads, 1);
    }
    EXPECT_FALSE(module.ReloadGameConfig());  // no configuration reader hooked
    // Hooks are shared by the whole program and would otherwise reach the next test.
    game_module::ResetHooks();
}

TEST(GameModule, FactoriesWithoutAnObjectGiveNull) {
    // With no hooks set there is no factory to call, and both creators must answer null.
    game_module::SetHooks({});
    CGameServiceManager module;
    EXPECT_EQ(module.CreateTableFrameSink(IID_ITableFrameSink, 1), nullptr);
    EXPECT_EQ(module.CreateAndroidUserItemSink(IID_IUnknownEx, 1), nullptr);
    game_module::ResetHooks();
}

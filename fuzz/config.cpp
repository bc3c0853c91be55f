// Configuration loaders and the two web answers that feed the constants store,
// fed arbitrary text. The first byte picks the loader; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Base/Log.h"
#include "Global/GameConstantsData.h"

namespace {

using Table = GameConstantsData::Table;

constexpr Table kTables[] = {Table::BagProps,      Table::ShopProps, Table::SignRewards,
                             Table::ExchangeIcons, Table::GameBuy,   Table::LobbyBuy,
                             Table::PayLimits,     Table::Activities};
// The two web answers take the indexes kTableCount and kTableCount + 1 in the entry point, so
// adding a table to the list above moves them up by one.
constexpr size_t kTableCount = sizeof kTables / sizeof kTables[0];

void Check(const bool condition) {
    if (!condition) std::abort();
}

// Entries that are switched off must not come out of the store at all, and a kept entry may have a
// zero price or id but not a negative one.
void CheckShopList(const std::vector<ShopPropInfo>& list) {
    for (const auto& item : list) {
        Check(item.nSwitch == 1);
        Check(item.nID >= 0 && item.nPrice >= 0 && item.nPayFor >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Log::SetLevel(base::LogLevel::Off);
    if (size == 0) return 0;
    // With eight tables pick runs from 0 to 9: byte 3 loads ExchangeIcons, 8 is the server time
    // answer, 9 the notification answer, and 10 wraps round to BagProps.
    const size_t pick = data[0] % (kTableCount + 2);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    GameConstantsData store;

    if (pick == kTableCount) {
        store.doApplyServerTimeAnswer(text, 1'700'000'000);
        const long delta = store.getDeltaTimeMillisWithServer();
        // The unknown marker is let through by name; a known delta must lie strictly inside the
        // limit, so one equal to kMaxServerDelta aborts.
        Check(delta == GameConstantsData::kUnknownServerDelta ||
              (delta > -GameConstantsData::kMaxServerDelta &&
               delta < GameConstantsData::kMaxServerDelta));
        return 0;
    }
    if (pick == kTableCount + 1) {
        store.doApplyNotificationConfigAnswer(text);
        store.doApplyNotificationConfigAnswer(text);  // a repeat adds nothing new
        Check(store.getDayFixedTimeFreeDrawVec().size() <= 64);
        return 0;
    }

    const Table table = kTables[pick];
    const bool loaded = store.loadTableFromText(table, text, "fuzz");
    for (const char* group : {"DiamonShop", "VipShop", "PropShop", "GlodShop", "other"})
        CheckShopList(store.getMap(group));
    CheckShopList(store.getLobbyBuyVec());
    CheckShopList(store.getGameBuyVec());
    // The store was made for this input alone, so after a refused text anything found in it is
    // left over from a half-finished load.
    if (!loaded) {
        Check(store.getPropMap().empty() && store.getActivityMap().empty() &&
              store.getSignRewardVec().empty() && store.getMap("PropShop").empty() &&
              store.getLobbyBuyVec().empty() && store.getGameBuyVec().empty() &&
              store.getPayLimits().nSMS == 0);
    }
    for (const auto& [id, prop] : store.getPropMap()) {
        Check(id == prop.nID && id >= 0);
        Check(store.getPropName(id) == prop.strName);
    }
    for (const auto& [id, activity] : store.getActivityMap()) Check(activity.nID == id);
    if (const auto item = store.getDiamondShopInfoByAction("DiamondShop-Diamond6"))
        Check(item->strAction == "DiamondShop-Diamond6");
    (void)store.getExchangeIconRes(1);
    return 0;
}

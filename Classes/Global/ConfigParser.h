#pragma once
// Turns the text of a configuration file (or of a web answer that feeds the
// configuration store) into its table. Parsing is all or nothing: on any fault
// the function returns false, leaves the output empty and says why in `error`
// (the item and the field, without the file name, which the caller adds).
//
// What counts as a fault: text that does not parse, a top level that is not the
// expected array or root element, an item that is not an object, a JSON integer
// field that is not a digit string, a number that is not decimal or falls out of
// its range, a text that is not UTF-8 or is longer than kMaxTextBytes, and more
// than kMaxItems items. A missing field, or an XML element without text, reads
// as 0 or as an empty text.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Global/ConfigRecords.h"

class ConfigParser {
public:
    static constexpr size_t kMaxItems = 4096;        // per table
    static constexpr size_t kMaxTextBytes = 4096;    // one name, path or description
    static constexpr size_t kMaxFreeDrawTimes = 64;  // fixed free-draw times kept

    struct ShopGroups {
        std::vector<ShopPropInfo> vecPropShop;     // "PropShop"
        std::vector<ShopPropInfo> vecDiamondShop;  // "DiamonShop"
        std::vector<ShopPropInfo> vecGoldShop;     // "GlodShop"
        std::vector<ShopPropInfo> vecVipShop;      // "VipShop"
        std::vector<ShopPropInfo> vecOtherShop;    // any other group name
    };

    // "res/xml/bagProp.json": a later item with an id already present is dropped.
    static bool ParseBagProps(std::string_view text, std::map<int, BagPropInfo>& out,
                              std::string& error);
    // "res/xml/shopProp.xml": only items whose switch is 1 are kept, in file order.
    static bool ParseShopProps(std::string_view text, ShopGroups& out, std::string& error);
    // "res/xml/lobbyBuy.xml", "res/xml/gameBuy.xml": switch-1 items in file order.
    static bool ParseBuyList(std::string_view text, std::vector<ShopPropInfo>& out,
                             std::string& error);
    // "res/xml/signProp.xml": every reward in file order.
    static bool ParseSignRewards(std::string_view text, std::vector<SignRewardItemData>& out,
                                 std::string& error);
    // "res/xml/exchangeProp.xml": a later item with the same id replaces the path.
    static bool ParseExchangeIcons(std::string_view text, std::map<int, std::string>& out,
                                   std::string& error);
    // "res/xml/maxCanPay.xml": sets the limits named in the file and leaves the
    // others as they are in `out`; on a fault `out` is not touched.
    static bool ParsePayLimits(std::string_view text, PayLimits& out, std::string& error);
    // "res/xml/Config_activity.json": a later item with an id already present is dropped.
    static bool ParseActivities(std::string_view text, std::map<int, ActivityItemInfo>& out,
                                std::string& error);

    // Web answers, read leniently (a missing key is 0, an integer may come as a
    // digit string). The "getServerTime" answer: its "info" object's Y, m, d, H, i, s.
    static bool ParseServerTimeAnswer(std::string_view text, ServerClockTime& out,
                                      std::string& error);
    // The "GetNotificationClientConfig" answer: the values of the "info" entries
    // whose "Code" is "FIXEDFREEDRAW", in answer order (at most kMaxFreeDrawTimes).
    static bool ParseFixedFreeDrawAnswer(std::string_view text, std::vector<int>& out,
                                         std::string& error);

    // A decimal integer (ASCII blanks around it allowed, empty text reads as 0)
    // within [min, max].
    static bool ParseDecimal(std::string_view text, long long min, long long max, int& out);
    static bool IsValidUtf8(std::string_view text);
};

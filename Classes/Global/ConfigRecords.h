#pragma once
// The records of the configuration tables under "res/xml/". Numbers read from the
// files are checked before they land here: every one fits an int, and all but a
// shop item's switch are 0 or more.

#include <string>

// One prop of the bag catalogue ("res/xml/bagProp.json").
struct BagPropInfo {
    int nID = 0;
    int nCanUse = 0;      // "CanUse": the bag offers a use button
    int nCanDiscard = 0;  // "CanDiscard": the bag offers a discard button
    std::string strName;
    std::string strDescription;
    std::string strGoodsRes;  // picture path
};

// One item of a shop group or of the lobby and in-game purchase lists.
struct ShopPropInfo {
    int nID = 0;
    int nType = 0;
    int nPayFor = 0;  // what the price is paid in
    int nPrice = 0;
    int nSwitch = 0;  // only items with 1 are kept
    int nGiveCount = 0;
    int nShowTip = 0;
    std::string strName;
    std::string strAction;  // purchase code the payment flow looks items up by
    std::string strDescription;
    std::string strGoodsRes;   // picture path
    std::string strCornerRes;  // corner badge picture path
};

// One day of the sign-in series ("res/xml/signProp.xml").
struct SignRewardItemData {
    int nID = 0;
    int nIndex = 0;  // day of the series
    int nGold = 0;
    int nCount = 0;  // "count"
    std::string strName;
    std::string strDescription;
    std::string strGoodsRes;
};

// One activity ("res/xml/Config_activity.json").
struct ActivityItemInfo {
    int nID = 0;
    int nType = 0;
    int nGiftId = 0;
    int nCount = 0;
    std::string strName;
    std::string strDescription;
    std::string strTips;
    std::string strGiftProp;  // "GiftProp"
};

// Payment limits per channel ("res/xml/maxCanPay.xml"); 0 when not configured.
struct PayLimits {
    int nSMS = 0;
    int nSDK = 0;
    int nBank = 0;
    int nAlipay = 0;
    int nWechat = 0;
    int nTenpay = 0;
};

// A calendar moment as the web service's "getServerTime" answer gives it.
struct ServerClockTime {
    int nYear = 0;   // 0 means the service sent no time
    int nMonth = 0;  // 1..12
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

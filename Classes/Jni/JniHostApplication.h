#pragma once
// The host interface over JNI: the static methods of the host class and the
// instance methods of the object its static getInstance() returns. Each call
// looks its method up first; a missing method, a null host object or a Java
// exception skips the call and answers the default of IHostApplication.
// Texts from the host longer than kMaxHostTextBytes are taken as missing.

#include <cstddef>

#include "Global/IHostApplication.h"

class JniHostApplication : public IHostApplication {
public:
    static constexpr size_t kMaxHostTextBytes = 1024;

    bool isOpenNetwork() override;
    int getVersionCode() override;
    int getChannelCode() override;
    std::string getVersionName() override;
    std::string getChannel() override;
    std::string getAppName() override;
    void openVibrate(int nMilliseconds) override;
    void stopVibrate() override;
    void setDeltaTimeMillisWithServer(int64_t nMillis) override;
    void setNotificationFixedTimeFreeDrawVec(const std::vector<int>& times) override;
    void setNotificationMatchPower(int64_t nMillis) override;
    void setNotificationReliefTime(int64_t nMillis) override;

    std::string GetUUID() override;
    bool SDKLogin() override;
    bool SDKSwitchAccounts() override;
    bool SDKRealNameReg() override;
    void moreButtonClicked() override;
    void backButtonClicked() override;
    void ShowUpdateDlg(const std::string& strUrl, bool bFlag) override;
    bool SDKSmsPay(int nUserId, int nPrice, int nPayFor, int nItemId, int nExtra) override;
    bool SDKRecharge(int nUserId, const std::string& strAccount, int nPrice, int nPayFor,
                     int nItemId, int nExtra) override;
    bool UploadAvatar(int nUserId, const std::string& strText1,
                      const std::string& strText2) override;
    void doEnterBackground() override;
    void doEnterForeground() override;
};

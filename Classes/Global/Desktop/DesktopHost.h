#pragma once
// The host of the desktop build: what the Java host does on the phone, done
// in the game's own window.
//
// - Device id: made once from the machine (/etc/machine-id, else random
//   bytes) and kept in the settings store, so it is the same on every run.
// - Version, version code, channel and app name: from the build.
// - Network: an interface that is up with an address, or a web root on this
//   machine.
// - Update dialog and payments: question dialogs on the running scene. A
//   payment asks the player to confirm and reports through the same entry
//   point as the phone's host (OnPayResult, at the next frame).
// - Back button: the quit question; yes ends the director.
// - Notifications, vibration, background and foreground: logged.

#include <string>

#include "Global/IHostApplication.h"

namespace base {
class SettingsStore;
}

class DesktopHost : public IHostApplication {
public:
    struct BuildInfo {
        int nVersionCode = 0;
        std::string strVersionName;
        int nChannelCode = 0;
        std::string strChannel;
        std::string strAppName;
    };
    static constexpr const char* kKeyDeviceId = "DesktopDeviceId";
    static constexpr int kTagHostDialog = 9100;
    static constexpr int kHostDialogZ = 1000;
    // OnPayResult's kinds and statuses.
    static constexpr int kPayKindSms = 1;
    static constexpr int kPayKindPlatform = 2;
    static constexpr int kPayPaid = 0;
    static constexpr int kPayCancelled = 2;

    // The values this build was made with.
    static BuildInfo thisBuild();

    DesktopHost(base::SettingsStore& store, BuildInfo build);

    bool isOpenNetwork() override;
    int getVersionCode() override { return m_build.nVersionCode; }
    int getChannelCode() override { return m_build.nChannelCode; }
    std::string getVersionName() override { return m_build.strVersionName; }
    std::string getChannel() override { return m_build.strChannel; }
    std::string getAppName() override { return m_build.strAppName; }
    void openVibrate(int nMilliseconds) override;
    void stopVibrate() override;
    void setDeltaTimeMillisWithServer(int64_t nMillis) override;
    void setNotificationFixedTimeFreeDrawVec(const std::vector<int>& times) override;
    void setNotificationMatchPower(int64_t nMillis) override;
    void setNotificationReliefTime(int64_t nMillis) override;

    std::string GetUUID() override;
    void moreButtonClicked() override;
    void backButtonClicked() override;
    void ShowUpdateDlg(const std::string& strUrl, bool bFlag) override;
    bool SDKSmsPay(int nUserId, int nPrice, int nPayFor, int nItemId, int nExtra) override;
    bool SDKRecharge(int nUserId, const std::string& strAccount, int nPrice, int nPayFor,
                     int nItemId, int nExtra) override;
    void doEnterBackground() override;
    void doEnterForeground() override;

    // Escape: the back key for the running screen (the quit question when no
    // screen listens to keys).
    static void onEscape();
    // True when an interface other than loopback is up with an address.
    static bool systemHasNetwork();

private:
    bool askToPay(int nKind, int nPrice, int nItemId);

    base::SettingsStore& m_store;
    BuildInfo m_build;
};

#pragma once
// The application that hosts the library: platform accounts, payment, device
// identity, network state, the update dialog, notifications, vibration, the
// back button. On the phone it is the Java host class (g_szJavaPackage); on
// the desktop it is DesktopHost.
//
// Every method here answers what the caller gets when the host is absent or
// lacks the method: no network check (true), no host login (false), empty
// text, 0. An implementation overrides what it can really answer. Texts are
// UTF-8. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IHostApplication {
public:
    virtual ~IHostApplication() = default;

    // --- static methods of the host class
    virtual bool isOpenNetwork() { return true; }
    virtual int getVersionCode() { return 0; }
    virtual int getChannelCode() { return 0; }
    virtual std::string getVersionName() { return {}; }
    virtual std::string getChannel() { return {}; }
    virtual std::string getAppName() { return {}; }
    virtual void openVibrate(int /*nMilliseconds*/) {}
    virtual void stopVibrate() {}
    // Local clock minus server clock, milliseconds.
    virtual void setDeltaTimeMillisWithServer(int64_t /*nMillis*/) {}
    virtual void setNotificationFixedTimeFreeDrawVec(const std::vector<int>& /*times*/) {}
    // Absolute times, milliseconds since the epoch.
    virtual void setNotificationMatchPower(int64_t /*nMillis*/) {}
    virtual void setNotificationReliefTime(int64_t /*nMillis*/) {}

    // --- instance methods of the host object
    // A stable device identifier; "" when there is none.
    virtual std::string GetUUID() { return {}; }
    // True: the host signs in and later calls SDKStartGame.
    virtual bool SDKLogin() { return false; }
    virtual bool SDKSwitchAccounts() { return false; }
    virtual bool SDKRealNameReg() { return false; }
    virtual void moreButtonClicked() {}
    virtual void backButtonClicked() {}
    // The host later calls CheckUpdate or CancelUpdate.
    virtual void ShowUpdateDlg(const std::string& /*strUrl*/, bool /*bFlag*/) {}
    virtual bool SDKSmsPay(int /*nUserId*/, int /*nPrice*/, int /*nPayFor*/, int /*nItemId*/,
                           int /*nExtra*/) {
        return false;
    }
    virtual bool SDKRecharge(int /*nUserId*/, const std::string& /*strAccount*/, int /*nPrice*/,
                             int /*nPayFor*/, int /*nItemId*/, int /*nExtra*/) {
        return false;
    }
    // Success is reported later through OnUploadAvatarSuccess.
    virtual bool UploadAvatar(int /*nUserId*/, const std::string& /*strText1*/,
                              const std::string& /*strText2*/) {
        return false;
    }
    virtual void doEnterBackground() {}
    virtual void doEnterForeground() {}
};

// The host the library talks to: the one installed, else an absent host
// (every default above). Never null.
class HostApplication {
public:
    static IHostApplication& get();
    // Null puts the absent host back.
    static void install(std::shared_ptr<IHostApplication> host);
    static bool isInstalled();
};

package com.kx.zirir;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

// A host with every method the library calls; each call is recorded.
public class Pelm3 {
    public static final List<String> calls = new ArrayList<>();
    private static final Pelm3 instance = new Pelm3();
    private static int versionAsks = 0;

    static synchronized void record(String call) { calls.add(call); }

    // Entry points into the library.
    public static native int SDKStartGame(String data, String answer);
    public static native void SetWebRoot(String text);
    public static native void SetAppConfig(int config);
    public static native void SetServicePhone(String text);
    public static native void CheckUpdate();
    public static native void CancelUpdate();
    public static native void OnPayResult(int a, int b, int status, String result);
    public static native void SetSoundEnable(boolean enable);
    public static native void OnSDKQuitAccount(int value);
    public static native void OnUploadAvatarSuccess(int version);

    public static Object getInstance() { return instance; }

    public static boolean isOpenNetwork() { record("isOpenNetwork()"); return false; }
    // 0 the first time: the library must ask again and keep the first non-zero.
    public static int getVersionCode() {
        record("getVersionCode()");
        return versionAsks++ == 0 ? 0 : 37;
    }
    public static int getChannelCode() { record("getChannelCode()"); return 12; }
    public static String getVersionName() {
        record("getVersionName()");
        char[] big = new char[100000];
        Arrays.fill(big, 'v');
        return new String(big);
    }
    public static String getChannel() { record("getChannel()"); return "official"; }
    public static String getAppName() { record("getAppName()"); return "\u6597\u5730\u4e3b"; }
    public static void openVibrate(int ms) {
        record("openVibrate(" + ms + ")@" + Thread.currentThread().getName());
    }
    public static void stopVibrate() { record("stopVibrate()"); }
    public static void setDeltaTimeMillisWithServer(long ms) {
        record("setDeltaTimeMillisWithServer(" + ms + ")");
    }
    public static void setNotificationFixedTimeFreeDrawVec(int[] times) {
        record("setNotificationFixedTimeFreeDrawVec(" + Arrays.toString(times) + ")");
    }
    public static void setNotificationMatchPower(long ms) {
        record("setNotificationMatchPower(" + ms + ")");
    }
    public static void setNotificationReliefTime(long ms) {
        record("setNotificationReliefTime(" + ms + ")");
    }

    public String GetUUID() { record("GetUUID()"); return "device-42"; }
    public boolean SDKLogin() { record("SDKLogin()"); return true; }
    public boolean SDKSwitchAccounts() {
        record("SDKSwitchAccounts()");
        throw new IllegalStateException("no account service");
    }
    public boolean SDKRealNameReg() { record("SDKRealNameReg()"); return true; }
    public void moreButtonClicked() { record("moreButtonClicked()"); }
    public void backButtonClicked() { record("backButtonClicked()"); }
    public void ShowUpdateDlg(String url, boolean flag) {
        record("ShowUpdateDlg(" + url + "," + flag + ")");
    }
    public boolean SDKSmsPay(int user, int price, int payFor, int item, int extra) {
        record("SDKSmsPay(" + user + "," + price + "," + payFor + "," + item + "," + extra + ")");
        return true;
    }
    public boolean SDKRecharge(int user, String account, int price, int payFor, int item,
                               int extra) {
        record("SDKRecharge(" + user + "," + account + "," + price + "," + payFor + "," + item
               + "," + extra + ")");
        return true;
    }
    public boolean UploadAvatar(int user, String a, String b) {
        record("UploadAvatar(" + user + "," + a + "," + b + ")");
        return true;
    }
    public void doEnterBackground() { record("doEnterBackground()"); }
    public void doEnterForeground() { record("doEnterForeground()"); }
}

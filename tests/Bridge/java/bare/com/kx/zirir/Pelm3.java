package com.kx.zirir;

import java.util.ArrayList;
import java.util.List;

// A host with no methods for the library: every call must fall back to its
// default. getInstance answers null.
public class Pelm3 {
    public static final List<String> calls = new ArrayList<>();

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

    public static Object getInstance() { return null; }
}

package com.kx.zirir;

import java.io.FileOutputStream;
import java.io.PrintStream;
import java.util.Arrays;

// Loads the library into this virtual machine, calls every entry point with
// ordinary and bad arguments, makes the library call the host, and writes
// what each side saw to the file named by the first argument.
public class HostDriver {
    static PrintStream out;

    static String repeat(char c, int n) {
        char[] text = new char[n];
        Arrays.fill(text, c);
        return new String(text);
    }

    public static void main(String[] args) throws Exception {
        out = new PrintStream(new FileOutputStream(args[0]), true, "UTF-8");
        System.loadLibrary("zevad");
        System.loadLibrary("zevad_probe");
        ZevadProbe.setUp(args[1]);

        out.println("RESULT " + ZevadProbe.callHost());
        out.println("THREAD " + ZevadProbe.callHostFromNativeThread());

        ZevadProbe.runScene(10001);
        out.println("START ordinary=" + Pelm3.SDKStartGame("token-1", "{\"code\":0}"));
        out.println("START nulls=" + Pelm3.SDKStartGame(null, null));
        out.println("START long=" + Pelm3.SDKStartGame(repeat('x', 70000), "a"));
        out.println("START surrogate=" + Pelm3.SDKStartGame("\uD800bad", "a"));
        out.println("START nul=" + Pelm3.SDKStartGame("a\u0000b", "a"));
        out.println("START empty=" + Pelm3.SDKStartGame("", ""));
        ZevadProbe.pump();
        ZevadProbe.runScene(10000);
        out.println("START welcome=" + Pelm3.SDKStartGame("late", "a"));
        Pelm3.CheckUpdate();
        Pelm3.CancelUpdate();
        Pelm3.OnUploadAvatarSuccess(6);
        ZevadProbe.pump();
        ZevadProbe.runScene(10003);
        Pelm3.OnUploadAvatarSuccess(7);
        Pelm3.OnPayResult(1, 2, 0, "{\"3\":100}");
        Pelm3.OnPayResult(1, 2, 3, null);
        Pelm3.OnPayResult(4, 5, 0, repeat('p', 70000));
        Pelm3.OnPayResult(6, 7, 0, "\uDC00");
        Pelm3.OnSDKQuitAccount(5);
        Pelm3.CheckUpdate();
        Pelm3.SetWebRoot("http://127.0.0.1:9/vextr/");
        Pelm3.SetWebRoot("");
        Pelm3.SetWebRoot(null);
        Pelm3.SetWebRoot(repeat('w', 64));
        Pelm3.SetWebRoot("\uD800");
        Pelm3.SetServicePhone("400-123-\u5ba2\u670d");
        Pelm3.SetServicePhone(null);
        Pelm3.SetServicePhone(repeat('9', 10000));
        Pelm3.SetAppConfig(0x48);
        Pelm3.SetSoundEnable(true);
        ZevadProbe.pump();
        out.println("STATE " + ZevadProbe.state());
        synchronized (Pelm3.class) {
            for (String call : Pelm3.calls) out.println("HOST " + call);
        }
        out.println("END");
        out.close();
    }
}

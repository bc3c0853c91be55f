package com.kx.zirir;

// Test natives (libzevad_probe.so) that look inside the library and make it
// call the host.
public class ZevadProbe {
    public static native void setUp(String folder);
    public static native void runScene(int tag);
    public static native void pump();
    public static native String state();
    public static native String callHost();
    public static native String callHostFromNativeThread();
}

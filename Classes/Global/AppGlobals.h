#pragma once
// Launch-time globals: the web root, the service phone, the host's class path
// and configuration bits, and the two mode flags. Written at start and by the
// host's setters; read everywhere on the main thread.

constexpr int kAppConfigPlatformLogin = 0x2;  // the platform's quick login is offered
constexpr int kAppConfigSmsPay = 0x48;        // either bit: SMS payment
constexpr int kAppConfigSdkPay = 0x90;        // either bit: the platform's payment

extern char g_szHomePage[64];      // web root; every web action is posted here
extern char g_szServicePhone[64];  // customer-service phone text
extern char g_szJavaPackage[32];   // class path of the Java host
extern int g_nAppConfig;           // bit set given by the host
extern bool g_isOpenNetwork;       // the login scene has been built
extern bool g_bIsOfflineMode;      // offline (single-player) mode in use

// Puts every launch-time global back to its start value (tests, a new start).
void ResetAppGlobals();

/*
 * Defines the launch-time globals with their start values, which ResetAppGlobals writes back; a
 * changed default must hold in both places.
 */
#include "Global/AppGlobals.h"

#include "Server/UserRecords.h"

// Build-time defaults; the host and the settings may replace them at start.
#ifndef ZEVAD_DEFAULT_HOME_PAGE
#define ZEVAD_DEFAULT_HOME_PAGE "http://127.0.0.1:8080/vextr/"
#endif
#ifndef ZEVAD_DEFAULT_SERVICE_PHONE
#define ZEVAD_DEFAULT_SERVICE_PHONE "400-000-0000"
#endif

// A default longer than 63 characters does not compile, as the terminator needs the last place.
char g_szHomePage[64] = ZEVAD_DEFAULT_HOME_PAGE;
char g_szServicePhone[64] = ZEVAD_DEFAULT_SERVICE_PHONE;
char g_szJavaPackage[32] = "com/kx/zirir/Pelm3";
int g_nAppConfig = 0;
bool g_isOpenNetwork = false;
bool g_bIsOfflineMode = false;

void ResetAppGlobals() {
    CopyTextField(g_szHomePage, ZEVAD_DEFAULT_HOME_PAGE);
    CopyTextField(g_szServicePhone, ZEVAD_DEFAULT_SERVICE_PHONE);
    // Must match the initialiser above; no macro ties them.
    CopyTextField(g_szJavaPackage, "com/kx/zirir/Pelm3");
    g_nAppConfig = 0;
    g_isOpenNetwork = false;
    g_bIsOfflineMode = false;
}

/*
 * Defines the bundle globals with the values they hold until launch code sets them; the array
 * sizes bound any text stored there.
 */
#include "Global/BundleConstants.h"

char _BUNDLE_IDENTIFIER[kBundleIdentifierSize] = "";
int _BUNDLE_ENVIRONMENT_NUMBER = 0;
int _BUNDLE_DISTRIBUTE_CHANNEL_ID = 0;
int _BUNDLE_DISTRIBUTE_SUBCHANNEL_ID = 0;
int _BUNDLE_DISTRIBUTE_PACKAGE_ID = 0;
int _BUNDLE_DISTRIBUTE_AREA_ID = 0;
bool _IS_FORCE_UPDATE = false;
char _UPDATE_ASSETS_DIRECTORY[kUpdateNameSize] = "res/";
char _UPDATE_ASSETS_MANIFEST[kUpdateNameSize] = "project.manifest";

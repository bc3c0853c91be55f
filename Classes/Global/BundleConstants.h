#pragma once
// Bundle constants, set at every launch by AppInitialize::InitializeData, and
// the settings that hold the keys of the script loader and the resource
// updater (configuration, never literals in the code that uses them).

constexpr int kBundleIdentifierSize = 64;
constexpr int kUpdateNameSize = 32;

extern char _BUNDLE_IDENTIFIER[kBundleIdentifierSize];
extern int _BUNDLE_ENVIRONMENT_NUMBER;
extern int _BUNDLE_DISTRIBUTE_CHANNEL_ID;
extern int _BUNDLE_DISTRIBUTE_SUBCHANNEL_ID;
extern int _BUNDLE_DISTRIBUTE_PACKAGE_ID;
extern int _BUNDLE_DISTRIBUTE_AREA_ID;
extern bool _IS_FORCE_UPDATE;
// Sub-folder of the writable folder that holds downloaded resources.
extern char _UPDATE_ASSETS_DIRECTORY[kUpdateNameSize];
// The local resource manifest, looked up through the search paths.
extern char _UPDATE_ASSETS_MANIFEST[kUpdateNameSize];

// Settings store keys and their defaults.
inline constexpr const char* kSettingScriptKey = "ScriptKey";  // XXTEA key of enciphered scripts
inline constexpr const char* kDefaultScriptKey = "qomtiv";
inline constexpr const char* kSettingScriptSign = "ScriptSign";  // the sign that marks them
inline constexpr const char* kDefaultScriptSign = "XXTEA";
// Ed25519 public key (64 hex digits) that downloaded manifests must be signed
// with; empty: the resource updater trusts nothing and stays off.
inline constexpr const char* kSettingAssetsPublicKey = "AssetsPublicKey";
inline constexpr const char* kDefaultAssetsPublicKey = "";

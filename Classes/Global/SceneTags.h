#pragma once
// Fixed tags. Every top-level scene carries its tag and holds its main layer
// under the same tag, so code outside a screen (host callbacks, payment results,
// avatar downloads) finds the running screen by comparing the scene's tag.

constexpr int kTagWelcomeScene = 10000;
constexpr int kTagLoginScene = 10001;
constexpr int kTagSingleScene = 10002;  // the offline room list laid over the login layer
constexpr int kTagLobbyScene = 10003;
constexpr int kTagGameTableScene = 10004;

constexpr int kTagQuestionDialog = 9008;
constexpr int kTagAlertLayer = 9009;  // alert and waiting layer
constexpr int kTagModalCover = -5000;
constexpr int kTagLoadingCover = -6000;

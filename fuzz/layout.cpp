// Layout files and frame sheets from untrusted bytes: must never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onClick", [](engine::Node&) {});
    engine::LayoutResult r = engine::LayoutLoader::parse(text, "fuzz.json", callbacks);
    if (r.ok()) {
        // Build, show, draw and touch the tree like a screen would.
        engine::Director& d = engine::Director::instance();
        auto scene = engine::Scene::create();
        scene->addChild(r.root);
        scene->addChild(r.root->clone());
        d.runWithScene(scene);
        d.frame(0.016f);
        d.tap({640, 400});
        d.frame(0.016f);
        d.reset();
    }
    std::string error;
    engine::FrameCache::shared().addSheetText(std::string(text), "fuzz.plist", &error);
    engine::FrameCache::shared().clear();
    return 0;
}

#pragma once
// A clean engine whose search paths hold a scratch folder first (pictures of
// known sizes written by the test) and the source tree's res/ after it (the
// real layouts and configuration).

#include <string>

#include "Engine/EngineFixture.h"
#include "Engine/Node.h"

class ScreenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Layouts and scripts below res/; "res/xml/..." below the source root.
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        base::FileUtils::AddSearchPath(ZEVAD_SOURCE_DIR);
    }

    // Taps the middle of a node on screen.
    void tapOn(const engine::Node& node) { director().tap(node.worldBox().center()); }
};

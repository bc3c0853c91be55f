#pragma once
// What the window opens: the offline room choice, an offline table straight
// away, or an online table against a room server.

#include <string>

#include "DesktopOptions.h"
#include "Engine/Node.h"

namespace desktop {

// Sets the globals the table reads and returns the first scene.
engine::NodePtr FirstScene(const DesktopOptions& options);

}  // namespace desktop

#pragma once
// The actions a screen runs on its nodes. Every factory returns a new action;
// durations are in seconds. Composite actions take finite actions only (an
// endless one inside a sequence, spawn or repeat is refused and logged).

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/Action.h"
#include "Engine/Geometry.h"

namespace engine::act {

ActionPtr moveTo(float duration, Vec2 to);
ActionPtr moveBy(float duration, Vec2 delta);
ActionPtr scaleTo(float duration, float scale);
ActionPtr scaleTo(float duration, float sx, float sy);
ActionPtr scaleBy(float duration, float factor);
ActionPtr rotateTo(float duration, float degrees);
ActionPtr rotateBy(float duration, float degrees);
ActionPtr fadeTo(float duration, uint8_t opacity);
ActionPtr fadeIn(float duration);
ActionPtr fadeOut(float duration);
ActionPtr tintTo(float duration, Color3 color);
ActionPtr delay(float duration);

// Instant actions: they happen at the first frame they are reached.
ActionPtr call(std::function<void()> fn);
ActionPtr show();
ActionPtr hide();
ActionPtr place(Vec2 position);
ActionPtr removeSelf();

ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeat(const ActionPtr& action, int times);
ActionPtr forever(const ActionPtr& action);

// Frame animation of a sprite: each picture name (a frame of a loaded frame
// sheet, else a file) for frameTime seconds, loops times (0: without end).
// With restore the sprite shows its first picture again at the end.
ActionPtr animate(std::vector<std::string> pictures, float frameTime, int loops = 1,
                  bool restore = false);

// Easing: the same action with its progress curved.
ActionPtr easeExpOut(const ActionPtr& action);
ActionPtr easeExpIn(const ActionPtr& action);
ActionPtr easeBounceOut(const ActionPtr& action);
ActionPtr easeBounceIn(const ActionPtr& action);

// The curves themselves, for t in [0, 1].
float expOut(float t);
float expIn(float t);
float bounceOut(float t);
float bounceIn(float t);

}  // namespace engine::act

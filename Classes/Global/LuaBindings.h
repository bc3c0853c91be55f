#pragma once
// The game's classes as the scripts see them, registered in the global script
// namespace: JUtility, SoundMgr, LuaHttpRequest's folder helper and
// LuaInteractionManager. Every function checks its arguments (a wrong one is
// a script error naming it); paying, uploading and creating folders wait for
// the player's OK.

namespace engine {
class LuaStack;
}

void RegisterGameBindings(engine::LuaStack& stack);

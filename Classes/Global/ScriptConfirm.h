#pragma once
// What a script may not do on its own: pay, upload or create folders. Such a
// call shows the player the same kind of question a screen would (a question
// dialog on the running screen naming what is about to happen) and acts only
// when the player answers OK. With no screen to ask on, nothing happens.

#include <functional>
#include <string>

class ScriptConfirm {
public:
    static constexpr const char* kTitle = "温馨提示";
    // True when the question is shown; onYes runs only after OK.
    static bool ask(const std::string& text, std::function<void()> onYes);
};

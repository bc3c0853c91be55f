/*
 * Asks the player on the running scene and leaves the action to the dialog's answer callback, so
 * the return value doesn't tell what was chosen.
 */
#include "Global/ScriptConfirm.h"

#include "Base/Log.h"
#include "Engine/Director.h"
#include "Global/QuestionScene.h"

bool ScriptConfirm::ask(const std::string& text, std::function<void()> onYes) {
    engine::Node* const scene = engine::Director::instance().runningScene();
    if (scene == nullptr) {
        base::Log::Warn("script: \"%s\" refused: no screen to ask the player on", text.c_str());
        return false;
    }
    QuestionScene::show(
        scene, kTitle, text,
        [onYes = std::move(onYes)](QuestionScene&, const int answer) {
            // An empty onYes is skipped, because calling an empty std::function throws.
            if (answer == QuestionScene::ANSWER_OK && onYes) onYes();
        },
        0);
    return true;
}

#pragma once
// The two-button question dialog (tag 9008): a title, a text and the buttons
// "btnOk", "btnCancel" and "btnClose" from its layout. It swallows touches.
// The type chooses the buttons' look:
//   1  "go to a higher room" and "join the VIP" pictures
//   2  plain buttons, the cancel one titled "单机模式" (offline play)
//   3  the OK button alone, in the middle
// Answers: OK 1; Cancel 2 for type 1 and 0 otherwise; Close 0. After the
// call back (or at once without one) the dialog removes itself.

#include <functional>
#include <memory>
#include <string>

#include "Engine/Layer.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class QuestionScene : public engine::Layer {
public:
    using Callback = std::function<void(QuestionScene& dialog, int nAnswer)>;

    static constexpr const char* kLayout = "layout/QuestionScene.json";
    static constexpr int kZOrder = 200;
    enum : int { TYPE_ROOM_UPGRADE = 1, TYPE_OFFLINE_CHOICE = 2, TYPE_OK_ONLY = 3 };
    enum : int { ANSWER_CLOSE = 0, ANSWER_OK = 1, ANSWER_SECOND = 2 };

    static std::shared_ptr<QuestionScene> create(const std::string& title, const std::string& text,
                                                 Callback callback, int nType);
    // The target's member is called with the dialog and the answer. A target
    // that is a node is checked to be alive first.
    template <typename T>
    static std::shared_ptr<QuestionScene> create(const std::string& title, const std::string& text,
                                                 T* target,
                                                 void (T::*callback)(QuestionScene*, int),
                                                 const int nType) {
        auto dialog = create(title, text, Callback{}, nType);
        dialog->setCallbackFuncND(target, callback);
        return dialog;
    }
    // Builds the dialog and adds it to the parent with tag 9008, replacing
    // the parent's previous question. Null without a parent.
    static QuestionScene* show(engine::Node* parent, const std::string& title,
                               const std::string& text, Callback callback, int nType);

    QuestionScene();
    const char* kind() const override { return "QuestionScene"; }

    void setInfo(const std::string& title, const std::string& text, int nType);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    template <typename T>
    void setCallbackFuncND(T* target, void (T::*callback)(QuestionScene*, int)) {
        std::weak_ptr<engine::Node> life;
        bool tied = false;
        if constexpr (std::is_base_of_v<engine::Node, T>) {
            life = target->weak_from_this();
            tied = !life.expired();
        }
        m_callback = [target, callback, life, tied](QuestionScene& dialog, const int nAnswer) {
            if (tied && life.expired()) return;
            (target->*callback)(&dialog, nAnswer);
        };
    }

    int dialogType() const { return m_nType; }
    engine::Button* okButton() const { return m_pOk; }
    engine::Button* cancelButton() const { return m_pCancel; }
    engine::Button* closeButton() const { return m_pClose; }

    // What a button press does (the buttons call these).
    void answer(int nAnswer);
    int cancelAnswer() const { return m_nType == TYPE_ROOM_UPGRADE ? ANSWER_SECOND : ANSWER_CLOSE; }

private:
    void bind();

    engine::NodePtr m_root;
    engine::Text* m_pTitle = nullptr;
    engine::Text* m_pInfo = nullptr;
    engine::Button* m_pOk = nullptr;
    engine::Button* m_pCancel = nullptr;
    engine::Button* m_pClose = nullptr;
    Callback m_callback;
    int m_nType = 0;
    bool m_bAnswered = false;
};

/*
 * Builds the dialog from a layout, finds its widgets by name and turns button presses into a
 * single answer. The constructor loads and binds; setInfo then fills in the texts and adapts the
 * buttons to the type, and setCallback installs the receiver. The first answer calls the receiver
 * and takes the dialog off its parent, and later ones are ignored.
 */
#include "Global/QuestionScene.h"

#include "Base/Log.h"
#include "Engine/Button.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/SceneTags.h"

namespace {

constexpr const char* kUpgradeOk = "res/public/menuGoHigh1.png";
constexpr const char* kUpgradeCancel = "res/public/menuJoinInVip1.png";
constexpr const char* kPlainButton = "res/Hall/userInfo/bgButton1.png";
constexpr const char* kOfflineTitle = "单机模式";
constexpr const char* kOkTitle = "确定";

// Stands in when the layout file is missing or broken, so that the dialog can
// always be answered.
constexpr const char* kFallbackLayout = R"({ "layout": 1,
  "root": { "type": "Panel", "name": "QuestionScene", "size": [1280, 800], "bgColor": [0, 0, 0],
    "bgOpacity": 120, "children": [
    { "type": "Panel", "name": "bgDialog", "size": [640, 400], "pos": [320, 200],
      "bgColor": [250, 236, 206], "bgOpacity": 255, "children": [
      { "type": "Text", "name": "title", "fontSize": 36, "pos": [320, 335], "color": [90, 50, 20] },
      { "type": "Text", "name": "txtInfo1", "fontSize": 30, "pos": [320, 200], "box": [520, 150],
        "wrap": true, "color": [90, 50, 20] },
      { "type": "Button", "name": "btnOk", "pos": [180, 70], "size": [200, 72], "title": "确定" },
      { "type": "Button", "name": "btnCancel", "pos": [460, 70], "size": [200, 72], "title": "取消" },
      { "type": "Button", "name": "btnClose", "pos": [600, 360], "size": [64, 64], "title": "X" }
    ] } ] } })";

}  // namespace

std::shared_ptr<QuestionScene> QuestionScene::create(const std::string& title,
                                                     const std::string& text, Callback callback,
                                                     const int nType) {
    auto dialog = std::make_shared<QuestionScene>();
    dialog->setInfo(title, text, nType);
    dialog->setCallback(std::move(callback));
    return dialog;
}

QuestionScene* QuestionScene::show(engine::Node* const parent, const std::string& title,
                                   const std::string& text, Callback callback, const int nType) {
    if (parent == nullptr) return nullptr;
    // The previous question goes without an answer: its call back is not run.
    parent->removeChildByTag(kTagQuestionDialog);
    auto dialog = create(title, text, std::move(callback), nType);
    parent->addChild(dialog, kZOrder, kTagQuestionDialog);
    // The parent owns the dialog, so the returned pointer is good only until the dialog is
    // answered or removed.
    return dialog.get();
}

QuestionScene::QuestionScene() {
    setBlocksTouches(true);
    engine::LayoutResult loaded = engine::LayoutLoader::load(kLayout);
    if (!loaded.ok()) {
        base::Log::Warn("question dialog: %s", loaded.error.c_str());
        // The built-in layout uses the same widget names, so bind() works alike on both.
        loaded = engine::LayoutLoader::parse(kFallbackLayout, "question dialog (built in)");
    }
    m_root = loaded.root;
    addChild(m_root);
    bind();
}

// The pointers found here are borrowed from the tree under m_root. A widget the layout lacks
// leaves its pointer null, which is why the other methods test before use.
void QuestionScene::bind() {
    m_pTitle = m_root->findDeep<engine::Text>("title");
    m_pInfo = m_root->findDeep<engine::Text>("txtInfo1");
    m_pOk = m_root->findDeep<engine::Button>("btnOk");
    m_pCancel = m_root->findDeep<engine::Button>("btnCancel");
    m_pClose = m_root->findDeep<engine::Button>("btnClose");
    if (m_pOk == nullptr || m_pCancel == nullptr || m_pClose == nullptr)
        base::Log::Warn("question dialog: %s lacks a button", kLayout);
    if (m_pOk != nullptr) m_pOk->setClickHandler([this](engine::Widget&) { answer(ANSWER_OK); });
    // cancelAnswer() is asked at the press, not here: bind() runs in the constructor, before
    // setInfo has stored the type.
    if (m_pCancel != nullptr)
        m_pCancel->setClickHandler([this](engine::Widget&) { answer(cancelAnswer()); });
    if (m_pClose != nullptr)
        m_pClose->setClickHandler([this](engine::Widget&) { answer(ANSWER_CLOSE); });
}

void QuestionScene::setInfo(const std::string& title, const std::string& text, const int nType) {
    m_nType = nType;
    if (m_pTitle != nullptr) m_pTitle->setText(title);
    if (m_pInfo != nullptr) m_pInfo->setText(text);
    // The texts are already set at this point; only the buttons' look is skipped when one of the
    // two is missing.
    if (m_pOk == nullptr || m_pCancel == nullptr) return;
    switch (nType) {
        case TYPE_ROOM_UPGRADE:
            m_pOk->setPictures(kUpgradeOk, "", "");
            m_pCancel->setPictures(kUpgradeCancel, "", "");
            break;
        case TYPE_OFFLINE_CHOICE:
            m_pOk->setPictures(kPlainButton, "", "");
            m_pOk->setTitle(kOkTitle);
            m_pCancel->setPictures(kPlainButton, "", "");
            m_pCancel->setTitle(kOfflineTitle);
            break;
        case TYPE_OK_ONLY:
            // Centres the button in its holder and keeps its height: in the built-in layout, 640
            // wide, x moves from 180 to 320 and y stays 70.
            if (const engine::Node* const holder = m_pOk->parent())
                m_pOk->setPosition(holder->size().width / 2, m_pOk->position().y);
            m_pCancel->setVisible(false);
            break;
        default:
            break;
    }
}

// Closes the dialog with the given answer, whether from a button or from a direct call.
void QuestionScene::answer(const int nAnswer) {
    if (m_bAnswered) return;
    // Set before the call back runs, so an answer() made from inside it returns at once and the
    // receiver is not called twice.
    m_bAnswered = true;
    const auto keep = shared();  // the call back may drop the dialog's parent
    // The dialog is still whole here, so the receiver can read its type and buttons; removal
    // follows once it returns.
    if (m_callback) m_callback(*this, nAnswer);
    removeFromParent();
}

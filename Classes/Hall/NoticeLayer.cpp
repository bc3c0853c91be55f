/*
 * Builds a title and a body text for one of two modes in the constructor, puts them into the
 * layout and lets the close button or the back key call close(). The text is not updated
 * afterwards, so notices that arrive later need a new layer.
 */
#include "Hall/NoticeLayer.h"

#include "Engine/Button.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"

std::shared_ptr<NoticeLayer> NoticeLayer::create(const bool bAbout) {
    return std::make_shared<NoticeLayer>(bAbout);
}

NoticeLayer::NoticeLayer(const bool bAbout) : m_bAbout(bAbout) {
    setBlocksTouches(true);
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout);
    addChild(root);
    std::string title, body;
    if (bAbout) {
        title = "关于";
        const std::string name = JUtility::getAppName();
        body = (name.empty() ? std::string("斗地主") : name) + "\n版本：" +
               JUtility::getVersionName() + "\n客服电话：" + g_szServicePhone;
    } else {
        title = "公告";
        // The line break goes before each notice once the body has text: "A" and "B" become
        // "A\nB". If all notices are empty the body stays empty and the fallback text is used.
        for (const std::string& notice : HallDataManager::getInstance()->getNoticeVec())
            body += (body.empty() ? "" : "\n") + notice;
        if (body.empty()) body = kNoNotice;
    }
    if (auto* const text = root->findDeep<engine::Text>("txtTitle")) text->setText(title);
    if (auto* const text = root->findDeep<engine::Text>("txtNotice")) text->setText(body);
    if (auto* const button = root->findDeep<engine::Button>("btnClose"))
        button->setClickHandler([this](engine::Widget&) { close(); });
    setKeyHandler([this](const engine::Key key) {
        if (key != engine::Key::Back) return false;
        close();
        return true;
    });
}

void NoticeLayer::close() {
    // Removal may drop the last outside reference while a handler of this layer is still running;
    // this one keeps it alive until close() returns.
    const auto keep = shared();
    removeFromParent();
}

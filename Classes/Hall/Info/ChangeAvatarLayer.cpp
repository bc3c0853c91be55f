/*
 * Lets the player pick a built-in face and makes it current once the service agrees. chooseFace
 * only moves the mark and remembers the number; confirm sends it, and onHallAnswer writes the
 * accepted face to the stored data. Nothing stored changes before that answer. Uploading a picture
 * takes a separate path through JUtility and does not use the chosen face.
 */
#include "Hall/Info/ChangeAvatarLayer.h"

#include <cstdlib>
#include <string>

#include "Engine/Button.h"
#include "Global/AppGlobals.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

std::shared_ptr<ChangeAvatarLayer> ChangeAvatarLayer::create() {
    auto layer = std::make_shared<ChangeAvatarLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

ChangeAvatarLayer::ChangeAvatarLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnOk", [this] { confirm(); });
    bindClick(m_pRoot, "btnUpload", [this] { upload(); });
    for (int face = 1; face <= kFaces; ++face) {
        const std::string name = "btnFace" + std::to_string(face);
        if (auto* const button = m_pRoot->findDeep<engine::Button>(name)) {
            const std::string picture = JUtility::getAvatarFile(face);
            button->setPictures(picture, picture, "");
        }
        // The face number is captured by value, so each button keeps its own number after the loop
        // moves on.
        bindClick(m_pRoot, name.c_str(), [this, face] { chooseFace(face); });
    }
    // Runs after the buttons have their pictures, and marks the face the player has now.
    chooseFace(HallDataManager::getInstance()->getMyHallInfo().nFaceID);
}

void ChangeAvatarLayer::chooseFace(const int nFaceID) {
    // A number outside 1 to 8 becomes 0, meaning no choice: the mark is hidden and confirm does
    // nothing.
    m_nChosen = nFaceID >= 1 && nFaceID <= kFaces ? nFaceID : 0;
    engine::Node* const mark = m_pRoot->findDeep("sprSelected");
    engine::Node* const face =
        m_nChosen != 0 ? m_pRoot->findDeep("btnFace" + std::to_string(m_nChosen)) : nullptr;
    if (mark == nullptr) return;
    mark->setVisible(face != nullptr);
    if (face != nullptr) mark->setPosition(face->position());
}

void ChangeAvatarLayer::confirm() {
    if (host() == nullptr || hasWaitingCover() || m_nChosen == 0) return;
    HallDataManager& store = *HallDataManager::getInstance();
    // Choosing the present face normally just closes the screen. With an uploaded picture in use
    // (a version other than 0) the request is still sent, because the built-in face has to replace
    // that picture.
    if (m_nChosen == store.getMyHallInfo().nFaceID &&
        store.getMyAccountInfo().nCustomFaceVer == 0) {
        doHideCurrentLayerAction();
        return;
    }
    showWaitingCover("change_avatar");
    host()->sendChangeSelfAvatarMsg(m_nChosen);
}

void ChangeAvatarLayer::upload() {
    // The host lets the player pick a picture and reports the upload to the hall.
    showTip(kUploading);
    JUtility::uploadAvatar(std::atoi(g_pszUserID), g_szHomePage, g_pszUserPassword);
}

bool ChangeAvatarLayer::onHallAnswer(const WebAnswer& answer) {
    if (answer.action() != "change_avatar") return false;
    removeWaitingCover();
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    const int face = WebAnswers::readChangeAvatar(answer);
    HallDataManager& store = *HallDataManager::getInstance();
    // The service's face wins if it is in range; otherwise the choice made here stands. An answer
    // of 0 after choosing 5 stores 5.
    const int chosen = face >= 1 && face <= kFaces ? face : m_nChosen;
    // The face is held in the hall data, the account data and a global text. All three are updated
    // before rememberAccount and before the host is told to update.
    store.getMyHallInfo().nFaceID = chosen;
    store.getMyAccountInfo().nFaceID = chosen;
    // A built-in face replaces an uploaded picture.
    store.getMyAccountInfo().nCustomFaceVer = 0;
    store.getMyHallInfo().nCustomFaceVer = 0;
    SetHallText(g_pszAvatarID, std::to_string(chosen).c_str());
    store.rememberAccount();
    if (host() != nullptr) host()->doUpdateUserInfo();
    showHallTip(kChanged);
    doHideCurrentLayerAction();
    return true;
}

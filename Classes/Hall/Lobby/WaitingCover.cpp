/*
 * Puts a touch-blocking layer with a spinner and its own timeout on a node, at most one per
 * parent, and takes it away again.
 */
#include "Hall/Lobby/WaitingCover.h"

#include "Engine/Node.h"
#include "Global/AlertLayer.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/SceneTags.h"

void WaitingCover::add(engine::Node* const parent, std::function<void()> onTimeout,
                       const float timeout) {
    if (parent == nullptr) return;
    parent->removeChildByTag(kTagModalCover);
    auto cover = NoTouchLayerColor::create({0, 0, 0}, kDimAlpha);
    cover->setName(kName);
    parent->addChild(cover, kZOrder, kTagModalCover);
    AlertLayer::show(cover.get(), "", ALERT_WAITING);
    engine::Node* const owner = parent;
    cover->scheduleOnce(kTimerKey, timeout, [owner, onTimeout = std::move(onTimeout)](float) {
        // The handler may lay a new cover: this one goes first.
        const auto keep = onTimeout;
        // Removing the cover can destroy this lambda and its captures, so the handler was copied
        // to a local first.
        remove(owner);
        if (keep) keep();
    });
}

bool WaitingCover::remove(engine::Node* const parent) {
    if (parent == nullptr || parent->childByTag(kTagModalCover) == nullptr) return false;
    parent->removeChildByTag(kTagModalCover);
    return true;
}

bool WaitingCover::isShown(const engine::Node* const parent) {
    if (parent == nullptr) return false;
    const engine::Node* const cover = parent->childByTag(kTagModalCover);
    // The tag is shared with other modal covers, such as the login screen's about panel, so the
    // name decides.
    return cover != nullptr && cover->name() == kName;
}

/*
 * Gives the hall's screens their common machinery: the host they send through, the waiting cover,
 * tips, text helpers and button binding. A screen lays the cover under an action name, and that
 * name later decides whether a reported failure concerns it; a failure and a timeout both end in
 * the same error message. For the visible part, loadLayout hangs a node tree under the sliding
 * content and returns its root, which bindClick and SetText then search by name.
 */
#include "Hall/HallWindow/HallWindow.h"

#include <cstdarg>
#include <cstdio>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/Widget.h"
#include "Global/AlertLayer.h"
#include "Global/CoinFallingLayer.h"
#include "Global/GameConstantsData.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Lobby/WaitingCover.h"

HallWindow::HallWindow() = default;

// Defined here because the header only declares IHallWindowHost, and the unique_ptr member needs
// the complete type to delete it.
HallWindow::~HallWindow() = default;

// Ownership sits in m_ownedHost while m_pHost is what host() returns, so both must change
// together. Adopting a second host destroys the first, and pointers taken from host() earlier then
// dangle.
void HallWindow::adoptHost(std::unique_ptr<IHallWindowHost> host) {
    m_ownedHost = std::move(host);
    m_pHost = m_ownedHost.get();
}

// The cover is checked first because m_strWaitingFor keeps its last value after a cover is gone.
// With a cover waiting for "get_selfinfo", a failure of "getnote" is ignored; with an empty name
// any failure counts.
void HallWindow::onHallWebFailure(const std::string& action) {
    // Another screen's request (or the hall's own) is not this one's to say.
    if (!hasWaitingCover() || (!m_strWaitingFor.empty() && action != m_strWaitingFor)) return;
    showErrorInfo(kNetworkFailed, kErrorAt);
}

// There is one name per screen, so a second call replaces the action waited for.
void HallWindow::showWaitingCover(const std::string& action) {
    m_strWaitingFor = action;
    WaitingCover::add(this, [this] {
        base::Log::Warn("hall screen %s: no answer in time", kind());
        showErrorInfo(kNetworkFailed, kErrorAt);
    });
}

bool HallWindow::removeWaitingCover() {
    return WaitingCover::remove(this);
}

bool HallWindow::hasWaitingCover() const {
    return WaitingCover::isShown(this);
}

namespace {

void TipOn(engine::Node* const board, const std::string& text, const engine::Vec2 position,
           const float seconds) {
    if (text.empty()) return;
    AlertLayer* const alert = AlertLayer::show(board, text, ALERT_SHORT_TIP, position);
    // With no alert there is nothing to time; otherwise the alert removes itself once the delay
    // has run.
    if (alert == nullptr) return;
    alert->runAction(
        engine::act::sequence({engine::act::delay(seconds), engine::act::removeSelf()}));
}

}  // namespace

void HallWindow::showTip(const std::string& text, const engine::Vec2 position,
                         const float seconds) {
    TipOn(this, text, position, seconds);
}

void HallWindow::showCoinShower(std::function<void()> done) {
    // Order 510, ten above the level reserved for the cover.
    addChild(CoinFallingLayer::create(this, std::move(done)), kCoverZOrder + 10);
}

void HallWindow::showHallTip(const std::string& text, const engine::Vec2 position,
                             const float seconds) {
    // Hung on the parent, the tip stays when this screen is removed; a screen without a parent
    // carries the tip itself.
    TipOn(parent() != nullptr ? parent() : this, text, position, seconds);
}

std::string HallWindow::PropsText(const std::vector<tagPropCell>& props,
                                  const char* const countFormat) {
    const GameConstantsData& constants = *GameConstantsData::getInstance();
    std::string text = "获得";
    for (const tagPropCell& cell : props) {
        char count[48];
        // The format must hold exactly one int conversion. With "X%d " and a count of 5 the prop's
        // name is followed by "X5 "; a result over 47 bytes is cut.
        std::snprintf(count, sizeof count, countFormat, cell.nCount);
        text += constants.getPropName(cell.nPropID) + count;
    }
    return text;
}

void HallWindow::SetText(const engine::Node* const root, const char* const name,
                         const std::string& text) {
    if (root == nullptr) return;
    if (auto* const node = root->findDeep<engine::Text>(name)) node->setText(text);
}

void HallWindow::ShowPicture(engine::Node* const node, const engine::TexturePtr& texture,
                             const float width) {
    auto* const sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite == nullptr || !texture) return;
    sprite->setTexture(texture);
    const float own = sprite->size().width;
    // A width of 100 on a picture 200 wide gives a scale of 0.5. With width 0 the scale is left
    // alone, so one set earlier stays.
    if (width > 0 && own > 0) sprite->setScale(width / own);
}

std::string HallWindow::CountText(const int64_t count, const int64_t limit) {
    // With a limit of 999, 1000 gives "999+", 999 gives "999" and -5 gives "0".
    if (count > limit) return std::to_string(limit) + "+";
    return std::to_string(count < 0 ? 0 : count);
}

std::string HallWindow::Format(const char* const pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    // The result is cut at 511 bytes, so this suits short screen texts only.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

engine::Node* HallWindow::loadLayout(const char* const file) {
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(file);
    content()->addChild(root);
    // The caller gets a plain pointer without ownership: the content's child list keeps the node
    // alive.
    return root.get();
}

void HallWindow::playClick() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

bool HallWindow::bindClick(engine::Node* const root, const char* const name,
                           std::function<void()> handler) {
    if (root == nullptr) return false;
    // The path is tried first, so an exact place wins over an equal name found deeper in the tree.
    engine::Node* node = root->find(name);
    if (node == nullptr) node = root->findDeep(name);
    auto* const widget = dynamic_cast<engine::Widget*>(node);
    // The cast gives null both for a missing node and for one that is no widget, so both are
    // logged and refused here.
    if (widget == nullptr) {
        base::Log::Warn("hall screen %s: no widget %s", kind(), name);
        return false;
    }
    widget->setTouchEnabled(true);
    // The lambda owns the handler and holds no pointer to the screen, playClick being static. The
    // handler must be callable: an empty std::function throws at the click.
    widget->setClickHandler([handler = std::move(handler)](engine::Widget&) {
        playClick();
        handler();
    });
    return true;
}

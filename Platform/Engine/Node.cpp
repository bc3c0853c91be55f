/*
 * Keeps a tree of nodes in which a parent holds shared pointers to its children and a child holds
 * a raw pointer back. Adding or removing a node passes enter, arrival and exit calls down the
 * tree, and the walks that make those calls go over a copy of the child list, because handlers may
 * change the real one. Actions and timers are held by the Director's managers under the node's
 * address, so the destructor and cleanup() must withdraw them. Positions are worked out on demand
 * by multiplying transforms up the parent chain; nothing is cached.
 */
#include "Engine/Node.h"

#include <algorithm>
#include <cmath>

#include "Engine/ActionManager.h"
#include "Engine/Director.h"
#include "Engine/Scheduler.h"

namespace engine {
namespace {

// Shared by all nodes and raised before use, so the first number given out is 1 and a later number
// means a later arrival, whichever parent is involved.
uint64_t g_arrival = 0;

// Keeps NaN and infinity out of the placement fields, from where they would spread into the
// transform of every node below.
float finiteOr(const float v, const float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

Vec2 Touch::in(const Node& node) const {
    return node.toNodeSpace(location);
}

std::shared_ptr<TouchListener> TouchListener::make(std::function<bool(const Touch&)> onBegan,
                                                   std::function<void(const Touch&)> onMoved,
                                                   std::function<void(const Touch&)> onEnded,
                                                   const bool swallows) {
    auto l = std::make_shared<TouchListener>();
    l->began = std::move(onBegan);
    l->moved = std::move(onMoved);
    l->ended = std::move(onEnded);
    l->swallow = swallows;
    return l;
}

std::shared_ptr<Node> Node::create() {
    return std::make_shared<Node>();
}

Node::Node() = default;

// The shared_from_this base is built afresh so that the copy gets its own owner. Fields not listed
// take their defaults: the copy is not running, not paused and not updating, even though it
// carries the update handler.
Node::Node(const Node& o)
    : std::enable_shared_from_this<Node>(),
      m_tag(o.m_tag),
      m_name(o.m_name),
      m_position(o.m_position),
      m_anchor(o.m_anchor),
      m_size(o.m_size),
      m_scaleX(o.m_scaleX),
      m_scaleY(o.m_scaleY),
      m_rotation(o.m_rotation),
      m_visible(o.m_visible),
      m_color(o.m_color),
      m_opacity(o.m_opacity),
      m_cascadeColor(o.m_cascadeColor),
      m_flipX(o.m_flipX),
      m_flipY(o.m_flipY),
      m_clip(o.m_clip),
      m_z(o.m_z),
      m_childOffset(o.m_childOffset),
      m_onEnter(o.m_onEnter),
      m_onExit(o.m_onExit),
      m_onArrived(o.m_onArrived),
      m_onUpdate(o.m_onUpdate),
      m_onKey(o.m_onKey) {}

// The managers know this node by its raw address, so its entries must go before the memory does.
// Children may outlive the node when others hold them, hence the cleared back pointers.
Node::~Node() {
    Director& d = Director::instance();
    d.scheduler().unscheduleAll(this);
    d.actions().removeAll(this);
    for (auto& c : m_children) c->m_parent = nullptr;
}

// Each axis is judged alone: a bad x keeps the old x while a good y is still taken. The other
// setters fall back to fixed values instead.
void Node::setPosition(const Vec2 p) {
    m_position = {finiteOr(p.x, m_position.x), finiteOr(p.y, m_position.y)};
}

void Node::setAnchor(const Vec2 a) {
    m_anchor = {finiteOr(a.x, 0), finiteOr(a.y, 0)};
}

void Node::setSize(const Size s) {
    // Negative or non-finite sides become 0, so (-5, 30) is stored as (0, 30).
    const Size clean{std::max(0.0f, finiteOr(s.width, 0)), std::max(0.0f, finiteOr(s.height, 0))};
    // Compared after cleaning, so onSizeChanged runs only for a real change.
    if (clean == m_size) return;
    m_size = clean;
    onSizeChanged();
}

void Node::setScale(const float sx, const float sy) {
    m_scaleX = finiteOr(sx, 1);
    m_scaleY = finiteOr(sy, 1);
}

void Node::setRotation(const float degrees) {
    m_rotation = finiteOr(degrees, 0);
}

void Node::setZ(const int z) {
    if (z == m_z) return;
    m_z = z;
    // A new number puts the node after the siblings already at that z. Setting the same z again
    // returns earlier and keeps its place.
    m_arrival = ++g_arrival;
}

void Node::addChild(const NodePtr& child) {
    // A null child is passed on with a dummy z; the three-argument overload ignores it.
    addChild(child, child ? child->m_z : 0);
}

void Node::addChild(const NodePtr& child, const int z) {
    addChild(child, z, child ? child->m_tag : kNoTag);
}

// Does nothing for null, for the node itself or for one of its ancestors. Otherwise the child is
// fully linked before any hook runs, so handlers already see its new parent.
void Node::addChild(const NodePtr& child, const int z, const int tag) {
    if (!child || child.get() == this) return;
    for (const Node* p = this; p; p = p->m_parent)
        if (p == child.get()) return;  // would make a loop
    // Moving between parents keeps actions and timers, but a running child still gets onExit from
    // the old parent.
    if (child->m_parent) child->removeFromParent(false);
    child->m_z = z;
    child->m_tag = tag;
    child->m_arrival = ++g_arrival;
    child->m_parent = this;
    m_children.push_back(child);
    onChildAdded(*child);
    if (m_running) child->onEnter();
    // onEnter may have run a handler that moved or removed the child, so its parent and state are
    // checked again.
    if (m_arrived && child->m_parent == this && child->m_running)
        child->onEnterTransitionDidFinish();
}

// The child exits while still linked, so its exit handler can reach its parent. The index must be
// valid on entry.
void Node::detachChild(const size_t index, const bool cleanupChild) {
    const NodePtr child = m_children[index];  // keeps it alive through onExit
    if (m_running && child->m_running) child->onExit();
    if (cleanupChild) child->cleanup();
    child->m_parent = nullptr;
    // Looked up again because exit handlers may have changed the list and made the index stale.
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) m_children.erase(it);
}

void Node::removeChild(Node* child, const bool cleanupChild) {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) {
            detachChild(i, cleanupChild);
            return;
        }
}

void Node::removeChildByTag(const int tag, const bool cleanupChild) {
    if (Node* c = childByTag(tag)) removeChild(c, cleanupChild);
}

void Node::removeAllChildren(const bool cleanupChildren) {
    // Removal erases from m_children, so the loop needs its own copy; the parent test skips
    // children that a handler has already moved elsewhere.
    const auto children = m_children;
    for (const auto& c : children)
        if (c->m_parent == this) removeChild(c.get(), cleanupChildren);
}

void Node::removeFromParent(const bool cleanupSelf) {
    if (m_parent) {
        // The parent may have been the last owner, so this node can be gone when the call returns;
        // no member may be touched after it.
        m_parent->removeChild(this, cleanupSelf);
    } else if (cleanupSelf) {
        cleanup();
    }
}

std::vector<Node*> Node::childrenInDrawOrder() const {
    std::vector<Node*> out;
    out.reserve(m_children.size());
    for (const auto& c : m_children) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        // With (z, arrival) pairs (0, 5), (0, 3) and (-1, 9) the order is (-1, 9), (0, 3), (0, 5).
        return a->m_z != b->m_z ? a->m_z < b->m_z : a->m_arrival < b->m_arrival;
    });
    return out;
}

Node* Node::childByTag(const int tag) const {
    for (const auto& c : m_children)
        if (c->m_tag == tag) return c.get();
    return nullptr;
}

Node* Node::childByName(const std::string_view name) const {
    for (const auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

// For "bgBottom/txtPrice" (17 characters) the first part ends at 8, the second runs from 9 to 17,
// and start = 18 ends the loop. Empty parts are skipped, so "a//b" equals "a/b", and a path of
// slashes alone gives null rather than this node.
Node* Node::find(const std::string_view path) const {
    const Node* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty()) at = at->childByName(part);
        start = end + 1;
    }
    return at == this || path.empty() ? nullptr : const_cast<Node*>(at);
}

// Looks at all direct children before going down, so a direct child wins over a deeper node of the
// same name.
Node* Node::findDeep(const std::string_view name) const {
    for (const auto& c : m_children)
        if (c->m_name == name) return c.get();
    for (const auto& c : m_children)
        if (Node* hit = c->findDeep(name)) return hit;
    return nullptr;
}

// Read from right to left: move the pivot to the origin, scale, rotate, then move to the position.
// With size 100 x 40 and anchor (0.5, 0.5) the pivot is (50, 20), and that point lands on the
// position whatever the scale or rotation.
Affine Node::localTransform() const {
    const Vec2 pivot{m_anchor.x * m_size.width, m_anchor.y * m_size.height};
    return Affine::translation(m_position.x, m_position.y) * Affine::rotation(m_rotation) *
           Affine::scaling(m_scaleX, m_scaleY) * Affine::translation(-pivot.x, -pivot.y);
}

Affine Node::worldTransform() const {
    Affine t = localTransform();
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = p->localTransform() * Affine::translation(p->m_childOffset.x, p->m_childOffset.y) * t;
    return t;
}

Vec2 Node::toNodeSpace(const Vec2 world) const {
    return worldTransform().inverse().apply(world);
}

Vec2 Node::toWorldSpace(const Vec2 local) const {
    return worldTransform().apply(local);
}

Rect Node::boundingBox() const {
    return transformRect(Rect(0, 0, m_size.width, m_size.height), localTransform());
}

Rect Node::worldBox() const {
    return transformRect(Rect(0, 0, m_size.width, m_size.height), worldTransform());
}

bool Node::containsWorldPoint(const Vec2 world) const {
    // Tested in the node's own space, so a rotated node is hit by its true shape and not by the
    // larger worldBox().
    return Rect(0, 0, m_size.width, m_size.height).contains(toNodeSpace(world));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_visible) return false;
    return true;
}

void Node::onEnter() {
    // Set before the walk so that a child added by a handler enters through addChild; the
    // m_running test below then keeps it from entering twice. This node's handler runs last, after
    // its children have entered.
    m_running = true;
    const auto children = m_children;
    for (const auto& c : children)
        if (c->m_parent == this && !c->m_running) c->onEnter();
    if (m_onEnter) m_onEnter(*this);
}

void Node::onEnterTransitionDidFinish() {
    // Runs once per entry: onExit clears the flag, and a node that is not running is ignored.
    if (!m_running || m_arrived) return;
    m_arrived = true;
    const auto children = m_children;
    for (const auto& c : children)
        if (c->m_parent == this && c->m_running) c->onEnterTransitionDidFinish();
    if (m_onArrived) m_onArrived(*this);
}

void Node::onExit() {
    m_arrived = false;
    // The reverse of onEnter: the node's own handler comes first, while its children are still
    // running.
    if (m_onExit) m_onExit(*this);
    const auto children = m_children;
    for (const auto& c : children)
        if (c->m_parent == this && c->m_running) c->onExit();
    m_running = false;
}

void Node::cleanup() {
    Director& d = Director::instance();
    d.actions().removeAll(this);
    d.scheduler().unscheduleAll(this);
    // Must follow the unscheduling, or setUpdateHandler would believe that updates are still
    // booked.
    m_updating = false;
    const auto children = m_children;
    for (const auto& c : children) c->cleanup();
}

Action* Node::runAction(const ActionPtr& action, const int tag) {
    return Director::instance().actions().add(this, action, tag);
}

void Node::stopAllActions() {
    Director::instance().actions().removeAll(this);
}

void Node::stopActionByTag(const int tag) {
    Director::instance().actions().removeByTag(this, tag);
}

Action* Node::actionByTag(const int tag) const {
    return Director::instance().actions().byTag(this, tag);
}

size_t Node::runningActionCount() const {
    return Director::instance().actions().countFor(this);
}

void Node::scheduleUpdate() {
    m_updating = true;
    Director::instance().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    m_updating = false;
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::update(const float dt) {
    if (m_onUpdate) m_onUpdate(*this, dt);
}

void Node::setUpdateHandler(std::function<void(Node&, float)> fn) {
    m_onUpdate = std::move(fn);
    // The flag avoids booking twice when a handler is replaced. An empty function leaves the
    // booking in place, and update() then does nothing.
    if (m_onUpdate && !m_updating) scheduleUpdate();
}

void Node::schedule(const std::string& key, const float interval, std::function<void(float)> fn,
                    const int count, const float delay) {
    Director::instance().scheduler().schedule(this, key, interval, std::move(fn), count, delay);
}

void Node::scheduleOnce(const std::string& key, const float delay, std::function<void(float)> fn) {
    // The count must be 1, since 0 is kForever.
    Director::instance().scheduler().schedule(this, key, 0, std::move(fn), 1, delay);
}

void Node::unschedule(const std::string& key) {
    Director::instance().scheduler().unschedule(this, key);
}

void Node::unscheduleAll() {
    Director::instance().scheduler().unscheduleAll(this);
    m_updating = false;
}

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::addTouchListener(const TouchListenerPtr& listener) {
    if (listener) m_touchListeners.push_back(listener);
}

// Adding does not check for duplicates; this takes out every entry of the listener at once.
void Node::removeTouchListener(const TouchListener* listener) {
    std::erase_if(m_touchListeners, [&](const auto& l) { return l.get() == listener; });
}

void Node::draw(RenderContext&) const {}

NodePtr Node::cloneSelf() const {
    // The copy constructor is protected, so make_shared could not call it. Subclasses override
    // this to keep their own type.
    return NodePtr(new Node(*this));
}

NodePtr Node::clone() const {
    NodePtr copy = cloneSelf();
    // The copy is not running, so no enter handlers fire while the tree is built.
    for (const auto& c : m_children) copy->addChild(c->clone(), c->m_z, c->m_tag);
    return copy;
}

}  // namespace engine

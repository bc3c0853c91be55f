#pragma once
// The scene graph node: identity (tag, name), placement (position, anchor,
// size, scale, rotation), look (visibility, colour, opacity, flip), z-order and
// children; its actions, timers and input listeners live and die with it.
//
// Nodes are owned by shared pointers: a parent owns its children and the
// director owns the scenes. Placement is in the parent's space, y up; the
// anchor is a fraction of the node's size.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/Touch.h"

namespace engine {

class Action;
class RenderContext;
class Node;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kNoTag = -1;
    static constexpr int kForever = 0;  // timer count: no end

    static std::shared_ptr<Node> create();
    Node();
    virtual ~Node();
    Node& operator=(const Node&) = delete;

    // A name for logs and draw records ("Node", "Sprite", ...).
    virtual const char* kind() const { return "Node"; }

    // --- identity
    int tag() const { return m_tag; }
    void setTag(const int tag) { m_tag = tag; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // --- placement
    Vec2 position() const { return m_position; }
    void setPosition(Vec2 p);
    void setPosition(const float x, const float y) { setPosition({x, y}); }
    Vec2 anchor() const { return m_anchor; }
    void setAnchor(Vec2 a);
    Size size() const { return m_size; }
    virtual void setSize(Size s);
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    void setScale(const float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    // Degrees, clockwise.
    float rotation() const { return m_rotation; }
    void setRotation(float degrees);

    // --- look
    bool isVisible() const { return m_visible; }
    void setVisible(const bool v) { m_visible = v; }
    Color3 color() const { return m_color; }
    virtual void setColor(const Color3 c) { m_color = c; }
    uint8_t opacity() const { return m_opacity; }
    void setOpacity(const uint8_t o) { m_opacity = o; }
    // Opacity always passes down to children; colour only when asked.
    bool cascadesColor() const { return m_cascadeColor; }
    void setCascadeColor(const bool on) { m_cascadeColor = on; }
    bool flipX() const { return m_flipX; }
    bool flipY() const { return m_flipY; }
    void setFlipX(const bool f) { m_flipX = f; }
    void setFlipY(const bool f) { m_flipY = f; }

    // --- tree
    int z() const { return m_z; }
    void setZ(int z);
    Node* parent() const { return m_parent; }
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int z);
    void addChild(const NodePtr& child, int z, int tag);
    // A removed child is cleaned up (actions and timers stopped) unless told
    // otherwise, so that it can be kept and added again later.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Children in the order they were added.
    const std::vector<NodePtr>& children() const { return m_children; }
    // Children in drawing order (z, then order of arrival).
    std::vector<Node*> childrenInDrawOrder() const;

    // Direct children by tag or name (first match); null when none.
    Node* childByTag(int tag) const;
    Node* childByName(std::string_view name) const;
    // A path of child names from this node: "bgBottom/txtPrice".
    Node* find(std::string_view path) const;
    // The first node below this one (depth first) with the name.
    Node* findDeep(std::string_view name) const;
    template <typename T>
    T* find(const std::string_view path) const {
        return dynamic_cast<T*>(find(path));
    }
    template <typename T>
    T* findDeep(const std::string_view name) const {
        return dynamic_cast<T*>(findDeep(name));
    }
    NodePtr shared() { return shared_from_this(); }

    // --- space
    Affine localTransform() const;  // own space -> parent space
    Affine worldTransform() const;  // own space -> design space
    Vec2 toNodeSpace(Vec2 world) const;
    Vec2 toWorldSpace(Vec2 local) const;
    // The box around the node in its parent's space.
    Rect boundingBox() const;
    // The box around the node in design space.
    Rect worldBox() const;
    // True when the design-space point lies inside the node's own rectangle.
    bool containsWorldPoint(Vec2 world) const;
    // Offset applied to every child (scrolling containers move their content).
    Vec2 childOffset() const { return m_childOffset; }
    // Children are drawn and touched only inside this node's rectangle.
    bool clipsChildren() const { return m_clip; }
    void setClipsChildren(const bool on) { m_clip = on; }
    // Visible here and in every ancestor.
    bool isVisibleInTree() const;

    // --- life
    bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onExit();
    // The scene's entering transition has ended (at once without one); also
    // for a node added later to a scene that has fully arrived.
    virtual void onEnterTransitionDidFinish();
    bool hasArrived() const { return m_arrived; }
    void setEnterHandler(std::function<void(Node&)> fn) { m_onEnter = std::move(fn); }
    void setArrivedHandler(std::function<void(Node&)> fn) { m_onArrived = std::move(fn); }
    void setExitHandler(std::function<void(Node&)> fn) { m_onExit = std::move(fn); }
    // Stops the actions and timers of this node and every node below it.
    void cleanup();
    // Paused nodes keep their actions and timers but do not advance them.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    // True when the node's actions and timers advance: running and not paused.
    bool isTicking() const { return m_running && !m_paused; }

    // --- actions
    Action* runAction(const ActionPtr& action, int tag = kNoTag);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    size_t runningActionCount() const;

    // --- timers (see Scheduler for the timing rules)
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    void setUpdateHandler(std::function<void(Node&, float)> fn);
    void schedule(const std::string& key, float interval, std::function<void(float)> fn,
                  int count = kForever, float delay = 0);
    void scheduleOnce(const std::string& key, float delay, std::function<void(float)> fn);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // --- input
    void addTouchListener(const TouchListenerPtr& listener);
    void removeTouchListener(const TouchListener* listener);
    const std::vector<TouchListenerPtr>& touchListeners() const { return m_touchListeners; }
    // Key releases go to every listening node, front first, until one returns true.
    void setKeyHandler(std::function<bool(Key)> fn) { m_onKey = std::move(fn); }
    const std::function<bool(Key)>& keyHandler() const { return m_onKey; }

    // --- drawing
    // Emits this node's own draw records (children are walked by the renderer).
    virtual void draw(RenderContext& ctx) const;

    // A copy of this node and everything below it, with the same properties
    // and handlers but no running actions or timers.
    NodePtr clone() const;

protected:
    // Copies the properties, not the parent, children, listeners or timers.
    Node(const Node& other);
    virtual NodePtr cloneSelf() const;
    void setChildOffset(const Vec2 offset) { m_childOffset = offset; }
    virtual void onSizeChanged() {}
    virtual void onChildAdded(Node&) {}

private:
    void detachChild(size_t index, bool cleanup);

    int m_tag = kNoTag;
    std::string m_name;
    Vec2 m_position;
    Vec2 m_anchor;
    Size m_size;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    Color3 m_color;
    uint8_t m_opacity = 255;
    bool m_cascadeColor = false;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_clip = false;
    int m_z = 0;
    uint64_t m_arrival = 0;
    Vec2 m_childOffset;

    Node* m_parent = nullptr;
    std::vector<NodePtr> m_children;
    bool m_running = false;
    bool m_arrived = false;
    bool m_paused = false;
    bool m_updating = false;
    std::function<void(Node&)> m_onEnter;
    std::function<void(Node&)> m_onExit;
    std::function<void(Node&)> m_onArrived;
    std::function<void(Node&, float)> m_onUpdate;
    std::vector<TouchListenerPtr> m_touchListeners;
    std::function<bool(Key)> m_onKey;
};

// Makes a node of any type; same as std::make_shared, kept for readability.
template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace engine

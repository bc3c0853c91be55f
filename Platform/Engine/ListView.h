#pragma once
// A scroll view whose children are items laid out in a column (or a row),
// first item at the top (or left), with a margin between items. A tap on an
// item selects it (ListItemSelected). A model item, when set, is cloned by
// pushBackDefault / insertDefault.

#include <memory>
#include <vector>

#include "Engine/ScrollView.h"

namespace engine {

class ListView : public ScrollView {
public:
    static constexpr size_t kMaxItems = 10000;

    static std::shared_ptr<ListView> create(Size size);
    ListView() = default;
    const char* kind() const override { return "ListView"; }

    float margin() const { return m_margin; }
    void setMargin(float m);
    // Where items sit across the list: 0 left (bottom), 0.5 centre, 1 right (top).
    void setGravity(float g);

    // False when the list is full (kMaxItems).
    bool pushBack(const NodePtr& item);
    bool insert(const NodePtr& item, size_t index);
    void removeItem(size_t index);
    void removeAllItems();
    Node* item(size_t index) const;
    size_t itemCount() const { return children().size(); }
    // -1 when the node is not an item.
    int indexOf(const Node* item) const;

    void setModel(const NodePtr& model) { m_model = model; }
    Node* model() const { return m_model.get(); }
    bool pushBackDefault();
    bool insertDefault(size_t index);

    // -1 before any tap.
    int selectedIndex() const { return m_selected; }
    // Lays the items out again (after an item changed size).
    void refresh();

protected:
    ListView(const ListView& o);
    NodePtr cloneSelf() const override { return NodePtr(new ListView(*this)); }
    void onSizeChanged() override;
    void onDragEnded(const Touch& t, bool dragged, Widget* from) override;

private:
    float m_margin = 0;
    float m_gravity = 0.5f;
    NodePtr m_model;
    int m_selected = -1;
};

}  // namespace engine

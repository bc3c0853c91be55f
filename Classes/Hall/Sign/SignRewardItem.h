#pragma once
// One day of the sign-in series: the day, the amount, the multiple badge
// (2, 5 or 10; other values none) and the reward picture, with the state
// marks: the receive mark and highlight on today's unsigned day, the
// received mark on the days signed, the tomorrow flag on the day after
// today's. A day that reacts calls back when it is tapped.

#include <functional>
#include <memory>

#include "Engine/Node.h"
#include "Global/ConfigRecords.h"

class SignRewardItem : public engine::Node {
public:
    static constexpr const char* kLayout = "layout/SignRewardItem.json";
    static constexpr const char* kBadgePattern = "res/Hall/sign/sprMultiple%d.png";
    static constexpr float kRewardSide = 110;
    enum class Mark { None, Receive, Received, Tomorrow };
    using Callback = std::function<void(SignRewardItem& item)>;

    static std::shared_ptr<SignRewardItem> create(const SignRewardItemData& row);
    const char* kind() const override { return "SignRewardItem"; }

    const SignRewardItemData& row() const { return m_row; }
    int day() const { return m_row.nIndex; }
    // The marks and whether a tap reaches the callback.
    void setState(Mark mark, bool bHighlight, bool bReacts);
    Mark mark() const { return m_mark; }
    bool isHighlighted() const { return m_bHighlight; }
    bool reacts() const { return m_bReacts; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    engine::Node* root() const { return m_root.get(); }

private:
    void tapped();

    SignRewardItemData m_row;
    engine::NodePtr m_root;
    Mark m_mark = Mark::None;
    bool m_bHighlight = false;
    bool m_bReacts = false;
    Callback m_callback;
};

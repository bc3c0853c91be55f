#pragma once
// The notice page over the login screen. In its about mode it shows the
// game's name, version and service phone; otherwise the notices the hall
// store holds ("暂无公告" when there are none). A close button and the
// back key take it away; it swallows touches.

#include <memory>

#include "Engine/Layer.h"

class NoticeLayer : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/NoticeLayer.json";
    static constexpr const char* kNoNotice = "暂无公告";

    static std::shared_ptr<NoticeLayer> create(bool bAbout);
    explicit NoticeLayer(bool bAbout);
    const char* kind() const override { return "NoticeLayer"; }
    bool isAbout() const { return m_bAbout; }
    void close();

private:
    bool m_bAbout;
};

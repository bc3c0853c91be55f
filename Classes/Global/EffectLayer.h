#pragma once
// The base of the hall's sliding modal dialogs: a full-screen layer with a
// dimming colour behind its content (transparent unless setDim is called)
// that swallows every touch, with a content node that slides in from 800
// points above when shown and slides back up when hidden, after which the
// layer removes itself. The back key calls close().

#include <memory>
#include <string>

#include "Engine/ColorLayer.h"
#include "Engine/Layer.h"

class EffectLayer : public engine::Layer {
public:
    static constexpr float kSlideDistance = 800;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kErrorSeconds = 3;
    static constexpr int kSlideActionTag = 7100;

    EffectLayer();
    const char* kind() const override { return "EffectLayer"; }

    // The cover behind the content: black at the given opacity.
    void setDim(uint8_t nOpacity);
    engine::ColorLayer* dim() const { return m_dim.get(); }

    // What slides; the subclass puts its layout in it.
    engine::Node* content() const { return m_content.get(); }

    void doShowCurrentLayerAction();
    void doHideCurrentLayerAction();
    bool isHiding() const { return m_bHiding; }
    // Removes the dimming cover (tag -5000) and shows the text as a short tip
    // at the position for 3 s.
    void showErrorInfo(const std::string& text, engine::Vec2 position);

protected:
    // Runs when the content has arrived.
    virtual void onShowFinished() {}
    // The back key; hides by default.
    virtual void close() { doHideCurrentLayerAction(); }

private:
    std::shared_ptr<engine::ColorLayer> m_dim;
    engine::NodePtr m_content;
    bool m_bHiding = false;
};

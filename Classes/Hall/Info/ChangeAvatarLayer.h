#pragma once
// The avatar choice: the eight built-in faces (1 to 4 female, 5 to 8 male),
// the current one marked. Confirming a new one sends "change_avatar"; the
// face the service answers with becomes the player's everywhere. The
// player's own picture can be uploaded through the host instead.

#include <memory>

#include "Hall/HallWindow/HallWindow.h"

class ChangeAvatarLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/ChangeAvatarLayer.json";
    static constexpr int kFaces = 8;
    static constexpr const char* kChanged = "头像修改成功!";
    static constexpr const char* kUploading = "正在打开相册，请选择头像图片";

    static std::shared_ptr<ChangeAvatarLayer> create();
    ChangeAvatarLayer();
    const char* kind() const override { return "ChangeAvatarLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    void chooseFace(int nFaceID);
    void confirm();
    void upload();
    int chosenFace() const { return m_nChosen; }
    engine::Node* root() const { return m_pRoot; }

private:
    engine::Node* m_pRoot = nullptr;
    int m_nChosen = 0;
};

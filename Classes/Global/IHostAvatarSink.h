#pragma once
// The lobby as the host reports a finished avatar upload.

class IHostAvatarSink {
public:
    virtual ~IHostAvatarSink() = default;
    virtual void OnUploadAvatarSuccess(int nVersion) = 0;
};

#pragma once
// The login screen as the host's platform login reaches it (SDKStartGame).

class IHostLoginSink {
public:
    virtual ~IHostLoginSink() = default;
    // `pszData` null: the host had no login data (the screen signs in with the
    // remembered account); `pszAnswer` is the login answer text, may be null.
    virtual void StartLogin(const char* pszData, const char* pszAnswer) = 0;
};

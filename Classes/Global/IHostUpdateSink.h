#pragma once
// The welcome screen as the host's update dialog answers it.

class IHostUpdateSink {
public:
    virtual ~IHostUpdateSink() = default;
    virtual void doCheckUpdate() = 0;   // check for a newer client again
    virtual void doCancelUpdate() = 0;  // go on to login
};

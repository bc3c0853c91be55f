#pragma once
// What a screen with a keyboard, a socket or a touch cover hears: the enter
// key, the input method opening and closing, the socket's room messages and
// broken connection, and the end of a touch on a cover it owns. Every operation
// does nothing unless the screen overrides it.

#include "Network/ISocketEventSink.h"

namespace engine {
struct Touch;
}

class BaseLayer : public ISocketEventSink {
public:
    virtual void onKeyEnter() {}
    virtual void onOpenIME() {}
    virtual void onCloseIME() {}
    void onSocketBorken() override {}
    bool onSocketEvent(uint16_t /*wMainCmdID*/, uint16_t /*wSubCmdID*/, const void* /*pRawPacket*/,
                       const void* /*pData*/, uint16_t /*wDataSize*/) override {
        return false;
    }
    virtual void doHideNoTouchLayer(const engine::Touch& /*touch*/) {}
};

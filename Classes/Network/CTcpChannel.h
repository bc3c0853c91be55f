#pragma once
// A connected TCP descriptor as a stream channel. The descriptor is closed only when the
// last holder lets go, so a reader still blocked on it never reads a reused descriptor.

#include "Network/IStreamChannel.h"

class CTcpChannel : public IStreamChannel {
public:
    explicit CTcpChannel(int nSocket);
    ~CTcpChannel() override;
    CTcpChannel(const CTcpChannel&) = delete;
    CTcpChannel& operator=(const CTcpChannel&) = delete;

    // Opens an IPv4 connection to a dotted-decimal host. Returns the descriptor, -1 when no
    // socket could be made, -2 when the connection failed (errno tells why).
    static int Connect(const char* pszHost, int nPort);

    bool RecvExact(uint8_t* pcbBuffer, size_t dwSize) override;
    bool SendAll(const uint8_t* pcbBuffer, size_t dwSize) override;
    void Shutdown() override;
    int GetDescriptor() const override { return m_nSocket; }

private:
    const int m_nSocket;
};

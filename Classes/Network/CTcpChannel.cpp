/*
 * Wraps a connected socket in blocking calls that move whole buffers or fail. Connect makes the
 * raw descriptor, and a CTcpChannel built on it then owns it until destruction. Shutdown ends the
 * stream but keeps the descriptor open, which wakes a blocked reader while the number stays
 * reserved.
 */
#include "Network/CTcpChannel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

CTcpChannel::CTcpChannel(const int nSocket) : m_nSocket(nSocket) {}

CTcpChannel::~CTcpChannel() {
    if (m_nSocket >= 0) ::close(m_nSocket);
}

int CTcpChannel::Connect(const char* const pszHost, const int nPort) {
    const int nSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nSocket < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    // The port range is checked here because the cast above cuts to 16 bits: 65537 would turn into
    // port 1.
    const bool bAddressOk = pszHost != nullptr && nPort > 0 && nPort <= 0xFFFF &&
                            ::inet_pton(AF_INET, pszHost, &address.sin_addr) == 1;
    int nResult = -1;
    if (bAddressOk) {
        do {
            nResult =
                ::connect(nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        } while (nResult != 0 && errno == EINTR);
    }
    if (nResult != 0) {
        // The caller may tell why: the connect's errno survives the clean-up.
        const int nError = bAddressOk ? errno : EINVAL;
        ::shutdown(nSocket, SHUT_RDWR);
        ::close(nSocket);
        errno = nError;
        return -2;
    }
    // Small packets go out at once instead of waiting to be merged with later ones.
    const int nNoDelay = 1;
    ::setsockopt(nSocket, IPPROTO_TCP, TCP_NODELAY, &nNoDelay, sizeof(nNoDelay));
    return nSocket;
}

bool CTcpChannel::RecvExact(uint8_t* const pcbBuffer, const size_t dwSize) {
    size_t dwDone = 0;
    while (dwDone < dwSize) {
        // A stream may deliver fewer bytes than asked for, so the loop goes on from dwDone. A
        // result of 0 means the peer has closed, and it fails like an error even when part of the
        // data has arrived.
        const ssize_t n = ::recv(m_nSocket, pcbBuffer + dwDone, dwSize - dwDone, 0);
        if (n > 0) {
            dwDone += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool CTcpChannel::SendAll(const uint8_t* const pcbBuffer, const size_t dwSize) {
    size_t dwDone = 0;
    while (dwDone < dwSize) {
        // No SIGPIPE when the peer is gone: the error is reported instead.
        const ssize_t n = ::send(m_nSocket, pcbBuffer + dwDone, dwSize - dwDone, MSG_NOSIGNAL);
        if (n > 0) {
            dwDone += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

void CTcpChannel::Shutdown() {
    ::shutdown(m_nSocket, SHUT_RDWR);
}

/*
 * Plays the server end of a scrambled TCP connection, so client code can be tested over a real
 * loopback socket. The constructor opens the listening socket; a test gives Port() to its client,
 * then calls Accept, Recv and Send in that order. Recv reads one framed packet, has the scrambler
 * decode it and splits it into commands and body, while Send does the reverse and hands the bytes
 * to SendRaw. Both directions share one scrambler whose keys start with the client's first packet,
 * so Accept resets it for the new connection.
 */
#pragma once
// A small room peer for tests: listens on 127.0.0.1 with a kernel-chosen port, accepts one
// connection at a time and speaks scrambled packets with the server side of the scrambler.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/PacketHead.h"

class ScrambledPeer {
public:
    struct Packet {
        uint16_t wMain = 0;
        uint16_t wSub = 0;
        std::vector<uint8_t> body;
        uint16_t wWireSize = 0;  // as it travelled, key included
    };

    ScrambledPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets bind choose a free port; getsockname below reads the choice back, which is
        // why m_port is set last.
        address.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listen, 8);
        socklen_t len = sizeof(address);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &len);
        m_port = ntohs(address.sin_port);
    }
    ~ScrambledPeer() {
        Drop();
        ::close(m_listen);
    }
    ScrambledPeer(const ScrambledPeer&) = delete;
    ScrambledPeer& operator=(const ScrambledPeer&) = delete;

    int Port() const { return m_port; }
    const CPacketScrambler& Scrambler() const { return m_scrambler; }

    bool Accept() {
        Drop();
        if (!WaitReadable(m_listen)) return false;
        m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        // Keys and rounds belong to one connection. Without the reset, a new client's first
        // packet, which carries the key, would be decoded as a later one.
        m_scrambler.Reset();
        return m_conn >= 0;
    }

    // Closes the connection (the client sees its peer killed).
    void Drop() {
        if (m_conn >= 0) {
            ::shutdown(m_conn, SHUT_RDWR);
            ::close(m_conn);
        }
        // Makes a repeated Drop, from Accept or the destructor, harmless: the old descriptor
        // number may already belong to another socket.
        m_conn = -1;
    }

    bool Recv(Packet& out) {
        uint8_t buffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
        if (!RecvExact(buffer, PACKET_HEAD_SIZE)) return false;
        const uint16_t wSize = static_cast<uint16_t>(buffer[2] | (buffer[3] << 8));
        // Must come before the body is read: a size below the head would become a huge unsigned
        // count, and one above the limit would run past the buffer.
        if (wSize < PACKET_HEAD_SIZE || wSize > SOCKET_PACKET_SIZE) return false;
        if (!RecvExact(buffer + PACKET_HEAD_SIZE, wSize - PACKET_HEAD_SIZE)) return false;
        // Decodes in place and returns the length without the key. A first packet of 12 wire bytes
        // gives wPlain 8 and an empty body.
        const uint16_t wPlain = m_scrambler.CrevasseBuffer(buffer, wSize, sizeof(buffer));
        if (wPlain == 0 || !CPacketScrambler::VerifyCheckCode(buffer, wPlain)) return false;
        out.wWireSize = wSize;
        out.wMain = static_cast<uint16_t>(buffer[4] | (buffer[5] << 8));
        out.wSub = static_cast<uint16_t>(buffer[6] | (buffer[7] << 8));
        out.body.assign(buffer + PACKET_HEAD_SIZE, buffer + wPlain);
        return true;
    }

    bool Send(const uint16_t wMain, const uint16_t wSub, const std::vector<uint8_t>& body = {}) {
        uint8_t buffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
        buffer[4] = static_cast<uint8_t>(wMain);
        buffer[5] = static_cast<uint8_t>(wMain >> 8);
        buffer[6] = static_cast<uint8_t>(wSub);
        buffer[7] = static_cast<uint8_t>(wSub >> 8);
        if (!body.empty()) std::memcpy(buffer + PACKET_HEAD_SIZE, body.data(), body.size());
        // Gives 0 until a client packet has been decoded, since the server side has no key before
        // that; Send then returns false.
        const uint16_t wSize = m_scrambler.EncryptBuffer(
            buffer, static_cast<uint16_t>(PACKET_HEAD_SIZE + body.size()), sizeof(buffer));
        return wSize != 0 && SendRaw(buffer, wSize);
    }

    bool SendRaw(const uint8_t* pData, const size_t dwSize) {
        size_t done = 0;
        while (done < dwSize) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that would end the test process.
            const ssize_t n = ::send(m_conn, pData + done, dwSize - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    static bool WaitReadable(const int fd) {
        pollfd p{fd, POLLIN, 0};
        // A hang-up also counts as ready, so recv reports the close. Timeout and error both come
        // back as false after at most five seconds.
        return ::poll(&p, 1, 5000) == 1;
    }
    bool RecvExact(uint8_t* p, size_t n) {
        while (n > 0) {
            if (!WaitReadable(m_conn)) return false;
            const ssize_t got = ::recv(m_conn, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    int m_listen = -1;
    int m_conn = -1;
    int m_port = 0;
    CPacketScrambler m_scrambler{CPacketScrambler::Side::Server};
};

/*
 * Listens from construction on and serves one connection at a time on its own thread: it accepts,
 * reads the whole request, stores the body, then answers and closes, or holds the socket. Tests
 * use the port and URL straight away and fetch the stored bodies under a mutex. The destructor
 * stops the loop and joins the thread before it closes sockets.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 with a kernel-chosen port, for the client tests.
// Answers every request with a fixed status and body, or stays silent (keeps the
// connection open without answering) to make the client time out.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHttpServer {
public:
    TestHttpServer(int status, std::string body, bool silent = false)
        : m_status(status), m_body(std::move(body)), m_silent(silent) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 8);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, when the socket already listens and the members declared after m_thread
        // exist too, since Serve uses them.
        m_thread = std::thread([this] { Serve(); });
    }

    ~TestHttpServer() {
        // The order matters: the flag ends the loop, join waits for that, and only then may m_held
        // and the listening socket be touched without a lock.
        m_stop = true;
        m_thread.join();
        for (const int fd : m_held) close(fd);
        close(m_listen);
    }

    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/web"; }

    std::vector<std::string> Bodies() {
        // The caller gets a copy made under the lock, because Serve may be appending at the same
        // time.
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies;
    }

    // A port on which nothing listens (bound, then closed).
    static int ClosedPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_listen, POLLIN, 0};
            // Waits at most 50 ms at a time, so m_stop is noticed even if no client connects.
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0) continue;
            const std::string body = ReadRequest(client);
            {
                // Stored before the answer is sent, so a client that has its answer can count on
                // finding its body in Bodies().
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_bodies.push_back(body);
            }
            if (m_silent) {
                // Closing the socket here would end the client's wait at once instead of letting
                // it time out.
                m_held.push_back(client);
                continue;
            }
            const std::string answer = "HTTP/1.1 " + std::to_string(m_status) +
                                       " X\r\nContent-Length: " + std::to_string(m_body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + m_body;
            (void)!write(client, answer.data(), answer.size());
            close(client);
        }
    }

    // Reads the head and the Content-Length body; returns the body.
    static std::string ReadRequest(const int fd) {
        std::string data;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        std::size_t wanted = 0;
        while (true) {
            // The end of the head may arrive split over several reads, so the search is repeated
            // on all data so far until it succeeds.
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    const std::size_t at = data.find("Content-Length: ");
                    if (at != std::string::npos && at < headEnd) {
                        // 16 is the length of "Content-Length: ". Without that header, spelled
                        // exactly so, wanted stays 0 and the body counts as empty.
                        wanted = std::strtoul(data.c_str() + at + 16, nullptr, 10);
                    }
                }
            }
            // The 4 is the blank-line separator: a head ending at 100 with a body of 15 needs 119
            // bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted) break;
            pollfd waiting{fd, POLLIN, 0};
            // Five seconds without data, an error or a closed connection ends the reading with
            // what has arrived.
            if (poll(&waiting, 1, 5000) <= 0) break;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            data.append(buffer, static_cast<std::size_t>(got));
        }
        if (headEnd == std::string::npos) return {};
        // If reading broke off early, this is shorter than wanted.
        return data.substr(headEnd + 4, wanted);
    }

    int m_status;
    std::string m_body;
    bool m_silent;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_bodies;
    std::vector<int> m_held;
};

/*
 * One background thread accepts a connection, answers a single request from memory and closes it
 * before taking the next, so answers do not overlap. Tests change files and cuts from their own
 * thread meanwhile; m_mutex guards these and the request log, and the atomic m_stop ends the loop.
 * A test calls put() and perhaps cut(), hands url() to the client, and afterwards reads from
 * requests() or count() what was fetched, how often and from which offset.
 */
#pragma once
// A small HTTP file server on 127.0.0.1 with a kernel-chosen port for the
// updater tests: GET of in-memory files, "Range: bytes=N-" answered with 206,
// and a file that can be cut after some bytes (the connection closes
// mid-body) a given number of times.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileServer {
public:
    FileServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 16);
        // sin_port is 0 from the empty initialiser, so bind() takes a free port; getsockname()
        // reads back which one, in network byte order.
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FileServer() {
        // The thread uses m_listen until it ends, so the socket is closed only after the join.
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }

    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }
    void put(const std::string& path, std::string data) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = std::move(data);
    }
    // The next `times` answers for the path stop after `bytes` body bytes.
    void cut(const std::string& path, const size_t bytes, const int times = 1) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cuts[path] = {bytes, times};
    }
    // Every request line seen, with its range ("GET /a bytes=10-").
    std::vector<std::string> requests() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Matches by prefix: count("a") includes "GET /a bytes=10-", so resumed downloads count, but
    // also "GET /ab".
    int count(const std::string& path) {
        int n = 0;
        for (const auto& r : requests()) n += r.rfind("GET /" + path, 0) == 0;
        return n;
    }

private:
    struct Cut {
        size_t bytes = 0;
        int times = 0;
    };

    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 20 ms time-out brings the loop back to m_stop; a blocking accept() would hold up
            // the destructor's join.
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            answer(fd);
            close(fd);
        }
    }

    void answer(const int fd) {
        std::string head;
        char c;
        // Reads up to the blank line that ends the header. A client that stays silent for 2
        // seconds or hangs up gets no answer, and 8192 bytes is the most that is read.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0 || read(fd, &c, 1) != 1) return;
            head.push_back(c);
        }
        const size_t sp = head.find(' ');
        const size_t sp2 = head.find(' ', sp + 1);
        if (sp == std::string::npos || sp2 == std::string::npos) return;
        // In "GET /a HTTP/1.1" sp is 3 and sp2 is 6: the path starts at 5, past the space and the
        // slash, and is 6 - 3 - 2 = 1 long, which gives "a".
        const std::string path = head.substr(sp + 2, sp2 - sp - 2);
        size_t from = 0;
        std::string range;
        const size_t r = head.find("Range: bytes=");
        if (r != std::string::npos) {
            // 13 is the length of "Range: bytes=". From "Range: bytes=10-" the range is "10-", and
            // stoul() stops at the dash, so from is 10.
            range = head.substr(r + 13, head.find("\r\n", r) - r - 13);
            from = std::stoul(range);
        }
        std::string body;
        bool found = false;
        size_t limit = std::string::npos;
        {
            // Whatever is shared gets copied out under this one lock; the sending below runs
            // without it and does not hold up the test thread.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back("GET /" + path + (range.empty() ? "" : " bytes=" + range));
            const auto file = m_files.find(path);
            if (file != m_files.end()) {
                found = true;
                body = file->second;
            }
            auto cut = m_cuts.find(path);
            if (cut != m_cuts.end() && cut->second.times > 0) {
                // An answer uses up one cut, so with times at 1 the next request gets the whole
                // body.
                --cut->second.times;
                limit = cut->second.bytes;
            }
        }
        std::string reply;
        if (!found) {
            reply =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
            // Without MSG_NOSIGNAL a client that has already hung up would raise SIGPIPE and end
            // the test process.
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            return;
        }
        // An offset at or past the end is answered with 200 and the whole body. Offset 4 of a
        // 10-byte file gives 206, "bytes 4-9/10" and a length of 6.
        const bool partial = !range.empty() && from < body.size();
        const std::string part = partial ? body.substr(from) : body;
        reply = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        // The full length is announced even when a cut follows, which is how the client can tell
        // that the body ended too early.
        reply += "Content-Length: " + std::to_string(part.size()) + "\r\n";
        if (partial)
            reply += "Content-Range: bytes " + std::to_string(from) + "-" +
                     std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n";
        reply += limit == std::string::npos ? part : part.substr(0, std::min(limit, part.size()));
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, Cut> m_cuts;
    std::vector<std::string> m_requests;
};

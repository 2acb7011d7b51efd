// A small HTTP/1.0 server on 127.0.0.1 for tests: it serves the files of one
// folder by GET (404 for anything else), one connection at a time, on a port
// the system picks. A path under "/stall/" sends headers and then nothing, to
// exercise timeouts. Stopped when destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace zk::test {

// The constructor binds and listens before it starts the thread, so base() names a reachable port
// as soon as the object exists. One thread both accepts and answers, so a stalled request holds up
// those behind it. Only stop_ and requests_ change while the thread runs, hence their atomics.
class LoopbackHttp {
  public:
    explicit LoopbackHttp(std::string folder) : folder_(std::move(folder)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname() then reads back the one it chose.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttp() {
        // The flag must be set before the join, or serve() would never end; the listener is closed
        // last because the thread polls it until then.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    // "http://127.0.0.1:port" without a trailing slash.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms limit lets an idle loop look at stop_ again.
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            answer(client);
            ::close(client);
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[2048];
        // A request may arrive in pieces, so the blank line is sought in all the text so far, even
        // when split between two reads.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // Counts each complete request header, stalled and 404 ones included, before the answer
        // goes out.
        ++requests_;
        // Offset 4 skips "GET ": in "GET /a.txt HTTP/1.0" the next space is at 10, so 6 characters
        // give "/a.txt".
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        if (path.starts_with("/stall/")) {
            // Promises 100 bytes but sends 2, which leaves the client waiting for the rest.
            send_all(client, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nab");
            // Holds the connection for about 5 s (100 times 50 ms), less when the destructor sets
            // stop_.
            for (int i = 0; i < 100 && !stop_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        // The leading slash is dropped because joining an absolute path would replace folder_.
        std::filesystem::path file = std::filesystem::path(folder_) / path.substr(1);
        std::ifstream in(file, std::ios::binary);
        if (path.find("..") != std::string::npos || !in || std::filesystem::is_directory(file)) {
            send_all(client, "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
            return;
        }
        std::string body(std::istreambuf_iterator<char>(in), {});
        send_all(client, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
    }
    static void send_all(int client, const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            // send() may take only part of the text, hence the loop; MSG_NOSIGNAL makes a client
            // that hung up an error here instead of a SIGPIPE that ends the test program.
            ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    std::string folder_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace zk::test

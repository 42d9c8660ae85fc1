/*
 * Runs a small HTTP server on its own thread and keeps posted bodies by label. The constructor
 * binds the socket, learns the port and then starts the thread, which finishes one connection
 * before it takes the next. Reports reach a waiting test through reports_, guarded by mutex_ and
 * announced through arrived_. The destructor raises stopping_ and joins the thread before it
 * closes the socket.
 */
#include "report_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace folvane::browser_link::testing {

ReportListener::ReportListener() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("listener on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

ReportListener::~ReportListener() {
  stopping_ = true;
  thread_.join();
  ::close(socket_);
}

std::optional<std::string> ReportListener::waitFor(const std::string& label, std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a report that came earlier is returned at once.
  if (!arrived_.wait_for(lock, limit, [&] { return reports_.count(label) > 0; })) return std::nullopt;
  return reports_[label];
}

void ReportListener::serve() {
  while (!stopping_) {
    pollfd waiting{socket_, POLLIN, 0};
    // The 100 ms limit makes the loop look at stopping_ regularly, as the destructor does not wake
    // poll.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    const int connection = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

void ReportListener::answer(int connection) {
  std::string request;
  std::size_t headEnd = std::string::npos;
  std::size_t length = 0;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (headEnd != std::string::npos && request.size() >= headEnd + 4 + length) break;
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t got = ::read(connection, buffer, sizeof buffer);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
    if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
      std::string head = request.substr(0, headEnd);
      for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto field = head.find("\r\ncontent-length:");
      // 17 is the length of "\r\ncontent-length:"; stoul skips the space after it and stops at the
      // line end.
      if (field != std::string::npos) length = std::stoul(head.substr(field + 17));
    }
  }
  if (headEnd == std::string::npos) return;
  const std::string reply =
      "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  (void)!::write(connection, reply.data(), reply.size());
  // "POST /label HTTP/1.1"
  const auto firstSpace = request.find(' ');
  const auto secondSpace = request.find(' ', firstSpace + 1);
  if (request.compare(0, firstSpace, "POST") != 0 || secondSpace == std::string::npos) return;
  // In "POST /ping HTTP/1.1" the spaces are at 4 and 10, so 10 - 4 - 2 = 4 characters from
  // position 6 give "ping".
  const std::string label = request.substr(firstSpace + 2, secondSpace - firstSpace - 2);
  {
    std::lock_guard lock(mutex_);
    reports_[label] = request.substr(headEnd + 4, length);
  }
  arrived_.notify_all();
}

}  // namespace folvane::browser_link::testing

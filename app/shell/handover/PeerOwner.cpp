/*
 * Finds the uid of a loopback TCP peer. It formats both endpoints the way /proc/net/tcp prints
 * them, then scans the table text for the row whose local column is the peer and whose remote
 * column is this socket. FindSocketOwner works on supplied text, and PeerSocketOwner gathers the
 * addresses and the table.
 */
#include "app/shell/handover/PeerOwner.h"

#include <sys/socket.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace tw::shell {

namespace {

// The table writes an address as the raw 32-bit value in hex and the port
// in host order: "0100007F:1F90" for 127.0.0.1:8080 on x86.
std::string FormatAddress(const sockaddr_in& addr) {
  char text[32];
  // The address is printed as stored, which is network order; only the port is converted to host
  // order.
  std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(addr.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(addr.sin_port)));
  return text;
}

}  // namespace

std::optional<uid_t> FindSocketOwner(std::string_view table, const sockaddr_in& peer, const sockaddr_in& local) {
  const std::string want1 = FormatAddress(peer);
  const std::string want2 = FormatAddress(local);
  std::size_t lineStart = 0;
  while (lineStart < table.size()) {
    std::size_t lineEnd = table.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = table.size();
    std::istringstream fields{std::string(table.substr(lineStart, lineEnd - lineStart))};
    lineStart = lineEnd + 1;
    // sl local rem st tx:rx tr:when retrnsmt uid ...
    std::string sl, localAddr, remoteAddr, state, queues, timer, retransmits, uidText;
    // Lines with fewer than eight fields, such as a trailing empty line, are skipped; the header
    // line parses but matches no address.
    if (!(fields >> sl >> localAddr >> remoteAddr >> state >> queues >> timer >> retransmits >> uidText)) continue;
    if (localAddr != want1 || remoteAddr != want2) continue;
    unsigned long uid = 0;
    auto [end, ec] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
    // A matching row with a malformed uid ends the search with nullopt instead of trying later
    // rows.
    if (ec != std::errc() || end != uidText.data() + uidText.size()) return std::nullopt;
    return static_cast<uid_t>(uid);
  }
  return std::nullopt;
}

std::optional<uid_t> PeerSocketOwner(int fd) {
  sockaddr_in peer{}, local{};
  socklen_t peerLen = sizeof peer, localLen = sizeof local;
  // Only IPv4 peers are looked up, because only the IPv4 table is read.
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 || peer.sin_family != AF_INET) {
    return std::nullopt;
  }
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0) return std::nullopt;
  std::ifstream in("/proc/net/tcp");
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return FindSocketOwner(text.str(), peer, local);
}

}  // namespace tw::shell

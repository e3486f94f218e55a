#pragma once
// Who owns the other end of a loopback TCP connection: the kernel's socket
// table (/proc/net/tcp) lists each socket with its local and remote address
// and its owner's uid. The client's socket is the row whose local address is
// the peer's and whose remote address is ours.
#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string_view>

namespace tw::shell {

// The uid of the socket at `peer` connected to `local`, from the table's text;
// nullopt when no such row (a socket already closed shows no owner).
std::optional<uid_t> FindSocketOwner(std::string_view procNetTcp, const sockaddr_in& peer, const sockaddr_in& local);

// The same for a connected socket, reading /proc/net/tcp.
std::optional<uid_t> PeerSocketOwner(int connectedFd);

}  // namespace tw::shell

#pragma once
// Both ends' helpers around the listener: the running instance publishes its
// port and token in the named shared memory (a 0600 file in a private
// folder), and a later instance reads them and sends its command line as
// one frame behind the token.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/handover/CommandLineFrame.h"

namespace tw::core {
class CSharedMemory;
}  // namespace tw::core

namespace tw::shell {

inline constexpr wchar_t kHandOverSharedMemoryName[] = L"TWZipSocketSharedMemory";

struct HandOverChannel {
  std::uint16_t port = 0;
  std::string token;  // kHandOverTokenBytes
};

// Creates the shared memory and writes the port and token into it; null when
// the memory cannot be created or written. Dropping it withdraws the channel.
std::unique_ptr<core::CSharedMemory> PublishHandOverChannel(const HandOverChannel& channel);

// The channel a running instance published; nullopt when there is none.
std::optional<HandOverChannel> ReadHandOverChannel();

// Sends the token and the elements as one frame to 127.0.0.1:port and waits
// until the receiver has closed the connection, so that it has read the
// whole frame (and could see this socket's owner). True when the frame was
// taken; a reset means it was refused.
bool SendCommandLineFrame(const HandOverChannel& channel, const CommandLineElements& elements, int timeoutMs = 5000);

enum class HandOverResult {
  kDelivered,
  kHolderGone,  // the instance that held the lock ended without taking it
  kFailed,      // it lives but did not take the command line in time
};

// The later instance's call. The running instance publishes its channel
// only once its window is up, so a start right after it waits: until the
// channel takes the frame, `holderLives` says no, or `waitMs` have passed.
HandOverResult HandOverToRunningInstance(const CommandLineElements& elements, int waitMs,
                                         const std::function<bool()>& holderLives);

}  // namespace tw::shell

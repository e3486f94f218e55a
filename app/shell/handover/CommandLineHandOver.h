#pragma once
// Both ends' helpers around the listener: the running instance publishes its
// port in the named shared memory, and a later instance reads it and sends
// its command line as one frame.
#include <cstdint>
#include <memory>

#include "app/shell/handover/CommandLineFrame.h"

class CSharedMemory;

inline constexpr wchar_t kHandOverSharedMemoryName[] = L"TWZipSocketSharedMemory";

// Creates the shared memory (4 bytes) and writes the port into it; null when
// the memory cannot be created or written. Dropping it withdraws the port.
std::unique_ptr<CSharedMemory> PublishHandOverPort(std::uint16_t port);

// The port a running instance published; 0 when there is none.
std::uint16_t ReadHandOverPort();

// Sends the elements as one frame to 127.0.0.1:port and waits until the
// receiver has closed the connection, so that it has read the whole frame
// (and could see this socket's owner). True when the frame was delivered.
bool SendCommandLineFrame(std::uint16_t port, const CommandLineElements& elements, int timeoutMs = 5000);

// The later instance's call: false when no instance publishes a port or the
// frame could not be delivered.
bool SendCommandLineToRunningInstance(const CommandLineElements& elements);

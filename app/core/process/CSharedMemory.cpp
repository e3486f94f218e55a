/*
 * Wraps a platform shared-memory file. Create and Open both go through Attach, which converts the
 * name to an OS path and keeps the mapping only when creating or opening succeeds. Read and Write
 * always work at offset 0 of that mapping and fail while nothing is attached.
 */
#include "app/core/process/CSharedMemory.h"

#include "app/core/files/OsPath.h"
#include "platform/system/CSharedMemoryFile.h"

namespace tw::core {

CSharedMemory::CSharedMemory(std::wstring memoryName, int memorySize)
    : size(memorySize), name(std::move(memoryName)) {}

CSharedMemory::~CSharedMemory() = default;

bool CSharedMemory::Create() { return Attach(true); }

bool CSharedMemory::Open() { return Attach(false); }

bool CSharedMemory::Attach(bool create) {
  if (size < 1 || name.empty()) return false;
  // A mapping already held is kept as it is, even when Open follows Create.
  if (IsOpen()) return true;
  const auto os = ToOsPath(name);
  if (!os) return false;
  auto file = std::make_unique<tw::CSharedMemoryFile>();
  if (create ? !file->Create(*os, static_cast<std::size_t>(size)) : !file->Open(*os)) return false;
  mapping = std::move(file);
  return true;
}

bool CSharedMemory::Read(void* data, std::size_t bytes) const { return mapping && mapping->Read(0, data, bytes); }

bool CSharedMemory::Write(const void* data, std::size_t bytes) { return mapping && mapping->Write(0, data, bytes); }

void CSharedMemory::Close() { mapping.reset(); }

bool CSharedMemory::IsOpen() const { return mapping && mapping->IsOpen(); }

}  // namespace tw::core

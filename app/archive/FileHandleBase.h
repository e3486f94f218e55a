#pragma once
// The archive engine as the jobs see it: one operation at a time, with
// callbacks for progress, items, errors and passwords.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/archive/ExtractItemData.h"

namespace tw::archive {

class FileHandleBase {
 public:
  virtual void Compress(const std::vector<std::wstring>& sources, const std::wstring& archive, int format) = 0;
  virtual void Extract(const std::wstring& archive, const std::wstring& outputFolder) = 0;
  virtual void SetTotalCallback(std::function<void(std::uint64_t)> callback) = 0;
  virtual void SetProgressCallback(std::function<bool(double)> callback) = 0;
  virtual void SetErrorCallback(std::function<void(int, const std::wstring&, std::wstring)> callback) = 0;
  virtual void SetFileCallback(std::function<void(std::wstring)> callback) = 0;
  virtual void SetItemCallback(std::function<int(ExtractItemData)> callback) = 0;
  virtual void SetItemsDoneCallback(std::function<void(bool)> callback) = 0;
  virtual void SetPasswordCallback(std::function<std::wstring()> callback) = 0;
  virtual ~FileHandleBase() = default;
};

}  // namespace tw::archive

/*
 * Declares the open callback, which exposes three library interfaces on one reference count and
 * records whether the library asked for a password and whether it was refused, for the caller to
 * read once opening ends.
 */
#pragma once
// The callback of opening an archive: supplies the password of an archive
// with encrypted names, and the next volumes of a split set by name from
// the first volume's folder.
#include <atomic>
#include <functional>
#include <string>

#include "platform/sevenzip/library/ComPtr.h"

namespace tw::sevenzip {

class OpenCallback final : public abi::IArchiveOpenCallback,
                           public abi::ICryptoGetTextPassword,
                           public abi::IArchiveOpenVolumeCallback,
                           public RefCounted<OpenCallback> {
 public:
  OpenCallback(std::string folderUtf8, std::wstring fileName, std::wstring password,
               std::function<std::wstring()> askPassword, const std::atomic<bool>* keepGoing = nullptr);

  bool PasswordAsked() const { return passwordAsked_; }
  bool PasswordRefused() const { return passwordRefused_; }
  const std::wstring& Password() const { return password_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override;
  abi::HRESULT SetTotal(const std::uint64_t* files, const std::uint64_t* bytes) noexcept override;
  abi::HRESULT SetCompleted(const std::uint64_t* files, const std::uint64_t* bytes) noexcept override;
  abi::HRESULT CryptoGetTextPassword(abi::BSTR* password) noexcept override;
  abi::HRESULT GetProperty(abi::PROPID propId, abi::PROPVARIANT* value) noexcept override;
  abi::HRESULT GetStream(const wchar_t* name, abi::IInStream** stream) noexcept override;

 private:
  friend class RefCounted<OpenCallback>;
  ~OpenCallback() = default;

  std::string folder_;
  std::wstring fileName_;
  std::wstring password_;
  std::function<std::wstring()> askPassword_;
  // Set true by CryptoGetTextPassword and never reset within this object.
  bool passwordAsked_ = false;
  bool passwordRefused_ = false;
  // Not owned; null disables cancellation, otherwise it must stay valid while the library opens,
  // since SetCompleted dereferences it.
  const std::atomic<bool>* keepGoing_;
};

}  // namespace tw::sevenzip

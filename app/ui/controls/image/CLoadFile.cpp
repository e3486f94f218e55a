#include "app/ui/controls/image/CLoadFile.h"

#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/image/RemoteImageRequest.h"
#include "platform/ui/text/UiText.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {

namespace {
constexpr std::wstring_view kFileScheme = L"file:///";

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && ui::IEquals(text.substr(0, prefix.size()), prefix);
}

// Every "file:///" (in any case) taken out, as the address was always read.
std::wstring StripFileScheme(std::wstring_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    if (StartsWithNoCase(text.substr(i), kFileScheme)) {
      i += kFileScheme.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}
}  // namespace

CLoadFile::CLoadFile(HWND notify, std::wstring source, std::shared_ptr<CASyncBitmap> holder, int controlHandle,
                     LoadFileSettings settings)
    : notify_(notify), source_(std::move(source)), holder_(std::move(holder)), control_(controlHandle),
      settings_(settings) {}

bool CLoadFile::Run() {
  // A retries value of 0 or less makes no attempt and returns false.
  for (int i = 0; i < settings_.retries && !cancel_.load(); ++i) {
    if (Attempt()) return true;
  }
  return false;
}

bool CLoadFile::Cancel() {
  cancel_ = 1;
  return true;
}

bool CLoadFile::Attempt() {
  bool loaded = false;
  // StripFileScheme removes every scheme marker, and the added leading slash restores the root of
  // the path.
  if (StartsWithNoCase(source_, kFileScheme)) {
    // A local path: "file:///home/x.png" is "/home/x.png".
    loaded = holder_->LoadFromFile(ui::Narrow(L"/" + StripFileScheme(source_)));
  } else {
    std::string url = ui::Narrow(source_);
    if (!RemoteImageRequest::IsWebAddress(url)) return false;
    // Negative timeouts are clamped to 0 before the unsigned cast.
    RemoteImageRequest request(url, static_cast<std::uint32_t>(std::max(0, settings_.connectMs)),
                               static_cast<std::uint32_t>(std::max(0, settings_.receiveMs)), cancel_);
    if (request.Run() && !cancel_.load()) loaded = holder_->LoadFromMemory(request.GetResponse());
  }
  // The message is posted only when a picture is held, the task was not cancelled, and the window
  // still exists.
  if (loaded && !cancel_.load() && notify_ && tw::IsWindow(notify_)) {
    tw::PostMessage(notify_, UM_REMOTE_IMAGE_LOADED, 0, static_cast<LPARAM>(control_));
  }
  return loaded;
}

}  // namespace tw::ui

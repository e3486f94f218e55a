/*
 * Starts ImageMagick once per process under a restricted configuration. SearchOwnPolicyFirst puts
 * a policy folder below the cache folder first on the library's configuration search. Init then
 * runs DoInit through call_once: it writes the resource policy into that folder, starts the
 * library, and installs a security policy that refuses every delegate, the listed coders, and
 * every path outside the cache folder's magick- files. It also lowers resource limits to the
 * program's ceilings. The first call's result is kept for every later call and read by IsReady.
 */
#include "platform/image/CMagickRuntime.h"

#include <Magick++.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/base/DebugOutput.h"

namespace tw::image {
namespace {

// Coders that execute text, read further files or reach the network, and the
// page-description formats handled by an outside interpreter.
constexpr std::string_view kBlockedCoders =
    "{MVG,MSL,TEXT,TXT,LABEL,CAPTION,PANGO,EPHEMERAL,URL,HTTP,HTTPS,FTP,FILE,FD,VID,INLINE,MPR,MPRI,"
    "SHOW,WIN,X,SCREENSHOT,CLIPBOARD,PS,PS2,PS3,EPS,EPI,EPSF,EPSI,EPT,PDF,PDFA,AI,XPS,PCL,SVG,SVGZ,MSVG,RSVG}";

// g_result stays -1 until the first Init finishes; a later Init with other arguments still gets
// that first result.
std::once_flag g_once;
std::atomic<int> g_result{-1};

// Escapes the five XML special characters, so the text can sit inside a quoted attribute.
std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// Glob characters in the folder must match themselves only.
std::string GlobEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each glob special and the backslash get a backslash before them: "/c/a[1]" becomes
    // "/c/a\[1\]".
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The library reads the configuration folders named by this variable before
// the system's, and the first policy to name a resource sets its ceiling.
constexpr char kConfigureVariable[] = "MAGICK_CONFIGURE_PATH";

std::string PolicyFolder(const std::string& cacheDir) { return (std::filesystem::path(cacheDir) / "policy").string(); }

// The search with the folder first, or nothing when it is first already.
std::optional<std::string> SearchWithFirst(const std::string& folder) {
  const char* old = std::getenv(kConfigureVariable);
  if (!old) return folder;
  const std::string_view current(old);
  // The folder is already first only when the variable starts with it, followed by the end or ':';
  // a longer name with the same beginning, such as ".../policy2", does not count.
  if (current.starts_with(folder) && (current.size() == folder.size() || current[folder.size()] == ':')) return {};
  return folder + ":" + old;
}

// Writes the resource policy into its own folder below cacheDir, which the
// program put first on the library's configuration search at start.
void WriteResourcePolicy(const std::string& cacheDir) {
  const std::filesystem::path folder = PolicyFolder(cacheDir);
  std::error_code ec;
  // A folder error is kept in ec while the write is still tried, and both are reported together
  // below.
  std::filesystem::create_directories(folder, ec);
  std::ofstream file(folder / "policy.xml", std::ios::binary | std::ios::trunc);
  file << CMagickRuntime::BuildResourcePolicy(cacheDir);
  file.close();
  if (ec || !file) OutputDebugText("image library: the resource policy cannot be written; the system's ceilings hold");
  // Only logs: when the folder is not first, the written ceilings are not read, but Init goes on.
  if (SearchWithFirst(folder.string()))
    OutputDebugText("image library: the resource policy is not first on the search; the system's ceilings hold");
}

int DoInit(const std::string& programPath, const std::string& cacheDir) {
  // Only an absolute path without a double quote is accepted. An empty or relative folder such as
  // "cache" returns -1 before anything is created.
  if (cacheDir.empty() || cacheDir.front() != '/' || cacheDir.find('"') != std::string::npos) {
    OutputDebugText("image library: the cache folder must be an absolute path");
    return -1;
  }
  // ImageMagick's temporary files need the folder to exist.
  std::error_code ec;
  std::filesystem::create_directories(cacheDir, ec);
  if (ec) {
    OutputDebugText("image library: cannot create the cache folder: " + ec.message());
    return -1;
  }
  // The policies are read while the library starts.
  WriteResourcePolicy(cacheDir);
  Magick::InitializeMagick(programPath.empty() ? nullptr : programPath.c_str());
  MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
  const std::string policy = CMagickRuntime::BuildPolicy(cacheDir);
  // The security policy is built from the same trimmed folder as the resource policy.
  const bool ok = MagickCore::SetMagickSecurityPolicy(policy.c_str(), exception) != MagickCore::MagickFalse;
  if (!ok) {
    OutputDebugText(std::string("image library: the security policy was refused: ") +
                    (exception->reason ? exception->reason : ""));
  }
  // The exception block is freed before the failure return, so neither path leaks it.
  MagickCore::DestroyExceptionInfo(exception);
  if (!ok) return -1;
  // Hard ceilings in case the system policy allows more (a limit can only
  // be lowered below the policy's, never raised above it).
  const struct {
    MagickCore::ResourceType type;
    std::uint64_t limit;
  } limits[] = {
      {MagickCore::WidthResource, CMagickRuntime::kMaxSide},   {MagickCore::HeightResource, CMagickRuntime::kMaxSide},
      {MagickCore::AreaResource, CMagickRuntime::kMaxArea},    {MagickCore::MemoryResource, CMagickRuntime::kMaxMemory},
      {MagickCore::MapResource, CMagickRuntime::kMaxMap},      {MagickCore::DiskResource, CMagickRuntime::kMaxDisk},
      {MagickCore::ListLengthResource, CMagickRuntime::kMaxFrames},
  };
  for (const auto& [type, limit] : limits) {
    // A limit already at or below the ceiling is left alone. For example, a lower system memory
    // limit stays and is reported below.
    if (MagickCore::GetMagickResourceLimit(type) <= limit) continue;
    if (MagickCore::SetMagickResourceLimit(type, limit) == MagickCore::MagickFalse) {
      OutputDebugText("image library: a resource limit was refused");
      return -1;
    }
  }
  // Only warns; a lower memory or disk limit still lets Init succeed.
  if (MagickCore::GetMagickResourceLimit(MagickCore::MemoryResource) < CMagickRuntime::kMaxMemory ||
      MagickCore::GetMagickResourceLimit(MagickCore::DiskResource) < CMagickRuntime::kMaxDisk) {
    OutputDebugText("image library: the system's policy keeps the pixel cache below the program's budget");
  }
  return 0;
}

// Builds one resource line of the policy map.
std::string Limit(const char* name, std::uint64_t value) {
  return std::string("  <policy domain=\"resource\" name=\"") + name + "\" value=\"" + std::to_string(value) +
         "\"/>\n";
}

std::string TrimmedFolder(const std::string& cacheDir) {
  std::string folder = cacheDir;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

// Holds the temporary folder and the resource ceilings only; BuildPolicy adds the delegate, coder
// and path rules.
std::string CMagickRuntime::BuildResourcePolicy(const std::string& cacheDir) {
  std::string out = "<policymap>\n";
  out += "  <policy domain=\"resource\" name=\"temporary-path\" value=\"" + XmlEscape(TrimmedFolder(cacheDir)) +
         "\"/>\n";
  out += Limit("memory", kMaxMemory) + Limit("map", kMaxMap) + Limit("disk", kMaxDisk) + Limit("area", kMaxArea) +
         Limit("width", kMaxSide) + Limit("height", kMaxSide) + Limit("list-length", kMaxFrames);
  out += "</policymap>\n";
  return out;
}

std::string CMagickRuntime::BuildPolicy(const std::string& cacheDir) {
  const std::string folder = TrimmedFolder(cacheDir);
  std::string out = "<policymap>\n";
  out += "  <policy domain=\"resource\" name=\"temporary-path\" value=\"" + XmlEscape(folder) + "\"/>\n";
  out += "  <policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>\n";
  out += "  <policy domain=\"coder\" rights=\"none\" pattern=\"" + std::string(kBlockedCoders) + "\"/>\n";
  out += "  <policy domain=\"path\" rights=\"none\" pattern=\"*\"/>\n";
  // The folder is glob-escaped first and XML-escaped second, so after XML parsing the library sees
  // the glob-escaped folder followed by "/magick-*".
  out += "  <policy domain=\"path\" rights=\"read|write\" pattern=\"" + XmlEscape(GlobEscape(folder)) + "/magick-*\"/>\n";
  out += "</policymap>\n";
  return out;
}

void CMagickRuntime::SearchOwnPolicyFirst(const std::string& cacheDir) {
  // An empty cache folder leaves the search unchanged.
  if (cacheDir.empty()) return;
  if (const auto search = SearchWithFirst(PolicyFolder(cacheDir))) {
    // Overwrites the variable; when the folder is already first, nothing is set.
    if (::setenv(kConfigureVariable, search->c_str(), 1) != 0)
      OutputDebugText("image library: the configuration search cannot be set; the system's ceilings hold");
  }
}

int CMagickRuntime::Init(const std::string& programPath, const std::string& cacheDir) {
  // The lambda uses the arguments of the first call only; later calls return the stored result
  // without running it.
  std::call_once(g_once, [&] { g_result = DoInit(programPath, cacheDir); });
  return g_result;
}

// False before Init and after a failed Init, both of which leave g_result at -1.
bool CMagickRuntime::IsReady() { return g_result == 0; }

}  // namespace tw::image

#include "PdfGroupSpaces.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>

namespace tw::modules::documents {

namespace {

constexpr std::string_view kTransparency = "/S/Transparency";
constexpr std::string_view kGroup = "/Type/Group";
constexpr std::string_view kRgbSpace = "/CS/DeviceRGB";
constexpr std::string_view kGroupKey = "/Group";
// A group dictionary is a few dozen bytes; a match spread wider is no group.
constexpr std::size_t kMaxReach = 256;
// How far back from a dictionary its object's header may lie (a form's
// resources come before its group).
constexpr std::size_t kMaxHeaderReach = 65536;

struct Dict {
  std::size_t open = 0, close = 0;
};

// The "<< ... >>" around `at`, when it is near enough to be one small dictionary.
std::optional<Dict> SmallDictAround(std::string_view text, std::size_t at) {
  const std::size_t open = text.rfind("<<", at);
  const std::size_t close = text.find(">>", at);
  if (open == std::string_view::npos || close == std::string_view::npos || at - open > kMaxReach ||
      close - at > kMaxReach)
    return std::nullopt;
  return Dict{open, close};
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The object number of a reference "N G R" starting at `at` (spaces first allowed).
std::optional<long> ReferenceAt(std::string_view text, std::size_t at) {
  auto skipSpaces = [&] { while (at < text.size() && IsSpace(text[at])) ++at; };
  auto number = [&]() -> std::optional<long> {
    skipSpaces();
    if (at >= text.size() || !IsDigit(text[at])) return std::nullopt;
    long value = 0;
    for (; at < text.size() && IsDigit(text[at]) && value < 100000000; ++at) value = value * 10 + (text[at] - '0');
    return value;
  };
  const auto object = number();
  if (!object || !number()) return std::nullopt;
  skipSpaces();
  if (at >= text.size() || text[at] != 'R') return std::nullopt;
  return object;
}

// The number of the object whose "N G obj" header opens the body `at` lies in.
std::optional<long> EnclosingObject(std::string_view text, std::size_t at) {
  const std::size_t obj = text.rfind("obj", at);
  if (obj == std::string_view::npos || at - obj > kMaxHeaderReach || obj == 0 || !IsSpace(text[obj - 1]))
    return std::nullopt;
  std::size_t i = obj;
  auto skipBack = [&](bool digits) {
    const std::size_t end = i;
    while (i > 0 && (digits ? IsDigit(text[i - 1]) : IsSpace(text[i - 1]))) --i;
    return end - i;
  };
  if (skipBack(false) == 0 || skipBack(true) == 0 || skipBack(false) == 0) return std::nullopt;
  const std::size_t numberEnd = i;
  if (skipBack(true) == 0 || numberEnd - i > 9) return std::nullopt;
  long value = 0;
  for (std::size_t k = i; k < numberEnd; ++k) value = value * 10 + (text[k] - '0');
  return value;
}

// Objects whose groups a reader draws a soft mask through: every form a
// mask dictionary's /G names, and every group object such a form names.
std::set<long> SoftMaskObjects(std::string_view text) {
  std::set<long> forms;
  for (std::string_view subtype : {std::string_view("/S/Luminosity"), std::string_view("/S/Alpha")}) {
    for (std::size_t at = text.find(subtype); at != std::string_view::npos; at = text.find(subtype, at + 1)) {
      const auto dict = SmallDictAround(text, at);
      if (!dict) continue;
      const std::string_view body = text.substr(dict->open, dict->close - dict->open);
      for (std::size_t g = body.find("/G"); g != std::string_view::npos; g = body.find("/G", g + 1)) {
        const std::size_t after = g + 2;
        if (after < body.size() && (IsSpace(body[after]) || IsDigit(body[after]))) {
          if (const auto form = ReferenceAt(text, dict->open + after)) forms.insert(*form);
        }
      }
    }
  }
  std::set<long> objects = forms;
  if (forms.empty()) return objects;
  for (std::size_t at = text.find(kGroupKey); at != std::string_view::npos; at = text.find(kGroupKey, at + 1)) {
    const auto group = ReferenceAt(text, at + kGroupKey.size());
    if (!group) continue;
    const auto owner = EnclosingObject(text, at);
    if (owner && forms.contains(*owner)) objects.insert(*group);
  }
  return objects;
}

}  // namespace

std::size_t BlankGroupRgbSpaces(char* bytes, std::size_t size) {
  const std::string_view text(bytes, size);
  const std::set<long> keep = SoftMaskObjects(text);
  std::size_t count = 0;
  for (std::size_t at = text.find(kTransparency); at != std::string_view::npos; at = text.find(kTransparency, at + 1)) {
    const auto dict = SmallDictAround(text, at);
    if (!dict) continue;
    const std::string_view body = text.substr(dict->open, dict->close - dict->open);
    const std::size_t space = body.find(kRgbSpace);
    if (body.find(kGroup) == std::string_view::npos || space == std::string_view::npos) continue;
    if (!keep.empty()) {
      const auto owner = EnclosingObject(text, dict->open);
      if (owner && keep.contains(*owner)) continue;
    }
    std::memset(bytes + dict->open + space, ' ', kRgbSpace.size());
    ++count;
  }
  return count;
}

bool BlankGroupRgbSpacesInFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) error = "not a regular file";
  if (ok && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      error = std::strerror(errno);
      ok = false;
    } else {
      if (BlankGroupRgbSpaces(static_cast<char*>(map), size) > 0 && ::msync(map, size, MS_SYNC) != 0) {
        error = std::strerror(errno);
        ok = false;
      }
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace tw::modules::documents

#include "PdfGroupSpaces.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "PdfBytes.h"
#include "platform/base/UniqueFd.h"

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

// A piece of the text: the occurrences that begin in [from, to) are its own;
// the text around them is there to be read.
struct Span {
  std::size_t from = 0, to = 0;
};

// Calls `visit` with the position of every occurrence of `word` that is the span's own.
template <class Visit>
void ForEachOwn(std::string_view text, std::string_view word, Span own, Visit visit) {
  for (std::size_t at = text.find(word, own.from); at != std::string_view::npos && at < own.to;
       at = text.find(word, at + 1))
    visit(at);
}

// Forms a mask dictionary's /G names: a reader draws a soft mask through them.
void CollectMaskForms(std::string_view text, Span own, std::set<long>& forms) {
  for (std::string_view subtype : {std::string_view("/S/Luminosity"), std::string_view("/S/Alpha")}) {
    ForEachOwn(text, subtype, own, [&](std::size_t at) {
      const auto dict = SmallDictAround(text, at);
      if (!dict) return;
      const std::string_view body = text.substr(dict->open, dict->close - dict->open);
      for (std::size_t g = body.find("/G"); g != std::string_view::npos; g = body.find("/G", g + 1)) {
        const std::size_t after = g + 2;
        if (after < body.size() && (IsSpace(body[after]) || IsDigit(body[after]))) {
          if (const auto form = ReferenceAt(text, dict->open + after)) forms.insert(*form);
        }
      }
    });
  }
}

// What one reading of the text finds: the forms soft masks are drawn
// through, the group each form names, and every DeviceRGB entry of a
// transparency group with the object it stands in.
struct Findings {
  std::set<long> maskForms;
  std::vector<std::pair<long, long>> formGroups;  // (form, its group)
  struct Space {
    std::size_t at = 0;  // in the whole file
    std::optional<long> owner;
  };
  std::vector<Space> spaces;
};

// Adds what the span holds; `base` is where the text begins in the file.
void Collect(std::string_view text, Span own, std::size_t base, Findings& found) {
  CollectMaskForms(text, own, found.maskForms);
  ForEachOwn(text, kGroupKey, own, [&](std::size_t at) {
    const auto group = ReferenceAt(text, at + kGroupKey.size());
    const auto owner = group ? EnclosingObject(text, at) : std::nullopt;
    if (owner) found.formGroups.emplace_back(*owner, *group);
  });
  ForEachOwn(text, kTransparency, own, [&](std::size_t at) {
    const auto dict = SmallDictAround(text, at);
    if (!dict) return;
    const std::string_view body = text.substr(dict->open, dict->close - dict->open);
    const std::size_t space = body.find(kRgbSpace);
    if (body.find(kGroup) == std::string_view::npos || space == std::string_view::npos) return;
    found.spaces.push_back({base + dict->open + space, EnclosingObject(text, dict->open)});
  });
}

// Where "/CS/DeviceRGB" is to be blanked: every entry found, except in the
// groups of soft masks (the mask forms and the groups they name); each place
// once, since two words of one dictionary find the same entry.
std::vector<std::size_t> SpacesToBlank(const Findings& found) {
  std::set<long> keep = found.maskForms;
  for (const auto& [form, group] : found.formGroups)
    if (found.maskForms.contains(form)) keep.insert(group);
  std::vector<std::size_t> spaces;
  for (const auto& space : found.spaces)
    if (!space.owner || !keep.contains(*space.owner)) spaces.push_back(space.at);
  std::sort(spaces.begin(), spaces.end());
  spaces.erase(std::unique(spaces.begin(), spaces.end()), spaces.end());
  return spaces;
}

// A file is read in pieces of this size, each with the text before it that a
// lookup reaches back to and the text after it that one reaches forward to.
constexpr std::size_t kPiece = 4 << 20;
constexpr std::size_t kBefore = kMaxHeaderReach + 2 * kMaxReach;
constexpr std::size_t kAfter = 4 * kMaxReach;

}  // namespace

std::size_t BlankGroupRgbSpaces(char* bytes, std::size_t size) {
  Findings found;
  Collect(std::string_view(bytes, size), Span{0, size}, 0, found);
  const std::vector<std::size_t> spaces = SpacesToBlank(found);
  for (const std::size_t at : spaces) std::memset(bytes + at, ' ', kRgbSpace.size());
  return spaces.size();
}

bool BlankGroupRgbSpacesInFile(const std::string& path, std::string& error) {
  const tw::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.Get() < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // Read, never mapped: a failing disk fails the step instead of ending the
  // program with a signal; and once, a piece at a time, however large the file.
  const auto size = static_cast<std::size_t>(info.st_size);
  Findings found;
  for (std::size_t from = 0; from < size; from += kPiece) {
    const std::size_t base = from > kBefore ? from - kBefore : 0;
    const std::size_t end = std::min(size, from + kPiece + kAfter);
    const auto text = ReadFileRange(fd.Get(), base, end - base);
    if (!text || text->size() != end - base) {
      error = text ? "the file became shorter" : std::strerror(errno);
      return false;
    }
    Collect(*text, Span{from - base, std::min(size, from + kPiece) - base}, base, found);
  }
  const std::vector<std::size_t> spaces = SpacesToBlank(found);
  const std::string blanks(kRgbSpace.size(), ' ');
  for (const std::size_t at : spaces) {
    if (::pwrite(fd.Get(), blanks.data(), blanks.size(), static_cast<off_t>(at)) !=
        static_cast<ssize_t>(blanks.size())) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (!spaces.empty() && ::fsync(fd.Get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tw::modules::documents

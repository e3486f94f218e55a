/*
 * Turns the association tool's command line into registry writes and removals and then mirrors
 * them in the desktop's files. RunAssociationCommand picks a verb handler from a table by
 * elements[1] once the element count is enough; each handler expands its type lists with
 * ParseTypeList and drives one AssociationRun. The run writes or removes each extension and notes
 * it, then Publish scans every known extension's registry state, commits the store and only then
 * writes the desktop files. NotifyDesktop runs on short command lines, on the notify flag, and
 * always for onPartFileRelation.
 */
#include "AssociationCommand.h"

#include <optional>

#include "platform/base/TextSplit.h"
#include "filebind/AssociationRegistry.h"
#include "filebind/AssociationTable.h"
#include "filebind/DesktopAssociation.h"
#include "platform/base/WideFormat.h"

namespace {

using tw::Registry;

constexpr int kSuccess = 0;
constexpr int kFailure = -1;
// The smallest verb needs five elements, so anything shorter fails before elements[1] is read.
constexpr std::size_t kMinElements = 5;
// Each verb's full command line, the tool's own path included.
constexpr std::size_t kFileRelationElements = 5;
constexpr std::size_t kRemoveRelationElements = 6;
constexpr std::size_t kPartFileRelationElements = 7;

// The extensions of a list element; nullopt when the element is no list.
std::optional<std::vector<std::wstring>> ParseTypeList(const std::wstring& element) {
  // "*" expands to every extension the table knows, not to a wildcard string.
  if (element == L"*") return GetAllAssociationExtensions();
  if (element.find(L"###") == std::wstring::npos) return std::nullopt;
  // The first three characters are dropped wherever "###" sits; for example "###MP3,Avi," becomes
  // "mp3", "avi" and an empty last piece.
  std::wstring rest = element.substr(3);
  for (wchar_t& c : rest) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return SplitString(rest, L',');
}

bool NamesProgId(Registry& registry, const std::wstring& extension, const std::wstring& progId) {
  tw::RegistryKey key;
  std::wstring named;
  // True only if the extension key opens, its default value fits a 260-unit buffer, and it names
  // progId after FoldRegistryName on both sides.
  return registry.OpenKey(Registry::Root(tw::RegRoot::ClassesRoot), extension, tw::kKeyRead, &key) ==
             tw::kRegSuccess &&
         registry.QueryStringValue(key, L"", 260, &named) == tw::kRegSuccess &&
         tw::FoldRegistryName(named) == tw::FoldRegistryName(progId);
}

// One run of the tool: the registry operations, and what the desktop files
// must learn of them.
class AssociationRun {
 public:
  // commitStore is held by reference, so the caller's function must outlive the run.
  AssociationRun(Registry& registry, const std::function<bool()>& commitStore)
      : registry_(registry), commitStore_(commitStore) {}

  bool Associate(const std::wstring& extension, const std::wstring& path) {
    const AssociationEntry entry = FindAssociation(extension);
    // An extension the table does not know gives an empty ProgID and writes nothing.
    if (entry.progId.empty()) return false;
    const std::wstring icon = tw::FormatWide(L"\"%s\",%s", path, entry.iconIndex);
    if (!WriteAssociation(registry_, extension, path, entry.progId, icon, entry.typeName)) return false;
    change_.written.push_back(extension);
    change_.programPath = path;
    return true;
  }

  void Remove(const std::wstring& extension, const std::wstring& mode) {
    const AssociationEntry entry = FindAssociation(extension);
    if (entry.progId.empty()) return;
    // Any mode other than "weak" or "strong" removes nothing and records nothing.
    if (mode == L"weak") {
      RemoveAssociationWeak(registry_, extension, entry.progId);
      change_.removedWeak.push_back(extension);
    } else if (mode == L"strong") {
      RemoveAssociationStrong(registry_, extension, entry.progId);
      change_.removedStrong.push_back(extension);
    }
  }

  bool StoreFailed() const { return storeFailed_; }

  // Mirrors the run in the desktop's files; false when they could not be written.
  bool Publish() {
    // The recorded state covers every known extension, not only the ones this run touched:
    // registered when the ProgID key opens, associated when the extension names it.
    for (const std::wstring& extension : GetAllAssociationExtensions()) {
      const AssociationEntry entry = FindAssociation(extension);
      tw::RegistryKey key;
      if (registry_.OpenKey(Registry::Root(tw::RegRoot::ClassesRoot), entry.progId, tw::kKeyRead, &key) ==
          tw::kRegSuccess) {
        change_.registered.push_back(extension);
      }
      if (NamesProgId(registry_, extension, entry.progId)) change_.associated.push_back(extension);
    }
    // A failed commit stops here, so the desktop files are written only after the registry changes
    // are durable.
    if (commitStore_ && !commitStore_()) {
      storeFailed_ = true;
      return false;
    }
    return PublishDesktopAssociation(change_);
  }

 private:
  Registry& registry_;
  const std::function<bool()>& commitStore_;
  bool storeFailed_ = false;
  DesktopAssociationChange change_;
};

// The program path goes into commands the desktop runs from anywhere.
bool IsAbsolutePath(const std::wstring& path) { return !path.empty() && path[0] == L'/'; }

int OnFileRelation(const std::vector<std::wstring>& elements, Registry& registry,
                   const std::function<bool()>& commitStore) {
  const auto list = ParseTypeList(elements[2]);
  if (!list || !IsAbsolutePath(elements[3])) return kFailure;
  AssociationRun run(registry, commitStore);
  bool allWritten = true;
  // Associate comes before the &&, so a failed extension does not stop the later ones from being
  // tried.
  for (const std::wstring& extension : *list) allWritten = run.Associate(extension, elements[3]) && allWritten;
  // Publish also runs first, so the desktop files are mirrored even when some write failed.
  allWritten = run.Publish() && allWritten;
  if (elements[4] == L"1") NotifyDesktop();
  return allWritten ? kSuccess : kFailure;
}

int OnRemoveRelation(const std::vector<std::wstring>& elements, Registry& registry,
                     const std::function<bool()>& commitStore) {
  const auto list = ParseTypeList(elements[2]);
  if (!list) return kFailure;
  AssociationRun run(registry, commitStore);
  for (const std::wstring& extension : *list) run.Remove(extension, elements[3]);
  // Only a store failure fails a removal; the desktop files' own result is not checked.
  run.Publish();
  if (run.StoreFailed()) return kFailure;
  // elements[4], the program path, is not used by this verb.
  if (elements[5] == L"1") NotifyDesktop();
  return kSuccess;
}

int OnPartFileRelation(const std::vector<std::wstring>& elements, Registry& registry,
                       const std::function<bool()>& commitStore) {
  if (!IsAbsolutePath(elements[5])) return kFailure;
  AssociationRun run(registry, commitStore);
  bool allWritten = true;
  // Here "*" is no list: only "###" lists count; anything else (an empty element) is skipped.
  const auto associate = elements[2] == L"*" ? std::nullopt : ParseTypeList(elements[2]);
  const auto remove = elements[3] == L"*" ? std::nullopt : ParseTypeList(elements[3]);
  if (associate) {
    // The main program ends every extension with ",", so an empty piece is no failure.
    for (const std::wstring& extension : *associate) {
      if (!run.Associate(extension, elements[5]) && !extension.empty()) allWritten = false;
    }
  }
  if (remove) {
    for (const std::wstring& extension : *remove) run.Remove(extension, elements[4]);
  }
  allWritten = run.Publish() && allWritten;
  // Notifies whatever elements[6] holds.
  NotifyDesktop();
  return allWritten ? kSuccess : kFailure;
}

}  // namespace

std::vector<std::wstring> SplitString(const std::wstring& text, wchar_t delimiter) {
  if (text.empty()) return {};
  return SplitByDelimiter(text, std::wstring(1, delimiter));
}

int RunAssociationCommand(const std::vector<std::wstring>& elements, Registry& registry,
                          const std::function<bool()>& commitStore) {
  if (elements.size() < kMinElements) {
    NotifyDesktop();
    return kFailure;
  }
  using Handler = int (*)(const std::vector<std::wstring>&, Registry&, const std::function<bool()>&);
  struct Verb {
    const wchar_t* name;
    std::size_t elements;
    Handler handler;
  };
  static constexpr Verb kVerbs[] = {
      {L"onFileRelation", kFileRelationElements, OnFileRelation},
      {L"onRemoveRelation", kRemoveRelationElements, OnRemoveRelation},
      {L"onPartFileRelation", kPartFileRelationElements, OnPartFileRelation},
  };
  for (const Verb& verb : kVerbs) {
    // An unknown verb fails without notifying the desktop.
    if (elements[1] != verb.name) continue;
    // A verb missing some of its elements changes nothing, like a short command line.
    if (elements.size() < verb.elements) {
      NotifyDesktop();
      return kFailure;
    }
    return verb.handler(elements, registry, commitStore);
  }
  return kFailure;
}

#pragma once
// The archive types the program can be associated with, read back from the
// registry store that filebind writes, and the command lines that ask
// filebind to change them. filebind runs from the program's own folder.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw {
class Registry;
}

namespace tw::shell {

// The 41 extensions (with their dots) in extension order, ".001" first.
const std::vector<std::wstring>& AssociationExtensions();
std::wstring AssociationProgId(const std::wstring& extension);

class CAssociationState {
 public:
  explicit CAssociationState(tw::Registry& registry) : registry_(registry) {}
  // HKEY_CLASSES_ROOT\<extension> names the ProgID (without case).
  bool IsAssociated(const std::wstring& extension) const;
  bool AllAssociated() const;
  // No type associated and no ProgID key left.
  bool NothingRegistered() const;
  // "###" and ".ext," for each type whose ProgID key exists but which is not
  // associated (someone else took it).
  std::wstring ListLostAssociations() const;

 private:
  bool ProgIdExists(const std::wstring& progId) const;
  tw::Registry& registry_;
};

// The registry store of the user, as filebind opens it.
std::unique_ptr<tw::Registry> OpenUserRegistry();

// The elements for filebind after the program name, without the program's
// path and "1" (RunAssociationTool appends them).
// All ticked: onFileRelation *; some: onPartFileRelation add remove strong;
// none: onRemoveRelation * strong. Lists are "###.a,.b," (empty when none).
std::vector<std::wstring> AssociationCommand(const std::map<std::wstring, bool>& ticked, bool allTicked);

// Runs filebind from the program's folder with the elements, the program's
// own path and "1"; waits at most `limit` (then stops it). The exit status,
// or nullopt when it could not start or was stopped.
std::optional<int> RunAssociationTool(std::vector<std::wstring> elements,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));

// Where filebind is looked for instead of the program's folder (tests run
// from another folder than the programs); empty restores the default.
void SetAssociationToolFolder(const std::wstring& folder);

// The start-up repair: takes back the types whose ProgID is still ours but
// which another program took (the user's choice stays: types the user
// removed have no ProgID left). Runs filebind on a worker only when there
// are such types, never waiting for it: a request while a repair runs is
// run after it. `wait` waits until no repair runs (tests).
void ReclaimLostAssociations(bool wait = false);

}  // namespace tw::shell

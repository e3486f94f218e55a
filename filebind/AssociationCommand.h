#pragma once
// The command line of the association tool:
//   onFileRelation <list> <TWZip path> <notify>
//   onRemoveRelation <list> weak|strong <TWZip path> <notify>
//   onPartFileRelation <list to associate> <list to remove> weak|strong <TWZip path> <notify>
// A list is "*" (every type) or a text holding "###": its first three
// characters are dropped, A-Z lowered, and the rest cut at every ",".
// The notify flag "1" tells the desktop; "onPartFileRelation" always does.
// Each run mirrors what it did in the desktop's association files.
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

// An empty text gives no pieces; otherwise every piece counts, empty ones too.
std::vector<std::wstring> SplitString(const std::wstring& text, wchar_t delimiter);

// elements[0] is the tool's own path. Returns 0 or -1. A program path that is
// not absolute is an invalid argument. commitStore, when given, makes the
// registry's changes durable before the desktop's files mirror them; its
// failure fails the command and leaves the desktop's files as they were.
int RunAssociationCommand(const std::vector<std::wstring>& elements, tw::Registry& registry,
                          const std::function<bool()>& commitStore = {});

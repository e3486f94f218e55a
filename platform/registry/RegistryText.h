#pragma once
// The text form of a registry tree: the store file's content and the dump
// that tests compare. UTF-8, one line per key header or value:
//
//   TWZip registry 1
//   [Software\Classes\.zip]
//   @="TWZip.zip"
//   "Name"="text with \" and \\ escaped"
//
// Every key below the root is written, empty ones included, parents before
// children, siblings in the order of their folded names. In quoted texts a
// backslash escapes '"' and '\', and control characters are written \xHH.
// Key names never hold control characters (the store refuses them).
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/RegistryNode.h"

namespace tw {

std::string SerializeRegistry(const RegistryNode& root);

// nullopt when the text is not a well-formed store (wrong header, a stray
// line, a bad escape, invalid UTF-8, a value before the first key).
std::optional<RegistryNode> ParseRegistry(std::string_view text);

}  // namespace tw

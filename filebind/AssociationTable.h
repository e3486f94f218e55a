#pragma once
// The archive types the association tool handles: per extension (lower
// case, with its dot) the ProgID, the type name and the icon index inside
// the main program.
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct AssociationEntry {
  std::wstring progId;     // empty: not one of the tool's types
  std::wstring typeName;
  std::wstring iconIndex;  // decimal digits
};

const std::map<std::wstring, AssociationEntry>& GetAssociationTable();

// The 41 extensions in the order "*" stands for.
const std::vector<std::wstring>& GetAllAssociationExtensions();

// The entry of an extension; an empty ProgID when the extension is no row.
AssociationEntry FindAssociation(std::wstring_view extension);

// Whether the ProgID belongs to a row of the table (exact match).
bool IsAssociationProgId(std::wstring_view progId);

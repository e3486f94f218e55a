/*
 * Builds two lookups from the kRows list, each only once per process: a map from each extension to
 * its ProgID, type name and icon index, and a list of the same extensions in row order.
 * FindAssociation and IsAssociationProgId both read the map, and the list is kept apart because
 * the map would sort the extensions alphabetically.
 */
#include "AssociationTable.h"

namespace {

struct Row {
  const wchar_t* extension;
  const wchar_t* iconIndex;
};

// Icon indexes count the main program's icon groups: 0 the logo, then
// 1 7Z, 2 BZ2, 3 GZ, 4 generic, 5 RAR, 6 TAR, 7 XZ, 8 ZIP.
constexpr Row kRows[] = {
    {L".zip", L"8"},  {L".rar", L"5"},  {L".7z", L"1"},    {L".tar", L"6"},  {L".wim", L"4"},
    {L".bz2", L"2"},  {L".gz", L"3"},   {L".xz", L"7"},    {L".apfs", L"4"}, {L".ar", L"4"},
    {L".arj", L"4"},  {L".cab", L"4"},  {L".cpio", L"4"},  {L".cramfs", L"4"}, {L".dmg", L"4"},
    {L".ext", L"4"},  {L".fat", L"4"},  {L".gpt", L"4"},   {L".hfs", L"4"},  {L".ihex", L"4"},
    {L".iso", L"4"},  {L".lzh", L"4"},  {L".lzma", L"4"},  {L".mbr", L"4"},  {L".nsis", L"4"},
    {L".ntfs", L"4"}, {L".qcow2", L"4"}, {L".rpm", L"4"},  {L".squashfs", L"4"}, {L".udf", L"4"},
    {L".uefi", L"4"}, {L".vdi", L"4"},  {L".vhd", L"4"},   {L".vhdx", L"4"}, {L".vmdk", L"4"},
    {L".xar", L"4"},  {L".z", L"4"},    {L".jar", L"4"},   {L".001", L"4"},  {L".z01", L"4"},
    {L".crx", L"4"},
};

}  // namespace

const std::map<std::wstring, AssociationEntry>& GetAssociationTable() {
  static const std::map<std::wstring, AssociationEntry> table = [] {
    std::map<std::wstring, AssociationEntry> rows;
    for (const Row& row : kRows) {
      // Drops the leading dot, so ".7z" gives bare "7z", ProgID "TWZip.7z" and type name "7zFile".
      const std::wstring bare = std::wstring(row.extension).substr(1);
      // If an extension were repeated in kRows, emplace would keep its first row.
      rows.emplace(row.extension, AssociationEntry{L"TWZip." + bare, bare + L"File", row.iconIndex});
    }
    return rows;
  }();
  return table;
}

const std::vector<std::wstring>& GetAllAssociationExtensions() {
  static const std::vector<std::wstring> all = [] {
    std::vector<std::wstring> list;
    // The order comes from kRows, not from the map.
    for (const Row& row : kRows) list.emplace_back(row.extension);
    return list;
  }();
  return all;
}

AssociationEntry FindAssociation(std::wstring_view extension) {
  const auto& table = GetAssociationTable();
  // The match is exact, so ".ZIP" finds no row because every key is lower case.
  const auto it = table.find(std::wstring(extension));
  return it == table.end() ? AssociationEntry{} : it->second;
}

bool IsAssociationProgId(std::wstring_view progId) {
  if (progId.empty()) return false;
  // The map is keyed by extension, so a ProgID is found by scanning every row.
  for (const auto& [extension, entry] : GetAssociationTable()) {
    if (entry.progId == progId) return true;
  }
  return false;
}

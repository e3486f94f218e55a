#pragma once
// Base of every settings class: one UTF-16LE ini file and a current
// section, with typed reads and writes. Files stay readable and writable by
// Windows' private-profile functions (FF FE, "[SECTION]", "key=value", CR LF).
// A write rewrites the file through a temporary file and a rename, under an
// flock on the file, so readers never see half a file and no writer's key is lost.
#include <string>

namespace tw::core {

class CFileIni {
 public:
  CFileIni() = default;
  virtual ~CFileIni() = default;

  // Stores the path; when nothing exists there, creates an empty UTF-16LE
  // file (just the byte-order mark). Never touches an existing file.
  void SetFile(const std::wstring& path);
  void SetSection(const std::wstring& name);
  const std::wstring& GetFilePath() const { return filePath; }
  const std::wstring& GetSection() const { return section; }

  // The value, or the default when it is missing, empty, or 260 UTF-16 units
  // or longer (a value the format's buffer would cut is not used).
  std::wstring GetString(const std::wstring& key, const std::wstring& defaultValue) const;
  std::wstring GetStringValue(const std::wstring& key, const std::wstring& defaultValue) const;
  // _wtoi of the value ("12abc" -> 12, "abc" -> 0); the default when empty.
  int GetInt(const std::wstring& key, int defaultValue) const;
  // True when the value's _wtoi is above 0; the default when empty.
  bool GetBool(const std::wstring& key, bool defaultValue) const;

  bool WriteString(const std::wstring& key, const std::wstring& value);
  bool WriteInt(const std::wstring& key, int value);
  bool WriteBool(const std::wstring& key, bool value);

 protected:
  std::wstring filePath;
  std::wstring section;
};

}  // namespace tw::core

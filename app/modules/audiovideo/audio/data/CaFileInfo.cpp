/*
 * Builds the list record for a newly added audio path. It matches the path's extension against the
 * format table. For formats a reader may have to decode first, it also reserves a temporary output
 * name in the cache folder.
 */
#include "app/modules/audiovideo/audio/data/CaFileInfo.h"

#include "app/core/files/FileOps.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "app/engine/readers/ISAAnalysis.h"
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"

using namespace tw::core;
using namespace tw::engine;

namespace tw::modules::audiovideo {

namespace {

std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

bool MayNeedReader(int id) {
  return id == kCaFormatMp3 || id == kCaFormatWav || id == kCaFormatFlac || id == kCaFormatM4a || id == kCaFormatApe;
}

}  // namespace

CaFileInfo CaFileInfo::FromPath(const std::wstring& path) {
  CaFileInfo info;
  info.row.key = path;
  info.media.path = path;
  const std::wstring extension = GetPathExtension(path);
  const std::wstring lower = AsciiLower(extension);
  CaFormatInfo match;
  for (const CaFormatInfo& row : CaFormatInfo::GetTable()) {
    // The last matching row wins. An empty extension matches the keep-source row, whose empty
    // extension then leaves sourceFormatId at 68.
    if (row.extension == lower) match = row;
  }
  if (MayNeedReader(match.id)) {
    const std::string utf8 = WideToUtf8(path);
    if (!utf8.empty()) {
      if (std::unique_ptr<ISAAnalysis> reader = CreateSAAnalysis(utf8.c_str())) {
        const std::wstring cache = GetAudioCacheDir();
        const std::wstring reserved =
            cache.empty() ? std::wstring() : ReserveUniqueFile(cache + NextTempNumber() + L"." + Utf8ToWideA(reader->GetOutExt()));
        // Without a name in the cache the file is probed and converted directly.
        if (!reserved.empty()) {
          info.tempWavPath = reserved;
          info.hasTempWav = 1;
        }
      }
    }
  }
  if (!match.extension.empty()) info.sourceFormatId = match.id;
  // The name keeps the extension's original case, unlike the lowered copy used for matching.
  info.row.name = GetFileNameNoExt(path) + L"." + extension;
  return info;
}

void CaFileInfo::ReleaseTempFiles() {
  if (!tempWavPath.empty()) ShellDeleteFile(tempWavPath);
}

}  // namespace tw::modules::audiovideo

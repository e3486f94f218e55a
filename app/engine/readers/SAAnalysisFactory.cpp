/*
 * Picks a reader by the path's lower-cased extension, arms it with the path and returns it only
 * when Check gives 0; any other extension gives null.
 */
#include "app/engine/MediaText.h"
#include "app/engine/readers/CAnalysisApe.h"
#include "app/engine/readers/CAnalysisCda.h"
#include "app/engine/readers/CAnalysisMidi.h"
#include "app/engine/readers/ISAAnalysis.h"

#include <algorithm>
#include <cctype>

namespace tw::engine {

std::unique_ptr<ISAAnalysis> CreateSAAnalysis(const char* path) {
  if (!path) return nullptr;
  std::string ext = GetExtensionA(path);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::unique_ptr<ISAAnalysis> reader;
  if (ext == "mid") {
    reader = std::make_unique<CAnalysisMidi>();
  } else if (ext == "ape") {
    reader = std::make_unique<CAnalysisApe>();
  } else if (ext == "cda") {
    reader = std::make_unique<CAnalysisCda>();
  } else {
    return nullptr;
  }
  // The return of SetInputFile is not looked at; Check decides, e.g. a stub that cannot be read
  // fails there.
  reader->SetInputFile(path);
  if (reader->Check() != 0) return nullptr;
  return reader;
}

}  // namespace tw::engine

#pragma once
// Whether a document's path names a file that can be read as one: no folder,
// device or pipe, nothing missing (links are followed, as any reader does).
#include <string>

namespace tw::modules::documents {

bool IsPlainFile(const std::wstring& path);

}  // namespace tw::modules::documents

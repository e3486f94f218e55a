#pragma once
// Whether a document that failed is locked by a password, told from its
// bytes: a PDF's trailer names an /Encrypt dictionary; an encrypted Office
// package is not a zip but a compound file holding an "EncryptedPackage".
// Only regular files are read (a FIFO never blocks), at most 256 MiB.
#include <string>

namespace tw::modules::documents {

bool IsPasswordPdf(const std::wstring& path);
bool IsPasswordOfficePackage(const std::wstring& path);

}  // namespace tw::modules::documents

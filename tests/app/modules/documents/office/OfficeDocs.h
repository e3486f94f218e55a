#pragma once
// Office packages for the tests, written by make_office_docs.py with real
// pictures made here, and the check of a repacked package against its
// source by check_office_output.py (python's zipfile).
#include <filesystem>
#include <string>
#include <vector>

namespace twtest {

// A photo JPEG, a PNG screenshot and a GIF (which is left alone) in folder.
std::vector<std::filesystem::path> MakeOfficePictures(const std::filesystem::path& folder, int count = 1);
// Writes the kind (see make_office_docs.py) to out; throws on failure.
void MakeOfficeDoc(const std::string& kind, const std::filesystem::path& out,
                   const std::vector<std::filesystem::path>& pictures = {});
// Empty when output is source with no larger pictures and every other part
// unchanged; else the checker's reason.
std::string CheckOfficeOutput(const std::filesystem::path& source, const std::filesystem::path& output);
// Converts a document to PDF in pdfDir with LibreOffice (headless, with its
// profile in pdfDir); empty on success, else what went wrong.
std::string ConvertWithOffice(const std::filesystem::path& document, const std::filesystem::path& pdfDir);
// Every file and link below folder (relative paths), for "nothing left" checks.
std::vector<std::string> ListTree(const std::filesystem::path& folder);

}  // namespace twtest

/*
 * Builds material for the office tests by running outside programs. Pictures come from the image
 * fixtures. Documents and the repack check come from Python scripts in the source tree, and PDFs
 * come from headless soffice. Every program run goes through RunProgram: it sends standard output
 * and error to one temporary file, waits for the exit, then reads the file back and deletes it.
 * The list from MakeOfficePictures is the usual picture input to MakeOfficeDoc, and ListTree gives
 * a sorted listing for checking a folder after a run.
 */
#include "tests/app/modules/documents/office/OfficeDocs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/process/ProcessSpawn.h"
#include "tests/platform/image/ImageFixtures.h"
#include "tests/support/TestPaths.h"

namespace twtest {

namespace {

std::string Script(const char* name) { return SourceDir() + "/tests/app/modules/documents/office/" + name; }

// Runs the program with the arguments; its standard output (and error) is returned.
int RunProgram(const std::string& program, std::vector<std::string> args, std::string& output) {
  // mkstemp replaces the trailing XXXXXX in place, so the pattern must be a writable array;
  // afterwards it holds the real name, which is used for reading and unlinking.
  char pattern[] = "/tmp/tw-office-py-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) throw std::runtime_error("mkstemp");
  tw::SpawnOptions options;
  options.program = program;
  options.argv = {program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  // Both streams share one descriptor, so a Python traceback or soffice message reaches output
  // whichever stream carried it.
  options.out = fd;
  options.err = fd;
  pid_t pid = 0;
  int exitCode = -1;
  const bool ran = tw::SpawnProcess(options, pid) == 0 && tw::WaitProcess(pid, exitCode);
  ::close(fd);
  // The descriptor is closed before the file is read by name, and output is filled even when the
  // spawn or wait failed.
  output = ReadBytes(pattern);
  ::unlink(pattern);
  return ran ? exitCode : -1;
}

int RunPython(std::vector<std::string> args, std::string& output) {
  return RunProgram("/usr/bin/python3", std::move(args), output);
}

}  // namespace

std::vector<std::filesystem::path> MakeOfficePictures(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> out;
  // Each round adds a JPEG and then a PNG, numbered from 1, and one GIF ends the list: count 2
  // gives photo1, shot1, photo2, shot2, anim.gif.
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i + 1);
    out.push_back(folder / ("photo" + n + ".jpeg"));
    WriteFixture(Fixture::kPhotoJpeg, out.back(), 640, 480);
    out.push_back(folder / ("shot" + n + ".png"));
    WriteFixture(Fixture::kScreenshotPng, out.back(), 400, 300);
  }
  out.push_back(folder / "anim.gif");
  WriteFixture(Fixture::kGif, out.back(), 64, 48);
  return out;
}

void MakeOfficeDoc(const std::string& kind, const std::filesystem::path& out,
                   const std::vector<std::filesystem::path>& pictures) {
  std::vector<std::string> args{Script("make_office_docs.py"), kind, out.string()};
  for (const auto& p : pictures) args.push_back(p.string());
  std::string output;
  if (RunPython(std::move(args), output) != 0) throw std::runtime_error("make_office_docs.py " + kind + ": " + output);
}

std::string CheckOfficeOutput(const std::filesystem::path& source, const std::filesystem::path& output) {
  std::string text;
  if (RunPython({Script("check_office_output.py"), source.string(), output.string()}, text) == 0) return {};
  // A failing checker that printed nothing still gets a reason, so callers need only test for
  // emptiness.
  return text.empty() ? "checker failed" : text;
}

std::string ConvertWithOffice(const std::filesystem::path& document, const std::filesystem::path& pdfDir) {
  std::string output;
  const int code = RunProgram("/usr/bin/soffice",
                              {"-env:UserInstallation=file://" + (pdfDir / "profile").string(), "--headless",
                               "--convert-to", "pdf", "--outdir", pdfDir.string(), document.string()},
                              output);
  const auto pdf = pdfDir / (document.stem().string() + ".pdf");
  std::error_code ec;
  // A zero exit alone is not enough: the PDF named after the document's stem must exist and hold
  // at least 1000 bytes. The error_code overloads keep a missing file from throwing.
  if (code != 0 || !std::filesystem::exists(pdf, ec) || std::filesystem::file_size(pdf, ec) < 1000)
    return "soffice failed (" + std::to_string(code) + "): " + output;
  return {};
}

std::vector<std::string> ListTree(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    out.push_back(std::filesystem::relative(it->path(), folder).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace twtest

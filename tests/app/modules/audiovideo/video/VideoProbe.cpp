/*
 * Runs ffprobe on a file through the shell and turns its "key=value" output into Facts: the
 * container's format name and duration, plus one Stream per "[STREAM]" section with its type,
 * codec, size, rotation and bit rate. Find and Count then query those streams by type, and
 * Contains searches the file's raw bytes for a string. Read sets ok only when a format name was
 * parsed, so a missing ffprobe, a failed pipe or an unreadable file all give ok false with no
 * streams.
 */
#include "tests/app/modules/audiovideo/video/VideoProbe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace videoprobe {

namespace {

// Single-quotes a word for /bin/sh: each ' in it closes the quote, adds an escaped quote and
// reopens, so a'b becomes 'a'\''b' and blanks, $ or % in a path reach ffprobe unchanged.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Run(const std::string& command) {
  // The pclose deleter closes the pipe and waits for the child on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  // A failed popen gives empty output, which Read turns into ok false.
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

}  // namespace

// Gives the first stream of the type, or null; the pointer is into streams and stays valid only
// while that vector is not changed.
const Stream* Facts::Find(const std::string& type) const {
  for (const auto& s : streams)
    if (s.type == type) return &s;
  return nullptr;
}

int Facts::Count(const std::string& type) const {
  int n = 0;
  // The comparison adds 1 for each match and 0 otherwise.
  for (const auto& s : streams) n += s.type == type;
  return n;
}

Facts Read(const std::string& path) {
  Facts f;
  // One "key=value" per line; "[STREAM]" starts a stream.
  const std::string out =
      Run("ffprobe -v error -show_entries format=format_name,duration:stream=codec_type,codec_name,width,height,bit_rate"
          ":stream_side_data=rotation -of default=noprint_wrappers=0 " +
          Quote(path) + " 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  // Null before the first "[STREAM]" and after "[FORMAT]", so those keys fill the format fields
  // instead of a stream.
  Stream* current = nullptr;
  while (std::getline(lines, line)) {
    if (line == "[STREAM]") {
      f.streams.emplace_back();
      // Taken again after every emplace_back, since growing the vector can move the earlier
      // streams.
      current = &f.streams.back();
      continue;
    }
    if (line == "[FORMAT]") {
      current = nullptr;
      continue;
    }
    const auto eq = line.find('=');
    // Lines without '=', such as the closing "[/STREAM]" markers, are skipped; the current stream
    // stays selected until the next section header.
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (current) {
      if (key == "codec_type") current->type = value;
      if (key == "codec_name") current->codec = value;
      // atoi and atoll give 0 for text like "N/A", which matches the fields' defaults.
      if (key == "width") current->width = std::atoi(value.c_str());
      if (key == "height") current->height = std::atoi(value.c_str());
      if (key == "rotation") current->rotation = std::atoi(value.c_str());
      if (key == "bit_rate") current->bitRate = std::atoll(value.c_str());
    } else {
      if (key == "format_name") f.format = value;
      if (key == "duration") f.duration = std::atof(value.c_str());
    }
  }
  // An empty format name means ffprobe did not recognise the file or gave no output.
  f.ok = !f.format.empty();
  return f;
}

// Reads the whole file into memory; a file that cannot be opened reads as empty and yields false.
bool Contains(const std::string& path, const std::string& needle) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(needle) != std::string::npos;
}

}  // namespace videoprobe

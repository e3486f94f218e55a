/*
 * Builds media fixtures with the ffmpeg program and edits or writes files for the engine tests.
 * Path makes each named fixture on first request inside one temporary folder for the whole
 * program. It caches the resulting path, or an empty string when making failed, and some fixtures
 * are derived from clip.mp4 through Path itself. The other helpers run ffmpeg with the common
 * flags, capture a program's output into a file, strip the duration from a Matroska file by
 * overwriting elements in place with Void elements, and write a silent 16-bit PCM WAV.
 */
#include "tests/app/engine/MediaFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/process/ProcessSpawn.h"
#include "tests/support/TestFiles.h"

namespace fixtures {
namespace {

// One folder for the whole test program, removed at exit.
const std::string& Root() {
  // A function-local static built on first use, so every fixture and every NewFolder share this
  // folder.
  static const twtest::TempDir root("twengine");
  return root.Path();
}

// Splits on whitespace with no quoting, so an argument holding a space has to be appended as its
// own element.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// ffmpeg's error output stays visible, so a fixture that cannot be made says why.
bool Run(std::vector<std::string> args) {
  tw::SpawnOptions options;
  options.program = "/usr/bin/ffmpeg";
  options.argv = std::move(args);
  pid_t pid = 0;
  int exitCode = -1;
  // Success needs all three: the spawn returned 0, the wait got a status, and ffmpeg exited with
  // 0.
  return tw::SpawnProcess(options, pid) == 0 && tw::WaitProcess(pid, exitCode) && exitCode == 0;
}

// argv[0], then no stdin reads, errors-only logging and overwrite without a prompt, so writing
// over an existing file never stops to ask.
std::vector<std::string> Base() { return {"ffmpeg", "-nostdin", "-v", "error", "-y"}; }

std::vector<std::string> Cat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool Make(const std::string& name, const std::string& out) {
  // A 2 s, 320x240, 25 fps test pattern and a 440 Hz tone, shared by several fixtures.
  const std::string video = "-f lavfi -i testsrc=size=320x240:rate=25:duration=2";
  const std::string audio = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2";
  if (name == "clip.mp4") {
    return Run(Cat(Base(), Cat(Split(video + " " + audio +
                                     " -ac 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k"
                                     " -metadata title=Clip -metadata:s:a:0 title=Voice"
                                     " -metadata:s:a:0 language=eng"),
                               {out})));
  }
  if (name == "rotated.mp4") {
    // Path is re-entered here while the outer call holds its lock, which is why that lock is
    // recursive.
    const std::string plain = Path("clip.mp4");
    return !plain.empty() &&
           // The command line stores this as a matrix FFmpeg reports as -90 (a
           // quarter turn clockwise).
           Run(Cat(Base(), {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=270", out}));
  }
  if (name == "three.mkv") {
    return Run(Cat(Base(), Cat(Split(video + " " + audio +
                                     " -f lavfi -i sine=frequency=880:sample_rate=48000:duration=2"
                                     " -map 0 -map 1 -map 2 -c:v libx264 -c:a libvorbis"
                                     " -metadata title=Clip -metadata:s:a:0 title=Voice"),
                               {out})));
  }
  if (name == "tone.aac") {
    return Run(Cat(Base(), Cat(Split("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3"
                                     " -c:a aac -f adts"),
                               {out})));
  }
  if (name == "notts.ts") {
    return Run(Cat(Base(), Cat(Split(audio + " -c:a libmp3lame -f mp3"), {out})));
  }
  if (name == "tagged.mp3") {
    return Run(Cat(Base(), Cat(Split(audio + " -c:a libmp3lame -id3v2_version 4"),
                               {"-metadata", "title=中文标题", "-metadata",
                                "album=\xD6\xD0\xCE\xC4", out})));
  }
  if (name == "cover.mp3") {
    // A one-frame MJPEG picture marked as an attached picture, so the MP3 carries cover art in an
    // ID3v2.3 tag.
    return Run(Cat(Base(), Cat(Split(audio + " -f lavfi -i testsrc=size=64x64:rate=25:duration=1"
                                     " -map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1"
                                     " -disposition:v attached_pic -id3v2_version 3"),
                               {out})));
  }
  if (name == "clip.swf") {
    return Run(Cat(Base(), Cat(Split("-f lavfi -i testsrc=size=160x120:rate=10:duration=2"
                                     " -c:v flv1 -f swf"),
                               {out})));
  }
  if (name == "data.mov") {
    // Two steps: encode a clip with a timecode, then copy only its data stream into a new MOV,
    // leaving no audio or video.
    const std::string timecoded = Root() + "/timecoded.mov";
    return Run(Cat(Base(), Cat(Split("-f lavfi -i testsrc=size=160x120:rate=25:duration=1"
                                     " -c:v libx264 -timecode 00:00:00:00"),
                               {timecoded}))) &&
           Run(Cat(Base(), {"-i", timecoded, "-map", "0:d", "-c", "copy", "-f", "mov", out}));
  }
  if (name == "cut.mp4") {
    const std::string whole = Path("clip.mp4");
    if (whole.empty()) return false;
    // Keeps at most the first 2000 bytes; gcount limits the write when the source is shorter.
    std::ifstream in(whole, std::ios::binary);
    std::vector<char> head(2000);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(out, std::ios::binary).write(head.data(), in.gcount());
    return true;
  }
  // Unknown names make nothing.
  return false;
}

}  // namespace

std::string Path(const std::string& name) {
  // The lock covers both lookup and making, so two callers asking for one name never run ffmpeg
  // twice.
  static std::recursive_mutex lock;
  static std::map<std::string, std::string> made;
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  const std::string out = Root() + "/" + name;
  // A failure is cached as an empty string too, so a fixture that cannot be made is not attempted
  // again.
  const std::string result = Make(name, out) ? out : std::string();
  made[name] = result;
  return result;
}

std::string NewFolder() {
  static int counter = 0;
  // Each call makes a new numbered folder, case1, case2 and so on, under the shared root.
  const std::string dir = Root() + "/case" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}

bool RunFfmpeg(const std::string& arguments) { return Run(Cat(Base(), Split(arguments))); }

bool RunIntoPipe(const std::string& program, const std::vector<std::string>& argv, const std::string& out) {
  int ends[2];
  // O_CLOEXEC keeps both ends from leaking into child processes; the options hand the write end to
  // the child as its output explicitly.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  tw::SpawnOptions options;
  options.program = program;
  options.argv = argv;
  options.out = ends[1];
  pid_t pid = 0;
  const bool started = tw::SpawnProcess(options, pid) == 0;
  ::close(ends[1]);
  // With the parent's write end closed just above, read sees end of file once the child exits, and
  // also at once when the spawn failed.
  std::ofstream file(out, std::ios::binary);
  char buffer[65536];
  // Reads until end of file, retrying interrupted reads and stopping on any other error.
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    file.write(buffer, n);
  }
  ::close(ends[0]);
  int exitCode = -1;
  // Waiting only after draining keeps the child from blocking on a full pipe; success also needs
  // the file's flush to succeed.
  return started && tw::WaitProcess(pid, exitCode) && exitCode == 0 && file.flush();
}

bool RunFfmpegThroughPipe(const std::string& arguments, const std::string& out) {
  // The trailing "-" sends ffmpeg's output to standard output, so the arguments must choose the
  // format with -f.
  return RunIntoPipe("/usr/bin/ffmpeg", Cat(Cat(Base(), Split(arguments)), {"-"}), out);
}

namespace {

// One EBML element: its id, the length of its id and size fields, and the
// size of its data.
struct Element {
  std::uint64_t id = 0;
  std::size_t header = 0;
  std::uint64_t size = 0;
};

// Length of an EBML variable-size integer from its leading zero bits: 0x80 gives 1, 0x40 gives 2,
// 0x1A gives 4, and a zero byte gives 9.
int VintLength(unsigned char first) {
  int n = 1;
  while (n <= 8 && !(first & (0x80 >> (n - 1)))) ++n;
  return n;
}

bool ReadElement(const std::string& d, std::size_t pos, Element& e) {
  if (pos >= d.size()) return false;
  const int idLength = VintLength(static_cast<unsigned char>(d[pos]));
  // IDs are at most 4 bytes, and at least one byte must follow for the size field.
  if (idLength > 4 || pos + idLength >= d.size()) return false;
  e.id = 0;
  for (int k = 0; k < idLength; ++k) e.id = e.id << 8 | static_cast<unsigned char>(d[pos + k]);
  const std::size_t at = pos + idLength;
  const int sizeLength = VintLength(static_cast<unsigned char>(d[at]));
  if (sizeLength > 8 || at + sizeLength > d.size()) return false;
  // The mask drops the length marker bit: a size byte 0x82 gives 2, and for an 8-byte size the
  // first byte adds nothing.
  e.size = static_cast<unsigned char>(d[at]) & (0xFF >> sizeLength);
  for (int k = 1; k < sizeLength; ++k) e.size = e.size << 8 | static_cast<unsigned char>(d[at + k]);
  e.header = static_cast<std::size_t>(idLength + sizeLength);
  // Rejects an element whose data would run past the end; the earlier bound check keeps this
  // subtraction from wrapping.
  return e.size <= d.size() - pos - e.header;
}

// A Void element over the whole element at `pos` (at least 9 bytes long).
void MakeVoid(std::string& d, std::size_t pos, const Element& e) {
  const std::uint64_t total = e.header + e.size;
  // The 9-byte Void header replaces the old header and eats into the data: a 12-byte element
  // becomes a Void with 3 zero bytes, still 12 in all.
  const std::uint64_t rest = total - 9;
  d[pos] = static_cast<char>(0xEC);
  d[pos + 1] = 0x01;  // an 8-byte size field
  // Seven big-endian bytes after the 0x01 marker hold the remaining size.
  for (int k = 0; k < 7; ++k) d[pos + 2 + k] = static_cast<char>(rest >> (8 * (6 - k)) & 0xFF);
  std::fill(d.begin() + static_cast<long>(pos + 9), d.begin() + static_cast<long>(pos + total), '\0');
}

}  // namespace

bool VoidMatroskaLength(const std::string& path) {
  constexpr std::uint64_t kSegment = 0x18538067, kInfo = 0x1549A966, kDuration = 0x4489, kTags = 0x1254C367;
  // The file must begin with one EBML header element followed directly by the Segment.
  std::string d = twtest::ReadFile(path);
  Element header, segment;
  if (!ReadElement(d, 0, header)) return false;
  const std::size_t segmentAt = header.header + header.size;
  if (!ReadElement(d, segmentAt, segment) || segment.id != kSegment) return false;
  bool voided = false;
  const std::size_t end = segmentAt + segment.header + segment.size;
  // Walks only the Segment's direct children; any element that cannot be read ends the whole edit
  // with false.
  for (std::size_t pos = segmentAt + segment.header; pos < end;) {
    Element child;
    if (!ReadElement(d, pos, child)) return false;
    if (child.id == kInfo) {
      for (std::size_t in = pos + child.header; in < pos + child.header + child.size;) {
        Element field;
        if (!ReadElement(d, in, field)) return false;
        // A Duration is voided only when it spans at least 9 bytes, the size of the Void header
        // written over it.
        if (field.id == kDuration && field.header + field.size >= 9) {
          MakeVoid(d, in, field);
          voided = true;
        }
        in += field.header + field.size;
      }
    } else if (child.id == kTags && child.header + child.size >= 9) {
      // Tags are voided too, but only a voided Duration counts toward the result.
      MakeVoid(d, pos, child);
    }
    pos += child.header + child.size;
  }
  // The file is rewritten only when a Duration was voided; otherwise the in-memory Tags change is
  // dropped.
  if (voided) twtest::WriteFile(path, d);
  return voided;
}

std::string WriteSilentWav(const std::string& path, std::uint32_t rate, std::uint32_t channels, std::uint32_t frames) {
  // 16-bit samples: 2 bytes per channel per frame.
  const std::uint32_t align = channels * 2;
  const std::string data(static_cast<std::size_t>(frames) * align, '\0');
  std::string out = "RIFF";
  auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size is the 36 header bytes after this field plus the data: 2 channels at 44100 Hz
  // for 100 frames gives align 4, 400 data bytes, 436 here and a byte rate of 176400.
  u32(36 + static_cast<std::uint32_t>(data.size()));
  out += "WAVEfmt ";
  // A 16-byte fmt chunk with format 1, plain PCM.
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * align);
  u16(align & 0xFFFF);
  u16(16);
  out += "data";
  u32(static_cast<std::uint32_t>(data.size()));
  out += data;
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // An empty string tells the caller the file could not be written.
  return file ? path : std::string();
}

}  // namespace fixtures

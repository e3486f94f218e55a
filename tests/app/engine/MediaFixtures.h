// Small media files made on demand with the ffmpeg program from lavfi
// sources, in one temporary folder per test program (removed at exit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// Path of the named fixture, generated on first use; empty on failure.
//   "clip.mp4"     H.264 320x240 25 fps + AAC 44.1 kHz stereo, 2 s, tags
//   "rotated.mp4"  clip.mp4 turned a quarter clockwise for display
//   "three.mkv"    one video and two audio streams
//   "tone.aac"     raw ADTS, 3 s
//   "notts.ts"     an MP3 under a transport-stream name
//   "tagged.mp3"   MP3 with a UTF-8 title and a GBK album
//   "cover.mp3"    MP3 with a JPEG cover picture
//   "clip.swf"     Flash with FLV1 video, 2 s
//   "data.mov"     a time-code data track only
//   "cut.mp4"      the first 2000 bytes of clip.mp4
std::string Path(const std::string& name);

// A fresh empty folder for one test.
std::string NewFolder();

// Writes a 16-bit PCM WAV of silence whose header claims this rate and
// channel count, however absurd (fields that overflow wrap as a careless
// writer's would); returns the path, empty on failure.
std::string WriteSilentWav(const std::string& path, std::uint32_t rate, std::uint32_t channels, std::uint32_t frames);

// Runs ffmpeg with these arguments (after "-v error -y"); true on exit code 0.
bool RunFfmpeg(const std::string& arguments_after_y);

// Runs a program (argv[0] first) whose standard output is a pipe and keeps
// what it writes in `out`: a file from a writer that cannot seek back to
// fill in its header, as a shell pipeline makes it. True on exit code 0.
bool RunIntoPipe(const std::string& program, const std::vector<std::string>& argv, const std::string& out);

// Runs ffmpeg with these arguments followed by "-", its output read through
// a pipe into `out`, as a recorder or a shell pipe writes a file: a writer
// that cannot seek back, so Matroska and WebM state no length.
bool RunFfmpegThroughPipe(const std::string& arguments_after_y, const std::string& out);

// Turns the Matroska file's Duration element and its Tags (where a muxer
// keeps per-track lengths) into Void elements of the same size, leaving a
// whole file that states no length anywhere; false when it has no Duration.
bool VoidMatroskaLength(const std::string& path);

}  // namespace fixtures

/*
 * Converts one listed file into its compressed output on a queue worker. Run claims the task
 * through a compare-exchange on state_. It then builds the source description from the stored
 * record, lets ChooseOutputFormat pick the output and MakeConvertParam turn that into engine
 * parameters. Compress checks the source, reserves an output name and converts into its part file,
 * and Run keeps or deletes that part and posts the done notice. Cancel can race with Run from
 * another thread; the two share cancelled_ and state_, so only one of them posts the done notice.
 */
#include "app/modules/audiovideo/audio/tasks/CaTaskCompress.h"

#include <sys/stat.h>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/OutputFile.h"
#include "app/core/files/PathText.h"
#include "app/core/text/FailCause.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/engine/FfmpegGlobal.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"

using namespace tw::core;
using namespace tw::engine;

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tw::modules::audiovideo {

namespace {

// Used only to compare the source and output extensions without regard to ASCII case.
std::wstring AsciiLowerText(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// Why a source cannot be converted before the engine sees it: gone, or not
// a plain file (a FIFO would wait for a writer). Empty when it may be tried.
std::wstring SourceProblem(const std::wstring& path) {
  // A path that cannot be turned into an OS path counts as a missing source.
  const auto os = ToOsPath(path);
  struct stat st {};
  if (!os || ::stat(os->c_str(), &st) != 0) return TrText(L"源文件不存在");
  if (!S_ISREG(st.st_mode)) return TrText(L"无法识别该文件格式");
  return {};
}

}  // namespace

// A null converter, which the center passes when it has no factory, falls back to the engine
// converter.
CaTaskCompress::CaTaskCompress(std::unique_ptr<ICaConverter> converter)
    : converter_(converter ? std::move(converter) : MakeEngineConverter()) {}

CaTaskCompress::~CaTaskCompress() = default;

// Channel counts and sample rates of 0 or less are passed as -1. The choice's value lands in one
// field by format: an OGG value of 3 becomes vorbisQuality 3, a FLAC value becomes flacLevel, an
// MP3 value of 128 becomes audioBitRate 128, and WAV sets none of them.
MCConvertParam CaTaskCompress::MakeConvertParam(const CaOutputChoice& choice) {
  MCConvertParam param;
  param.keepVideo = false;
  param.channels = choice.channels > 0 ? choice.channels : -1;
  param.sampleRate = choice.sampleRate > 0 ? choice.sampleRate : -1;
  if (choice.formatId == kCaFormatM4r) param.container = "ipod";
  param.allowStreamCopy = false;
  // The row's own encoder, so no container picks another (FLAC or PCM into
  // an MP4 file, for one).
  if (const char* name = CaFormatInfo::EncoderName(choice.formatId)) {
    EnsureFfmpegRegistered();
    // When this build knows no encoder by that name, the codec id keeps MCConvertParam's default.
    if (const AVCodec* encoder = avcodec_find_encoder_by_name(name)) param.codecIds[AVMEDIA_TYPE_AUDIO] = encoder->id;
  }
  if (choice.formatId == kCaFormatOgg)
    param.vorbisQuality = static_cast<int32_t>(choice.value);
  else if (choice.formatId == kCaFormatFlac)
    param.flacLevel = static_cast<int32_t>(choice.value);
  else if (choice.formatId != kCaFormatWav)
    param.audioBitRate = choice.value;
  return param;
}

// An outputType of 0 writes beside the source; any other value writes into settings.dir. With dir
// "C:/out" and the subfolder on, the result is "C:/out/TollwickZip/".
std::wstring CaTaskCompress::OutputFolder(const CaConvertParams& settings, const std::wstring& source, bool subfolder) {
  std::wstring folder = settings.outputType == 0 ? GetFolderOfPath(source, true) : settings.dir;
  folder = RemoveTrailingSlash(folder) + L"/";
  if (subfolder) folder += L"TollwickZip/";
  return folder;
}

bool CaTaskCompress::Run() {
  int expected = kCreated;
  // Cancelled before it ran: Cancel has reported it.
  if (!state_.compare_exchange_strong(expected, kRunning)) return true;

  // Without a store the record is empty, and Compress then fails on its empty path.
  const CaFileInfo record = store ? store->GetByKey(fileKey) : CaFileInfo{};
  CaOutputChoice source;
  source.channels = record.media.bestAudio.channels;
  source.sampleRate = record.media.bestAudio.sampleRate;
  // This is 0 when the stream tells nothing, and ChooseOutputFormat then counts it as the middle
  // of the row's choices.
  source.value = CaSourceBitRate(record.media.bestAudio);
  source.formatId = record.sourceFormatId;
  const CaOutputChoice choice = ChooseOutputFormat(source, settings);
  const MCConvertParam param = MakeConvertParam(choice);

  OutputFile output;
  int result = Compress(record, choice.formatId, param, output);
  // Only a finished run that passed the rules keeps its output; a failed,
  // stopped or refused one leaves neither the reserved name nor a part.
  if (!record.tempWavPath.empty()) ShellDeleteFile(record.tempWavPath);
  // A cancel from here on comes too late: the run is reported as it ended.
  const int cancelled = cancelled_.load();
  std::wstring kept;
  // When the output was kept, a commit that yields no name turns a success into a failure. When no
  // output was reserved, nothing is kept and the result stands as it is.
  if (!output.empty() && (result != 0 || cancelled)) {
    ShellDeleteFile(output.partPath);
  } else if (!output.empty()) {
    kept = CommitOutputFile(output);
    if (kept.empty()) {
      resultText_ = TrText(L"输出路径错误");
      result = kCaTaskFailed;
    }
  }
  PostResult(kept, result, cancelled);
  return true;
}

// Each early failure sets the text that PostResult reports. Cancel is checked before the
// preparation and again just before the engine starts.
int CaTaskCompress::Compress(const CaFileInfo& record, int formatId, const MCConvertParam& param, OutputFile& output) {
  const std::wstring sourcePath = record.media.path;
  if (sourcePath.empty()) return kCaTaskFailed;
  if (cancelled_.load()) return kCaTaskFailed;
  std::wstring input = sourcePath;
  if (record.hasTempWav) {
    CaFileInfo copy = record;
    // PrepareInput takes a modifiable record, so a copy is passed. A failure caused by a cancel
    // leaves the text empty.
    if (!PrepareInput(copy, record.tempWavPath)) {
      resultText_ = cancelled_.load() ? std::wstring() : TrText(L"无法识别该文件格式");
      return kCaTaskFailed;
    }
    input = record.tempWavPath;
  }
  // The started notice names the converted input, which for a temp WAV is that WAV, while the done
  // notice names fileKey.
  auto started = std::make_unique<CaTaskNotify>();
  started->file = input;
  PostTaskNotify(window, UM_AUDIO_FILE_STARTED, std::move(started));

  if (std::wstring problem = SourceProblem(input); !problem.empty()) {
    resultText_ = std::move(problem);
    return kCaTaskFailed;
  }
  // The folder and file name come from fileKey, not from the input, so a temp WAV neither moves
  // nor renames the output.
  const std::wstring folder = OutputFolder(settings, fileKey, outputSubfolder);
  CreateFolderPath(folder);
  output = ReserveOutputFile(folder, GetFileNameNoExt(fileKey), CaFormatInfo::FromId(formatId).extension);
  if (output.empty()) {
    resultText_ = TrText(L"输出路径错误");
    return kCaTaskFailed;
  }
  if (cancelled_.load()) return kCaTaskFailed;
  // Written under its part name; Run gives it the output's name when it is kept.
  const std::wstring& part = output.partPath;
  int result = Convert(input, part, param);
  if (result == 0) {
    const std::uint64_t outSize = GetFileSizeByPath(part);
    const std::uint64_t sourceSize = record.media.fileSize > 0 ? static_cast<std::uint64_t>(record.media.fileSize)
                                                               : GetFileSizeByPath(sourcePath);
    // A bigger output counts as no gain. In the same format, such as a 5 MB MP3 that comes out at
    // 6 MB, the source is copied over the part. In another format the run fails as not smaller. A
    // stored size of 0 is replaced by the size on disk.
    if (outSize > sourceSize) {
      if (AsciiLowerText(GetPathExtension(fileKey)) == AsciiLowerText(output.extension)) {
        // No gain in the same format: the output becomes a copy of the source.
        if (!CopyFileReplace(sourcePath, part)) {
          resultText_ = TrText(L"压缩失败");
          result = kCaTaskFailed;
        }
      } else {
        resultText_ = FailCauseText(FailCause::NotSmaller);
        result = kCaTaskFailed;
      }
    }
  } else if (resultText_.empty()) {
    // The converter's message is used only when no earlier step has set a text.
    resultText_ = TrText(Utf8ToWideA(converter_->ErrorMessage()));
    if (resultText_.empty()) resultText_ = TrText(L"压缩失败");
  }
  return result;
}

// An empty UTF-8 path fails here, so the engine is never called with it.
int CaTaskCompress::Convert(const std::wstring& input, const std::wstring& output, const MCConvertParam& param) {
  const std::string in = WideToUtf8(input);
  const std::string out = WideToUtf8(output);
  if (in.empty() || out.empty()) {
    resultText_ = TrText(in.empty() ? L"源文件不存在" : L"输出路径错误");
    return kCaTaskFailed;
  }
  return converter_->Convert(in, out, param, progressSink);
}

// state_ becomes done before the notice is posted, so a later Cancel's compare-exchange fails and
// it does not report the task again.
void CaTaskCompress::PostResult(const std::wstring& output, int result, int cancelled) {
  state_.store(kDone);
  auto done = std::make_unique<CaTaskNotify>();
  done->file = fileKey;
  done->outputPath = output;
  done->cancelled = cancelled;
  done->result = result;
  done->message = resultText_;
  PostTaskNotify(window, UM_AUDIO_FILE_DONE, std::move(done));
}

// The flag is set and the converter and preparation are stopped first, so a Run already under way
// sees the cancel. The done notice is posted here only when Run had not yet claimed the task;
// otherwise Run posts it.
bool CaTaskCompress::Cancel() {
  cancelled_.store(1);
  converter_->Stop();
  StopPreparing();
  int expected = kCreated;
  if (state_.compare_exchange_strong(expected, kDone)) {
    auto done = std::make_unique<CaTaskNotify>();
    done->file = fileKey;
    done->cancelled = 1;
    PostTaskNotify(window, UM_AUDIO_FILE_DONE, std::move(done));
  }
  return true;
}

}  // namespace tw::modules::audiovideo

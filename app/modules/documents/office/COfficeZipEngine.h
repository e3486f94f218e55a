#pragma once
// Makes Word, Excel, PowerPoint and Visio packages smaller: each job unpacks
// its package through the 7-Zip front's safe writer into a private job
// folder, recompresses the JPEG and PNG pictures of the part folders'
// "media" folders, and packs the folder again as a zip at the level the
// strength gives. Everything is reported through the callbacks, all of them
// on the caller's thread; the pictures of a package are recompressed on a
// small pool that is joined before the package is packed, and the owner may
// ask the engine to stop from another thread.
#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace tw::modules::documents {

// Failure codes of the engine (the archive front's own codes are positive).
inline constexpr int kOfficeNoJobs = 0;
inline constexpr int kOfficeUnsupported = -1;
inline constexpr int kOfficeEncrypted = -2;
inline constexpr int kOfficeOutputPath = -3;
inline constexpr int kOfficeTempFolder = -4;
inline constexpr int kOfficeDiskSpace = -5;
inline constexpr int kOfficeInternal = -6;

class COfficeZipEngine {
 public:
  using OverallProgress = std::function<void(double fraction, int done, int count)>;
  using JobProgress = std::function<void(double percent, int wholePercent, int scale, const std::wstring& input)>;
  using JobStarted = std::function<void(const std::wstring& input)>;
  using Failure = std::function<void(int code, const std::wstring& message, const std::wstring& input)>;

  void SetOverallProgress(OverallProgress f) { overall_ = std::move(f); }
  void SetJobProgress(JobProgress f) { jobProgress_ = std::move(f); }
  void SetJobStarted(JobStarted f) { jobStarted_ = std::move(f); }
  void SetFailure(Failure f) { failure_ = std::move(f); }

  // A supported, unencrypted package of a size the engine may unpack, whose
  // entries are plain files and folders inside it? Refusals other than "no
  // part folder" are reported.
  bool CheckDocument(const std::wstring& input);
  // Checks the document and records the job (a later job for the same
  // input replaces the earlier output); relative paths are taken from the
  // current folder, here and once.
  bool AddJob(const std::wstring& input, const std::wstring& output);
  void Run();

  // 1..100, larger is stronger; written before Run.
  void SetStrength(int strength) { strength_.store(strength); }
  int Strength() const { return strength_.load(); }
  // Asks a running job to stop at its next step; safe from any thread.
  void Stop() { stop_.store(true); }
  bool Stopped() const { return stop_.load(); }

  // Where job folders are made: the data home's "TWZip/tempOffice/".
  static std::wstring TempRoot();

 private:
  // One job; false when it ended without reaching its end (it is then not counted).
  bool RunJob(const std::wstring& input, const std::wstring& output, const std::wstring& root);
  // Steps 8 on of a job, inside its job folder; false on a stop or a failure already reported.
  bool UnpackRecompressPack(const std::wstring& input, const std::wstring& output, const std::wstring& folder);
  void Progress(double percent, const std::wstring& input) const;
  void Fail(int code, const std::wstring& message, const std::wstring& input) const;

  OverallProgress overall_;
  JobProgress jobProgress_;
  JobStarted jobStarted_;
  Failure failure_;
  std::map<std::wstring, std::wstring> jobs_;
  std::atomic<int> strength_{50};
  std::atomic<bool> stop_{false};
};

}  // namespace tw::modules::documents

#pragma once
// Reads one listed file's media information into its record. The task
// center runs it on the thread that adds the file; a file that cannot be
// read leaves the store.
#include <atomic>
#include <string>

#include "app/modules/audiovideo/audio/tasks/ICaTaskBase.h"

namespace tw::modules::audiovideo {

class CaTaskCenter;

class CaTaskGetAudioInfo : public ICaTaskBase {
 public:
  // `center` null: ReadInfo reads nothing and answers true.
  CaTaskGetAudioInfo(const std::wstring& path, CaTaskCenter* center);

  // True when the file was read (or had been read before) and is listed.
  bool ReadInfo();
  bool Run() override;     // ReadInfo; true whatever it read
  bool Cancel() override;  // clears the run flag and stops a read under way; false

 private:
  CaTaskCenter* center_;
  std::atomic<std::uint8_t> run_{1};
};

}  // namespace tw::modules::audiovideo

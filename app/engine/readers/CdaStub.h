// The 44-byte ".cda" stub that names one track of an audio CD.
#pragma once

#include <cstdint>
#include <string>

namespace tw::engine {

struct CdaStub {
  uint32_t riff_tag = 0;
  uint32_t cdda_tag = 0;
  uint32_t fmt_tag = 0;
  uint16_t version = 0;
  uint16_t track_number = 0;
  uint32_t volume_serial = 0;
  uint32_t start_sector = 0;
  uint32_t length_sectors = 0;
  uint8_t start_msf[3] = {};   // frame, second, minute
  uint8_t length_msf[3] = {};  // frame, second, minute

  // Reads the stub's fields; false when the file cannot be read whole.
  bool Read(const std::string& path);
  // The three tags are "RIFF", "CDDA" and "fmt ".
  bool HasCdaTags() const;
};

}  // namespace tw::engine

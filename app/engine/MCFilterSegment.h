// A piece of filter description with its open labels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tw::engine {

struct MCFilterSegment {
  // +1 for every use of a label as a filter input, -1 for every use as an output.
  std::map<std::string, int32_t> labels;
  std::string description;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

}  // namespace tw::engine

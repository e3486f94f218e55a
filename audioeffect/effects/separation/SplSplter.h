// One loaded two-stem separation model: a TensorFlow SavedModel with the tag
// "serve", the input "Placeholder" ([frames, 2] float) and one output per
// stem, named in the model table.
#pragma once

#include "audioeffect/effects/separation/TensorflowApi.h"

#include <memory>
#include <string>

namespace ae {

struct SeparationModel {
  const char* name;
  int outputs;
  const char* output_names[5];
  const char* labels[5];  // carried as data only
};

// The table entry of that name, null when there is none.
const SeparationModel* FindModel(const std::string& name);

class SplSplter {
public:
  ~SplSplter();
  SplSplter(const SplSplter&) = delete;
  SplSplter& operator=(const SplSplter&) = delete;

  // The model at `path` loaded, or null when libtensorflow is absent or the
  // model does not load (the reason goes to the debug output).
  static std::unique_ptr<SplSplter> Load(const std::string& path);

  // Separates n stereo float frames in place: stem 0 keeps the vocals, any
  // other the accompaniment. Returns n, or -1 when the run fails or the model
  // answers fewer frames than it was given (the buffer is then unchanged).
  int Run(float* frames, int n, int stem);

private:
  SplSplter(const tf::Api* api, const SeparationModel* model);

  const tf::Api* api_;
  const SeparationModel* model_;
  TF_Status* status_ = nullptr;
  TF_Graph* graph_ = nullptr;
  TF_SessionOptions* options_ = nullptr;
  TF_Buffer* run_options_ = nullptr;
  TF_Buffer* meta_graph_ = nullptr;
  TF_Session* session_ = nullptr;
};

}  // namespace ae

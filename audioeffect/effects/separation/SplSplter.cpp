/*
 * Holds one loaded TensorFlow session and runs it over a stereo float buffer in place. `Load`
 * binds the library, allocates the handles, and loads the SavedModel into the graph. `Run` looks
 * up the input and the two stem outputs by name, wraps the caller's frames as a tensor, and copies
 * the chosen output back. The destructor releases everything `Load` made, so each early null
 * return of `Load` frees what it had allocated.
 */
#include "audioeffect/effects/separation/SplSplter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ae {

namespace {

// Output names are indexed like the labels; `Run` reads only the first two.
const SeparationModel kModels[] = {
    {"2stems", 2, {"strided_slice_23", "strided_slice_13", nullptr, nullptr, nullptr},
     {"伴奏", "人声", nullptr, nullptr, nullptr}},
};

// A failing close or delete is tried again, but not forever.
constexpr int kReleaseTries = 3;

// A no-op deallocator: the input tensor borrows the caller's frames and never frees them, and it
// is deleted before `Run` returns.
void KeepBuffer(void*, size_t, void*) {}

}  // namespace

const SeparationModel* FindModel(const std::string& name) {
  for (const SeparationModel& model : kModels) {
    if (name == model.name) return &model;
  }
  return nullptr;
}

SplSplter::SplSplter(const tf::Api* api, const SeparationModel* model) : api_(api), model_(model) {
  status_ = api_->NewStatus();
  graph_ = api_->NewGraph();
  options_ = api_->NewSessionOptions();
  run_options_ = api_->NewBuffer();
  meta_graph_ = api_->NewBuffer();
}

SplSplter::~SplSplter() {
  if (session_) {
    // Closing and deleting are each retried up to three times and stop at the first `OK` status.
    // The session goes before the options and the graph it was built from.
    for (int i = 0; i < kReleaseTries; ++i) {
      api_->CloseSession(session_, status_);
      if (api_->GetCode(status_) == tf::kOk) break;
    }
    for (int i = 0; i < kReleaseTries; ++i) {
      api_->DeleteSession(session_, status_);
      if (api_->GetCode(status_) == tf::kOk) break;
    }
  }
  if (options_) api_->DeleteSessionOptions(options_);
  if (graph_) api_->DeleteGraph(graph_);
  if (run_options_) api_->DeleteBuffer(run_options_);
  if (meta_graph_) api_->DeleteBuffer(meta_graph_);
  if (status_) api_->DeleteStatus(status_);
}

std::unique_ptr<SplSplter> SplSplter::Load(const std::string& path) {
  const tf::Api* api = tf::Load();
  if (!api) {
    std::fprintf(stderr, "vocal separation: libtensorflow is not available\n");
    return nullptr;
  }
  std::unique_ptr<SplSplter> splitter(new SplSplter(api, FindModel("2stems")));
  // The constructor's allocations are not checked, so any null handle refuses the splitter here.
  if (!splitter->status_ || !splitter->graph_ || !splitter->options_ || !splitter->run_options_ ||
      !splitter->meta_graph_) {
    return nullptr;
  }
  const char* tags[] = {"serve"};
  splitter->session_ = api->LoadSessionFromSavedModel(
      splitter->options_, splitter->run_options_, path.c_str(), tags, 1, splitter->graph_,
      splitter->meta_graph_, splitter->status_);
  if (!splitter->session_ || api->GetCode(splitter->status_) != tf::kOk) {
    std::fprintf(stderr, "vocal separation: the model does not load\n");
    // A session that came back with an error status is still released.
    return nullptr;
  }
  return splitter;
}

int SplSplter::Run(float* frames, int n, int stem) {
  if (!session_ || !model_ || n < 1) return -1;
  TF_Operation* input_op = api_->GraphOperationByName(graph_, "Placeholder");
  TF_Output outputs[2];
  for (int i = 0; i < 2; ++i) {
    outputs[i] = {api_->GraphOperationByName(graph_, model_->output_names[i]), 0};
    if (!outputs[i].oper) return -1;
  }
  if (!input_op) return -1;
  const TF_Output input{input_op, 0};
  // The input tensor is [n, 2] floats, so with n = 441000 it covers 3528000 bytes of `frames`.
  const int64_t dims[2] = {n, 2};
  const size_t bytes = static_cast<size_t>(n) * 2 * sizeof(float);
  TF_Tensor* in_tensor = api_->NewTensor(tf::kFloat, dims, 2, frames, bytes, KeepBuffer, nullptr);
  if (!in_tensor) return -1;
  TF_Tensor* results[2] = {nullptr, nullptr};
  api_->SessionRun(session_, nullptr, &input, &in_tensor, 1, outputs, results, 2, nullptr, 0,
                   nullptr, status_);
  int result = -1;
  if (api_->GetCode(status_) == tf::kOk) {
    // Stem 0 takes the second output and any other stem takes the first.
    TF_Tensor* chosen = results[stem == 0 ? 1 : 0];
    // An output smaller than the input is refused, so a short answer leaves `frames` untouched and
    // returns -1.
    if (chosen && api_->TensorData(chosen) && api_->TensorByteSize(chosen) >= bytes) {
      std::memcpy(frames, api_->TensorData(chosen), bytes);
      result = n;
    }
  }
  // Both outputs and the input tensor are deleted on every path that reaches the run.
  api_->DeleteTensor(in_tensor);
  for (TF_Tensor* t : results) {
    if (t) api_->DeleteTensor(t);
  }
  return result;
}

}  // namespace ae

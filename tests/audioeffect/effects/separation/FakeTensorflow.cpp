// A stand-in for libtensorflow with the functions the separation effect
// binds. Its "model" is any folder holding saved_model.pb; it answers the
// accompaniment as the input times 0.25 and the vocals as the input times
// 0.75. A file "fail" in the folder makes every run fail; a file "short"
// makes the outputs half as long as the input.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Exports each function with C linkage and default visibility, so dlsym finds it by its plain
// name.
#define FAKE_API extern "C" __attribute__((visibility("default")))

struct TF_Status {
  int code = 0;
};
struct TF_Graph {
  // Three ints whose addresses serve as distinct handles for the three names
  // TF_GraphOperationByName knows.
  int operations[3] = {};
};
struct TF_SessionOptions {};
struct TF_Buffer {};
// Set once at load from marker files in the model folder; a marker added after loading does not
// affect that session.
struct TF_Session {
  bool fail = false;
  bool shorten = false;
};
struct TF_Operation;
// data points either at the caller's buffer, which is freed through release, or into owned for
// tensors that TF_SessionRun makes.
struct TF_Tensor {
  std::vector<int64_t> dims;
  void* data;
  size_t bytes;
  void (*release)(void*, size_t, void*);
  void* arg;
  std::vector<float> owned;
};
struct TF_Output {
  TF_Operation* oper;
  int index;
};

namespace {

// Holds the first input dimension of every run, in call order, for the whole process; FakeTfRuns
// exposes it.
std::vector<long long> g_runs;

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

FAKE_API TF_Status* TF_NewStatus() { return new TF_Status; }
FAKE_API void TF_DeleteStatus(TF_Status* s) { delete s; }
FAKE_API int TF_GetCode(const TF_Status* s) { return s->code; }
FAKE_API TF_Graph* TF_NewGraph() { return new TF_Graph; }
FAKE_API void TF_DeleteGraph(TF_Graph* g) { delete g; }
FAKE_API TF_SessionOptions* TF_NewSessionOptions() { return new TF_SessionOptions; }
FAKE_API void TF_DeleteSessionOptions(TF_SessionOptions* o) { delete o; }
FAKE_API TF_Buffer* TF_NewBuffer() { return new TF_Buffer; }
FAKE_API void TF_DeleteBuffer(TF_Buffer* b) { delete b; }

FAKE_API TF_Session* TF_LoadSessionFromSavedModel(const TF_SessionOptions*, const TF_Buffer*,
                                                  const char* dir, const char* const* tags,
                                                  int ntags, TF_Graph*, TF_Buffer*,
                                                  TF_Status* status) {
  const std::string folder = dir;
  // Loading needs exactly the one tag serve and a saved_model.pb in the folder; anything else
  // returns a null session.
  if (ntags != 1 || std::strcmp(tags[0], "serve") != 0 || !Exists(folder + "/saved_model.pb")) {
    status->code = 5;  // NOT_FOUND
    return nullptr;
  }
  status->code = 0;
  auto* session = new TF_Session;
  session->fail = Exists(folder + "/fail");
  session->shorten = Exists(folder + "/short");
  return session;
}

FAKE_API void TF_CloseSession(TF_Session*, TF_Status* status) { status->code = 0; }
FAKE_API void TF_DeleteSession(TF_Session* session, TF_Status* status) {
  delete session;
  status->code = 0;
}

FAKE_API TF_Operation* TF_GraphOperationByName(TF_Graph* graph, const char* name) {
  const char* known[] = {"Placeholder", "strided_slice_23", "strided_slice_13"};
  for (int i = 0; i < 3; ++i) {
    // The name's position in known picks the slot, so each name maps to the same handle on every
    // call for one graph.
    if (std::strcmp(name, known[i]) == 0) return reinterpret_cast<TF_Operation*>(&graph->operations[i]);
  }
  return nullptr;
}

FAKE_API TF_Tensor* TF_NewTensor(int, const int64_t* dims, int ndims, void* data, size_t bytes,
                                 void (*release)(void*, size_t, void*), void* arg) {
  return new TF_Tensor{std::vector<int64_t>(dims, dims + ndims), data, bytes, release, arg, {}};
}

FAKE_API void TF_DeleteTensor(TF_Tensor* t) {
  // Tensors made by TF_SessionRun have no release callback; their data goes with owned when the
  // tensor is deleted.
  if (t->release) t->release(t->data, t->bytes, t->arg);
  delete t;
}
FAKE_API void* TF_TensorData(const TF_Tensor* t) { return t->data; }
FAKE_API size_t TF_TensorByteSize(const TF_Tensor* t) { return t->bytes; }

FAKE_API void TF_SessionRun(TF_Session* session, const TF_Buffer*, const TF_Output*,
                            TF_Tensor* const* inputs, int ninputs, const TF_Output*,
                            TF_Tensor** values, int noutputs, const TF_Operation* const*, int,
                            TF_Buffer*, TF_Status* status) {
  const TF_Tensor* in = inputs[0];
  // Recorded before the checks, so failing runs are counted too; an input with no dimensions
  // records -1.
  g_runs.push_back(in->dims.empty() ? -1 : in->dims[0]);
  if (session->fail || ninputs != 1 || in->dims.size() != 2 || in->dims[1] != 2) {
    status->code = 13;  // INTERNAL
    return;
  }
  const size_t values_in = in->bytes / sizeof(float);
  // With shorten, the byte size halves while dims still report the input's frames. For example,
  // 882000 frames in are 1764000 floats, and 882000 floats come out.
  const size_t values_out = session->shorten ? values_in / 2 : values_in;
  const auto* samples = static_cast<const float*>(in->data);
  for (int i = 0; i < noutputs; ++i) {
    // Output 0 is the input times 0.25; every later output is the input times 0.75.
    const float factor = i == 0 ? 0.25f : 0.75f;
    auto* t = new TF_Tensor{{in->dims[0], 2}, nullptr, values_out * sizeof(float), nullptr, nullptr, {}};
    t->owned.resize(values_out);
    for (size_t k = 0; k < values_out; ++k) t->owned[k] = samples[k] * factor;
    // Taken after resize, so the pointer stays valid for the tensor's life.
    t->data = t->owned.data();
    values[i] = t;
  }
  status->code = 0;
}

// For the tests: the frame counts of every run so far.
FAKE_API const long long* FakeTfRuns(size_t* count) {
  *count = g_runs.size();
  // The pointer is valid only until the next run appends to the vector.
  return g_runs.data();
}

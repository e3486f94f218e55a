// The part of libtensorflow's C interface the separation effect uses. The
// library is opened by name on first use and never linked, so a system
// without it runs everything else; its functions are looked up once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
struct TF_Status;
struct TF_Graph;
struct TF_SessionOptions;
struct TF_Buffer;
struct TF_Session;
struct TF_Operation;
struct TF_Tensor;
struct TF_Output {
  TF_Operation* oper;
  int index;
};
}

namespace ae::tf {

constexpr int kFloat = 1;  // TF_FLOAT
constexpr int kOk = 0;     // TF_OK

struct Api {
  TF_Status* (*NewStatus)();
  TF_Graph* (*NewGraph)();
  TF_SessionOptions* (*NewSessionOptions)();
  TF_Buffer* (*NewBuffer)();
  TF_Session* (*LoadSessionFromSavedModel)(const TF_SessionOptions*, const TF_Buffer*, const char*,
                                           const char* const*, int, TF_Graph*, TF_Buffer*,
                                           TF_Status*);
  TF_Operation* (*GraphOperationByName)(TF_Graph*, const char*);
  TF_Tensor* (*NewTensor)(int, const int64_t*, int, void*, size_t,
                          void (*)(void*, size_t, void*), void*);
  void (*SessionRun)(TF_Session*, const TF_Buffer*, const TF_Output*, TF_Tensor* const*, int,
                     const TF_Output*, TF_Tensor**, int, const TF_Operation* const*, int,
                     TF_Buffer*, TF_Status*);
  int (*GetCode)(const TF_Status*);
  void* (*TensorData)(const TF_Tensor*);
  size_t (*TensorByteSize)(const TF_Tensor*);
  void (*DeleteTensor)(TF_Tensor*);
  void (*CloseSession)(TF_Session*, TF_Status*);
  void (*DeleteSession)(TF_Session*, TF_Status*);
  void (*DeleteSessionOptions)(TF_SessionOptions*);
  void (*DeleteGraph)(TF_Graph*);
  void (*DeleteBuffer)(TF_Buffer*);
  void (*DeleteStatus)(TF_Status*);
};

// The bound functions, or null when the library is absent or lacks one of
// them. The first call opens the library; later calls answer the same.
const Api* Load();

// The file names tried in order, for tests that bring a stand-in library;
// takes effect only before the first Load.
void SetLibraryNames(const std::string& names_colon_separated);

}  // namespace ae::tf

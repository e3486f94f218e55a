/*
 * Loads libtensorflow at run time and binds its C functions into one table shared by the process.
 * Everything happens under one mutex. The first `Load` tries each colon-separated name in order
 * and keeps the first library that provides every function. Later calls return that result,
 * including a failure, without trying again.
 */
#include "audioeffect/effects/separation/TensorflowApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <sstream>

namespace ae::tf {

namespace {

std::mutex g_mutex;
// Guarded by g_mutex.
std::string g_names = "libtensorflow.so.2:libtensorflow.so";
// Set by the first `Load`, whether or not it succeeds, which also freezes `g_names`.
bool g_tried = false;
Api g_api{};
bool g_ready = false;

template <typename F>
bool Bind(void* library, const char* name, F*& target) {
  target = reinterpret_cast<F*>(dlsym(library, name));
  if (!target) std::fprintf(stderr, "libtensorflow lacks %s\n", name);
  return target != nullptr;
}

// Stops at the first missing function, after `Bind` has logged its name.
bool BindAll(void* lib, Api& api) {
  return Bind(lib, "TF_NewStatus", api.NewStatus) && Bind(lib, "TF_NewGraph", api.NewGraph) &&
         Bind(lib, "TF_NewSessionOptions", api.NewSessionOptions) &&
         Bind(lib, "TF_NewBuffer", api.NewBuffer) &&
         Bind(lib, "TF_LoadSessionFromSavedModel", api.LoadSessionFromSavedModel) &&
         Bind(lib, "TF_GraphOperationByName", api.GraphOperationByName) &&
         Bind(lib, "TF_NewTensor", api.NewTensor) && Bind(lib, "TF_SessionRun", api.SessionRun) &&
         Bind(lib, "TF_GetCode", api.GetCode) && Bind(lib, "TF_TensorData", api.TensorData) &&
         Bind(lib, "TF_TensorByteSize", api.TensorByteSize) &&
         Bind(lib, "TF_DeleteTensor", api.DeleteTensor) &&
         Bind(lib, "TF_CloseSession", api.CloseSession) &&
         Bind(lib, "TF_DeleteSession", api.DeleteSession) &&
         Bind(lib, "TF_DeleteSessionOptions", api.DeleteSessionOptions) &&
         Bind(lib, "TF_DeleteGraph", api.DeleteGraph) &&
         Bind(lib, "TF_DeleteBuffer", api.DeleteBuffer) &&
         Bind(lib, "TF_DeleteStatus", api.DeleteStatus);
}

}  // namespace

void SetLibraryNames(const std::string& names_colon_separated) {
  std::lock_guard lock(g_mutex);
  if (!g_tried) g_names = names_colon_separated;
}

const Api* Load() {
  std::lock_guard lock(g_mutex);
  if (g_tried) return g_ready ? &g_api : nullptr;
  g_tried = true;
  std::istringstream names(g_names);
  for (std::string name; std::getline(names, name, ':');) {
    // Stays loaded for the life of the process, as the bound pointers do.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) continue;
    // Binding goes into a local table, so `g_api` never holds a partial set from a library that
    // lacks a function.
    Api api{};
    if (BindAll(library, api)) {
      g_api = api;
      g_ready = true;
      break;
    }
    // A library missing any function is closed, and the next name is tried.
    dlclose(library);
  }
  return g_ready ? &g_api : nullptr;
}

}  // namespace ae::tf

// twgsrun: runs one Ghostscript job through the gsapi interface and reports
// its output lines and final code as records on standard output. The job runs
// in this separate program so that its owner can stop it at any moment by
// ending the process: the library offers no working way to interrupt a run.
//
// Usage: twgsrun <interpreter arguments...>  (the first is the program name
// the interpreter sees). Standard input is never read.
#include <fcntl.h>
#include <ghostscript/iapi.h>
#include <unistd.h>

#include "CGsHelperSession.h"
#include "GsResultCode.h"

namespace {

int GSDLLCALL OnStdin(void*, char*, int) { return 0; }  // always end of input

int GSDLLCALL OnStdout(void* handle, const char* text, int length) {
  if (length > 0) static_cast<tw::CGsHelperSession*>(handle)->Output('O', {text, static_cast<size_t>(length)});
  return length;
}

int GSDLLCALL OnStderr(void* handle, const char* text, int length) {
  if (length > 0) static_cast<tw::CGsHelperSession*>(handle)->Output('E', {text, static_cast<size_t>(length)});
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  // Records go to a private copy of standard output; descriptor 1 then points
  // at standard error, so a stray write by any library cannot break a record.
  int proto = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (proto < 0 || ::dup2(2, 1) < 0) return 2;
  tw::CGsHelperSession session(proto);

  if (argc < 2) {
    session.SendCode('R', tw::kGsHelperFailure);
    return 1;
  }

  void* instance = nullptr;
  int code = gsapi_new_instance(&instance, &session);
  if (code < 0) {
    session.SendCode('N', code);
    return 1;
  }
  code = gsapi_set_stdio_with_handle(instance, OnStdin, OnStdout, OnStderr, &session);
  if (code == 0) code = gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
  if (code == 0) code = gsapi_init_with_args(instance, argc - 1, argv + 1);
  code = tw::CombineGsExitCode(code, gsapi_exit(instance));
  gsapi_delete_instance(instance);

  session.Flush();
  session.SendCode('R', code);
  return session.Ok() && code == 0 ? 0 : 1;
}

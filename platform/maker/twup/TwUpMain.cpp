// TwUp: the updater's stand-in. It takes /appfile=, /ppid=, /urlbasemain=
// and /verinfo= (a value may keep one pair of double quotes), checks them
// and exits: there is nothing to download from. Exit status 0 when the
// arguments are sound, 2 otherwise.
#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

std::string Unquote(std::string v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

bool IsPositiveNumber(const std::string& v) {
  if (v.empty() || v.size() > 10) return false;
  for (char c : v)
    if (c < '0' || c > '9') return false;
  return std::stoull(v) > 0;
}

bool Fail(const std::string& why) {
  std::fprintf(stderr, "TwUp: %s\n", why.c_str());
  return false;
}

bool Check(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (arg.empty() || arg[0] != '/' || eq == std::string::npos) return Fail("not a /key=value argument: " + arg);
    const std::string key = arg.substr(0, eq);
    if (key != "/appfile" && key != "/ppid" && key != "/urlbasemain" && key != "/verinfo")
      return Fail("unknown key " + key);
    if (!args.emplace(key, Unquote(arg.substr(eq + 1))).second) return Fail("repeated key " + key);
  }
  if (args.size() != 4) return Fail("expected /appfile, /ppid, /urlbasemain and /verinfo");
  const std::string& app = args["/appfile"];
  struct stat st{};
  if (app.empty() || app[0] != '/' || ::stat(app.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Fail("/appfile is not an existing program file");
  if (!IsPositiveNumber(args["/ppid"])) return Fail("/ppid is not a process id");
  const std::string& base = args["/urlbasemain"];
  if (!base.empty() && base.rfind("https://", 0) != 0 && base.rfind("http://", 0) != 0)
    return Fail("/urlbasemain is not a web address");
  return true;
}

}  // namespace

int main(int argc, char** argv) { return Check(argc, argv) ? 0 : 2; }

// Handing an image command to the image program, which links the codecs and prediction.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "cli/Commands.h"

namespace {
char** GArgv = nullptr;
}

void SetCliArgv(char** argv) {
  GArgv = argv;
}

int RunInImageProgram(const TCliArgs&, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  out.flush();
  err.flush();
  std::cout.flush();
  std::cerr.flush();
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !GArgv) {
    err << "morvex2-cli: cannot find its own program file to start the image commands\n";
    return 2;
  }
  // Next to this program in a build tree, in the library folder once installed.
  const fs::path candidates[] = {self.parent_path() / MORVEX_CLI_IMAGES_NAME,
                                 self.parent_path() / MORVEX_CLI_IMAGES_INSTALLED};
  int why = ENOENT;
  for (const fs::path& p : candidates) {
    ::execv(p.c_str(), GArgv);
    if (errno != ENOENT) why = errno;
  }
  err << "morvex2-cli: cannot start the image commands' program " << MORVEX_CLI_IMAGES_NAME << " ("
      << std::strerror(why) << ")\n";
  return 2;
}

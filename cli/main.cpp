/*
 * Passes the arguments after the program name to CliMain, with stdout and stderr.
 */
#include <iostream>

#include "cli/Commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
#ifdef MORVEX_CLI_LEAN
  SetCliArgv(argv);
#endif
  const TCliArgs args(argv + 1, argv + argc);
  return CliMain(args, std::cout, std::cerr);
}

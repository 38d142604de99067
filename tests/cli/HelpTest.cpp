// Each command's help lists every option of its usage line, and its example runs as printed
// on a copy of the example data.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Commands.h"

namespace {

namespace fs = std::filesystem;

// Splits at runs of whitespace and knows no quoting, so an example argument that holds a space
// would arrive as two arguments; an empty line gives an empty list.
TCliArgs Words(const std::string& line) {
  std::istringstream in(line);
  TCliArgs words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(CliHelp, EveryCommandListsEachOptionOfItsUsageWithAnExample) {
  // Matches only long options: "--decimal=.|," yields "--decimal", while short options such as
  // "-o" and bare operands are not counted.
  const std::regex option("--[a-z-]+");
  for (const TCliCommand& c : CliCommands()) {
    std::ostringstream out, err;
    ASSERT_EQ(CliMain({c.Name, "--help"}, out, err), 0) << c.Name;
    const std::string help = out.str();
    // rfind from position 0 returns 0 only when the help text begins with this exact usage line,
    // so this is a prefix test.
    EXPECT_EQ(help.rfind(std::string("Usage: morvex2-cli ") + c.Usage + "\n", 0), 0u) << help;
    const std::string usage = c.Usage;
    int options = 0;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it, ++options) {
      const std::string name = it->str();
      // Each option must begin an indented line of the help, which is where the option list puts
      // its names.
      EXPECT_NE(help.find("\n  " + name), std::string::npos)
          << c.Name << " help does not list " << name << ":\n"
          << help;
    }
    EXPECT_GT(options, 0) << c.Name;
    EXPECT_NE(help.find("\nExample:\n  morvex2-cli " + std::string(c.Name) + " "),
              std::string::npos)
        << help;
  }
  std::ostringstream out, err;
  ASSERT_EQ(CliMain({"--help"}, out, err), 0);
  for (const TCliCommand& c : CliCommands())
    EXPECT_NE(out.str().find(std::string("Example: ") + c.Example), std::string::npos) << c.Name;
}

TEST(CliHelp, EveryExampleRunsOnTheExampleData) {
  const fs::path dir =
      fs::temp_directory_path() / ("morvex-cli-help-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(MORVEX_EXAMPLES_DIR))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
  const fs::path old = fs::current_path();
  // Examples name their files without a folder, so they run inside the copy and any file they
  // write lands there, not in the example data.
  fs::current_path(dir);
  for (const TCliCommand& c : CliCommands()) {
    TCliArgs words = Words(c.Example);
    ASSERT_GE(words.size(), 2u);
    ASSERT_EQ(words[0], "morvex2-cli");
    // CliMain takes the arguments after the program name.
    words.erase(words.begin());
    std::ostringstream out, err;
    const int rc = CliMain(words, out, err);
    if (std::string(c.Name) == "predict") {
      // Three example specimens cannot train a model: the command says how many it needs.
      EXPECT_NE(rc, 0);
      EXPECT_NE(err.str().find("10"), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(rc, 0) << c.Example << "\n" << err.str();
    }
    // An example may pass --decimal, which changes the separator for the whole process; resetting
    // it here lets the next example read periods again.
    SetDecimalSeparator('.');
  }
  EXPECT_TRUE(fs::exists(dir / "specimens.mxt"));
  EXPECT_TRUE(fs::exists(dir / "outlines.txt"));
  fs::current_path(old);
  fs::remove_all(dir);
}

TEST(CliHelp, VersionPrintsTheProgramVersion) {
  std::ostringstream out, err;
  EXPECT_EQ(CliMain({"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), "morvex2-cli 2.32\n");
}

}  // namespace

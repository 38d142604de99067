// A missing outside program skips the end-to-end tests on a developer's machine and fails
// them under CI.

#include <QtGlobal>
#include <optional>

#include "E2ETools.h"
#include "gtest/gtest.h"

namespace {

// Sets or clears CI for one test and puts the old value back.
class TCiVariable {
 public:
  explicit TCiVariable(const char* value) {
    if (qEnvironmentVariableIsSet("CI")) FOld = qgetenv("CI");
    if (value)
      qputenv("CI", value);
    else
      qunsetenv("CI");
  }
  ~TCiVariable() {
    if (FOld)
      qputenv("CI", *FOld);
    else
      qunsetenv("CI");
  }

 private:
  std::optional<QByteArray> FOld;
};

constexpr const char* kNoSuchTool = "morvex-no-such-tool-3f9c";

TEST(E2ETools, MissingToolFailsUnderCi) {
  TCiVariable ci("true");
  std::string missing;
  EXPECT_EQ(CheckTools({"sh", kNoSuchTool}, missing), TToolCheck::Fail);
  EXPECT_EQ(missing, kNoSuchTool);
}

TEST(E2ETools, MissingToolSkipsWithoutCi) {
  TCiVariable ci(nullptr);
  std::string missing;
  EXPECT_EQ(CheckTools({kNoSuchTool}, missing), TToolCheck::Skip);
}

TEST(E2ETools, PresentToolsPassEitherWay) {
  TCiVariable ci("1");
  std::string missing;
  EXPECT_EQ(CheckTools({"sh"}, missing), TToolCheck::Present);
  EXPECT_TRUE(missing.empty());
}

}  // namespace

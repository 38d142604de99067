#pragma once
// The outside programs the end-to-end tests drive. Where one is missing the test is skipped on
// a developer's machine but fails under CI (CI set): there the tools belong to the machine, and
// a skip would let the whole window round go untested unseen.

#include <QStandardPaths>
#include <QtGlobal>
#include <initializer_list>
#include <string>

enum class TToolCheck { Present, Skip, Fail };

// Whether every tool is on PATH; missing names the first one that is not.
inline TToolCheck CheckTools(std::initializer_list<const char*> tools, std::string& missing) {
  for (const char* tool : tools)
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      missing = tool;
      return qEnvironmentVariableIsSet("CI") ? TToolCheck::Fail : TToolCheck::Skip;
    }
  return TToolCheck::Present;
}

// In a test body: returns from it, skipped or failed, when a tool is missing.
#define MORVEX_REQUIRE_TOOLS(...)                                                \
  do {                                                                           \
    std::string missing_;                                                        \
    switch (CheckTools({__VA_ARGS__}, missing_)) {                               \
      case TToolCheck::Fail:                                                     \
        FAIL() << missing_ << " missing, and CI is set: install it or unset CI"; \
      case TToolCheck::Skip:                                                     \
        GTEST_SKIP() << missing_ << " missing";                                  \
      case TToolCheck::Present:                                                  \
        break;                                                                   \
    }                                                                            \
  } while (false)

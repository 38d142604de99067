/*
 * Tests a settings-file reader and writer against real files in a temporary folder that each test
 * gets anew. A test either starts with no file or writes raw text with WriteAll, then builds a
 * TIniFile on that path. It calls the object's read and write methods or the free helpers
 * ReadIniBool, ReadIniInt, WriteIniBoolText and WriteIniInt. It then checks the returned values,
 * or the exact bytes that ReadAll gets back. The expected texts pin down the on-disk form: CR LF
 * line ends, sections and keys matched without regard to case, foreign content kept, and which
 * helpers are strict or tolerant about values.
 */
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/ParamNames.h"
#include "gtest/gtest.h"
#include "model/Errors.h"

namespace {

// Reads in binary mode so CR LF pairs reach the comparisons unchanged instead of being translated.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, so it is flushed and closed at the end of this statement, before any
// TIniFile opens the path; binary mode keeps the bare \n line ends of the test inputs as given.
void WriteAll(const std::string& f, const std::string& text) {
  std::ofstream(f, std::ios::binary) << text;
}

class IniFileTest : public ::testing::Test {
 protected:
  // Path of a file inside this test's temporary folder; most tests share the default name.
  std::string Name(const std::string& n = "Morvex2.ini") {
    return FDir.filePath(QString::fromStdString(n)).toStdString();
  }
  // Removed with its contents when the fixture is destroyed, and gtest builds a fresh fixture per
  // test, so every test starts with an empty folder.
  QTemporaryDir FDir;
};

// Reading never creates the file: defaults come back and the path still does not exist until the
// first write, which then writes only that one section and key.
TEST_F(IniFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadString("Config", "DecimalChar", "x"), "x");
  EXPECT_EQ(ini.ReadInteger("Options", "Cursor", 7), 7);
  EXPECT_TRUE(ini.ReadBool("Options", "FitImage", true));
  EXPECT_FALSE(std::filesystem::exists(Name()));
  ini.WriteInteger("Options", "Cursor", 3);
  // Even the first write into a new file ends each line in CR LF.
  EXPECT_EQ(ReadAll(Name()), "[Options]\r\nCursor=3\r\n");
}

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutRegardToCase) {
  // The section and key names are spelled with cases that differ from the ones used to read them
  // below.
  WriteAll(Name(), "[options]\nlmCOLOR=4711\n[CONFIG]\ndecimalchar=,\n");
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadInteger("Options", "LMcolor", 0), 4711);
  EXPECT_EQ(ini.ReadString("Config", "DecimalChar", "."), ",");
  // Writing with yet another case must replace the existing key in place; a second TIniFile reads
  // the file anew, so the check is on the disk contents and not on memory.
  ini.WriteString("OPTIONS", "LMCOLOR", "12");
  TIniFile again(Name());
  EXPECT_EQ(again.ReadInteger("options", "lmcolor", 0), 12);
  // One key, not two.
  EXPECT_EQ(ReadAll(Name()).find("LMCOLOR"), std::string::npos);
}

// A write touches only its own key: a hand-written comment, a foreign section and a blank line
// survive, the changed value stays in its place after Other, and a new section is appended whole.
TEST_F(IniFileTest, UnknownSectionsKeysAndCommentsAreKept) {
  WriteAll(Name(),
           "; made by hand\r\n[Mine]\r\nColour=blue\r\n\r\n[Options]\r\nOther=5\r\nLMsize=3\r\n");
  TIniFile ini(Name());
  ini.WriteInteger("Options", "LMsize", 9);
  ini.WriteString("Files", "Directory", "/data");
  const std::string text = ReadAll(Name());
  EXPECT_NE(text.find("; made by hand\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Mine]\r\nColour=blue\r\n"), std::string::npos);
  EXPECT_NE(text.find("Other=5\r\nLMsize=9\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Files]\r\nDirectory=/data\r\n"), std::string::npos);
}

// Fixes the spellings: the object's WriteBool gives 1 and 0, WriteIniBoolText gives True and
// False, WriteIniInt writes the signed decimal, and all keys stay in call order within the one
// section.
TEST_F(IniFileTest, ValuesAreWrittenInTheirExactForms) {
  TIniFile ini(Name());
  ini.WriteBool("Options", "LabelLM", true);
  ini.WriteBool("Options", "Template", false);
  WriteIniBoolText(ini, "Options", "BeepLM", true);
  WriteIniBoolText(ini, "Options", "Other", false);
  WriteIniInt(ini, "Options", "LMcolor", -16777201);
  ini.WriteInteger("Options", "Units", 5);
  EXPECT_EQ(ReadAll(Name()),
            "[Options]\r\nLabelLM=1\r\nTemplate=0\r\nBeepLM=True\r\nOther=False\r\n"
            "LMcolor=-16777201\r\nUnits=5\r\n");
}

// Expected results of the two boolean readers for one stored text: per the cases below ReadIniBool
// accepts True in any case, yes and 1, while ReadBool gives true only for the nonzero numbers and
// false for every word.
struct TBoolCase {
  const char* Text;
  bool IniBool;  // ReadIniBool
  bool Bool;     // the platform's ReadBool, default false
};

class IniBoolTest : public IniFileTest, public ::testing::WithParamInterface<TBoolCase> {};

TEST_P(IniBoolTest, ReadsTheBooleanForms) {
  const auto& c = GetParam();
  // The value line ends in \n alone, so both readers are also checked on files without CR.
  WriteAll(Name(), std::string("[Options]\nBeepLM=") + c.Text + "\n");
  TIniFile ini(Name());
  EXPECT_EQ(ReadIniBool(ini, "Options", "BeepLM", false), c.IniBool) << c.Text;
  EXPECT_EQ(ini.ReadBool("Options", "BeepLM", false), c.Bool) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, IniBoolTest,
    ::testing::Values(TBoolCase{"True", true, false}, TBoolCase{"TRUE", true, false},
                      TBoolCase{"true", true, false}, TBoolCase{"yes", true, false},
                      TBoolCase{"YES", true, false}, TBoolCase{"1", true, true},
                      TBoolCase{"False", false, false}, TBoolCase{"0", false, false},
                      TBoolCase{"2", false, true}, TBoolCase{"no", false, false}),
    [](const auto& info) { return ParamName(info.param.Text); });

// With no file, ReadIniBool returns whichever default it is given, so neither value is forced.
TEST_F(IniFileTest, ReadIniBoolDefaultIsOneOrZero) {
  TIniFile ini(Name());
  EXPECT_TRUE(ReadIniBool(ini, "Options", "FitImage", true));
  EXPECT_FALSE(ReadIniBool(ini, "Options", "FitImage", false));
}

// ReadIniInt throws EConvertError on text that is not a decimal number, an empty value included,
// yet accepts surrounding blanks and falls back to the default only for a missing key; ReadInteger
// instead returns the default for bad or empty text and reads the 0x form as hexadecimal, 0x10
// giving 16.
TEST_F(IniFileTest, ReadIniIntIsStrictAndReadIntegerTolerant) {
  WriteAll(Name(), "[Options]\nLMsize=abc\nLMcolor= 255 \nToolPage=0x10\nUnits=\n");
  TIniFile ini(Name());
  EXPECT_THROW(ReadIniInt(ini, "Options", "LMsize", 3), EConvertError);
  EXPECT_EQ(ini.ReadInteger("Options", "LMsize", 3), 3);
  EXPECT_EQ(ReadIniInt(ini, "Options", "LMcolor", 0), 255);
  EXPECT_EQ(ini.ReadInteger("Options", "ToolPage", 0), 16);
  EXPECT_EQ(ini.ReadInteger("Options", "Units", 5), 5);
  EXPECT_THROW(ReadIniInt(ini, "Options", "Units", 5), EConvertError);
  EXPECT_EQ(ReadIniInt(ini, "Options", "Missing", 42), 42);
}

// A path whose folders do not exist cannot be written, and the write reports this as EInOutError
// instead of failing quietly.
TEST_F(IniFileTest, UnwritableFileRaisesInOutError) {
  TIniFile ini(FDir.filePath("no/such/folder/x.ini").toStdString());
  EXPECT_THROW(ini.WriteString("A", "B", "C"), EInOutError);
}

}  // namespace

/*
 * Checks how the tool window's settings are loaded from and saved back to the settings file. Each
 * fixture test writes the file's bytes, builds a TForm1 whose environment points at that file and
 * at a fixed list of screens, and calls FormCreate to load. It then inspects the controls and
 * Settings, calls FormDestroy to save, and reads the bytes back. The free tests check
 * SettingsPathFor and ParseSettingsInt on their own. The saving tests check that a load and save
 * keeps the file's other sections, unknown keys, code page, byte order mark, symlink and
 * permissions, and that SaveSettings returns false and leaves the file alone when it cannot write
 * it back exactly.
 */
#include "shell/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/text_encoding.h"
#include "shell/form1.h"
#include "tests/shell/temp_dir.h"

namespace zavin::shell {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::string_literals;

// The one screen that Start gives the form by default, so a saved position that lies off it counts
// as lost.
constexpr ScreenRect kScreen{0, 0, 1920, 1080};
// (1920 - 185) div 2 and (1080 - 266) div 2.
constexpr int kCentredLeft = 867;
constexpr int kCentredTop = 407;

// Each pass deletes one newline of the first pair it finds, and the loop repeats until none is
// left. A run such as three newlines collapses to one newline after two passes, so a file written
// with blank lines between sections compares equal to the same text without them.
std::string WithoutBlankLines(std::string s) {
  for (std::size_t at; (at = s.find("\n\n")) != std::string::npos;) s.erase(at, 1);
  return s;
}

// Gives each test a temporary directory and the path zavin.ini inside it, which the form under
// test reads at FormCreate and writes at FormDestroy.
class SettingsFixture : public ::testing::Test {
 protected:
  // Loading happens in FormCreate. FormDestroy is not called here, so each test decides whether
  // and when the save happens, and may change controls in between.
  std::unique_ptr<TForm1> Start(std::vector<ScreenRect> screens = {kScreen}) {
    TForm1Environment env;
    env.settings_file = ini_;
    env.screens = std::make_shared<FixedScreens>(std::move(screens));
    // env is moved into the form, so the settings path and the screen list must both be set before
    // this line.
    auto f = std::make_unique<TForm1>(std::move(env));
    f->FormCreate();
    return f;
  }
  // Replaces the whole file with the given bytes before starting, so each case begins from exactly
  // that text and from no earlier save.
  std::unique_ptr<TForm1> StartWith(std::string_view file_text) {
    WriteBytes(ini_, file_text);
    return Start();
  }

  TempDir dir_;
  // dir_ is declared first and so is built first, which means the directory exists when this path
  // is formed from it.
  std::filesystem::path ini_ = dir_ / "zavin.ini";
};

// Only the last extension is swapped, and a path with no extension gets .ini appended.
TEST(SettingsPath, ReplacesTheExtension) {
  EXPECT_EQ(SettingsPathFor("/opt/zavin/zavin2023U.exe"), "/opt/zavin/zavin2023U.ini");
  EXPECT_EQ(SettingsPathFor("/opt/zavin/zavin"), "/opt/zavin/zavin.ini");
}

// Decimal text and 0x or 0X hex are read, and spaces around the number are allowed. A space after
// the sign, a second sign, trailing characters, a bare hex prefix and a fraction all give no
// value. 2147483648 is one past the int maximum and is rejected, while -2147483648 is accepted; it
// is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
TEST(SettingsInt, ReadsDecimalAndHexAndRejectsTheRest) {
  struct {
    const char* text;
    std::optional<int> want;
  } cases[] = {
      {"12", 12},      {" -3 ", -3},   {"0x1F", 31},    {"0X10", 16},          {"+7", 7},
      {"", {}},        {"abc", {}},    {"12abc", {}},   {"0x", {}},            {"1.5", {}},
      {"--1", {}},     {"- 1", {}},    {"2147483647", 2147483647}, {"2147483648", {}},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSettingsInt(c.text), c.want);
  }
}

// Only Top is present, so Left falls back to the centred value on kScreen. Every [QM_Zavin] value
// takes the file's default rather than the control's design text.
TEST_F(SettingsFixture, FormSectionAloneCentresLeftAndDefaultsTheRest) {
  auto f = StartWith("[Form]\nTop=10\n");
  EXPECT_EQ(f->Window.Top(), 10);
  EXPECT_EQ(f->Window.Left(), kCentredLeft);
  EXPECT_EQ(f->Edit14.Text(), "400.0");  // the file's default, not the design text
  EXPECT_EQ(f->Edit12.Text(), "H_TEXT");
  EXPECT_EQ(f->Link.HostProgId, "ZWCAD.Application");
  EXPECT_EQ(f->Window.Caption(), "■ [ BricsCAD ]");
  EXPECT_TRUE(f->CheckBox1.Checked());  // "AutoCheck" defaults to true
}

// With the window 185 pixels wide, Left=-180 leaves only 5 pixels on the screen and counts as off
// it, while Left=1800 leaves 120 pixels and Top=1000 leaves 80, so that position is kept. A
// rejected position resets both coordinates to the centre, not only the bad one.
TEST_F(SettingsFixture, PositionOnNoScreenLoadsCentred) {
  struct {
    const char* file;
    int left, top;
  } cases[] = {
      {"[Form]\nLeft=100\nTop=200\n", 100, 200},
      {"[Form]\nLeft=2500\nTop=200\n", kCentredLeft, kCentredTop},   // the second screen is gone
      {"[Form]\nLeft=-180\nTop=200\n", kCentredLeft, kCentredTop},   // 5 pixels showing
      {"[Form]\nLeft=-32000\nTop=-32000\n", kCentredLeft, kCentredTop},
      {"[Form]\nLeft=1800\nTop=1000\n", 1800, 1000},                 // a corner still to grab
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto f = StartWith(c.file);
    EXPECT_EQ(f->Window.Left(), c.left);
    EXPECT_EQ(f->Window.Top(), c.top);
  }
}

// The same Left=2500 that is centred with one screen is kept once a second screen starting at
// x=1920 covers it.
TEST_F(SettingsFixture, PositionOnASecondScreenIsKept) {
  WriteBytes(ini_, "[Form]\nLeft=2500\nTop=200\n");
  auto f = Start({kScreen, {1920, 0, 1280, 1024}});
  EXPECT_EQ(f->Window.Left(), 2500);
}

// Each key is parsed and then limited. Keta1=-4 and Keta2=9 are clamped to 0 and 6, Keta3=0x3 is
// read as hex 3, Syakudo=7 is saved as 3, Goukei=abc and UseTextStyle=x take their defaults,
// Kyuuseki=-2 becomes 0 and AllData=2 becomes 1. The saved file must hold these normalised values,
// not the text that was loaded.
TEST_F(SettingsFixture, ValuesAreClampedAndNormalised) {
  auto f = StartWith(
      "[QM_Zavin]\nKeta1=-4\nKeta2=9\nKeta3=0x3\nSyakudo=7\nJouritu=-1\n"
      "Nagasa=5\nMenseki=2\nGoukei=abc\nKyuuseki=-2\nLeader=0\nAllData=2\nUseTextStyle=x\n"
      "Keta4=8\nChimoku=4\n");
  EXPECT_EQ(f->UpDown7.Position(), 6);
  EXPECT_EQ(f->RadioGroup2.ItemIndex(), 0);  // an unknown land category is none
  EXPECT_EQ(f->Settings.LengthDigits, 0);
  EXPECT_EQ(f->Settings.AreaDigits, 6);
  EXPECT_EQ(f->Settings.TotalDigits, 3);
  EXPECT_EQ(f->Edit18.Text(), "6");
  EXPECT_EQ(f->UpDown3.Position(), 3);
  EXPECT_EQ(f->Edit8.Text(), "1000");
  EXPECT_EQ(f->Edit17.Text(), "1");
  EXPECT_TRUE(f->RadioButton1.Checked());
  EXPECT_FALSE(f->RadioButton2.Checked());
  EXPECT_EQ(f->Settings.LengthRounding, RoundingMode::Truncate);
  EXPECT_TRUE(f->RadioButton6.Checked());
  EXPECT_EQ(f->Settings.AreaRounding, RoundingMode::Up);
  EXPECT_TRUE(f->RadioButton8.Checked());  // unreadable: the default 1
  EXPECT_EQ(f->Settings.TotalRounding, RoundingMode::HalfUp);
  EXPECT_EQ(f->RadioGroup1.ItemIndex(), 0);  // negative: the three-side method
  EXPECT_FALSE(f->CheckBox3.Checked());
  EXPECT_FALSE(f->Edit14.Enabled());
  EXPECT_TRUE(f->CheckBox2.Checked());
  EXPECT_TRUE(f->CheckBox4.Checked());

  f->FormDestroy();
  const std::string saved = ReadBytes(ini_);
  for (const char* line : {"Keta1=0\n", "Keta2=6\n", "Keta3=3\n", "Syakudo=3\n", "Jouritu=0\n", "Nagasa=0\n",
                           "Menseki=2\n", "Goukei=1\n", "Kyuuseki=0\n", "Leader=0\n", "AllData=1\n",
                           "UseTextStyle=1\n"}) {
    EXPECT_THAT(saved, HasSubstr(line));
  }
}

// Kyuuseki=1 and the out-of-range 5 both select item 1 of RadioGroup1. The dependent controls (tab
// caption, Edit20 enabled, Edit11 disabled) must already match it straight after FormCreate, with
// no click.
TEST_F(SettingsFixture, BaseAndHeightMethodIsShownRightAfterStart) {
  for (const char* value : {"1", "5"}) {
    SCOPED_TRACE(value);
    auto f = StartWith(std::string("[QM_Zavin]\nKyuuseki=") + value + "\n");
    EXPECT_EQ(f->RadioGroup1.ItemIndex(), 1);
    EXPECT_EQ(f->TabSheet1.Caption(), " 三斜");
    EXPECT_TRUE(f->Edit20.Enabled());
    EXPECT_FALSE(f->Edit11.Enabled());
  }
}

// original sets every known key to a value other than its default, and adds a comment, an unknown
// Width key in [Form], an unknown FutureKey and an unknown section. The save must rewrite the
// known values in place and pass everything else through.
TEST_F(SettingsFixture, LoadThenSaveWritesTheSameValuesAndKeepsUnknownKeys) {
  const std::string original =
      "; kept comment\n"
      "[Form]\nTop=120\nLeft=300\nWidth=999\n"
      "[QM_Zavin]\nKakudo=90\nYajirusi=250\nLeader=1\nKyuuseki=1\nAllData=0\nA_Hen=12.5\nB_Hen=7\n"
      "AutoCheck=0\nJouritu=2\nSyakudo=1\nKeta1=3\nKeta2=5\nKeta3=1\nM_Layer=文字層\nH_Layer=辺\n"
      "T_Layer=高さ\nNagasa=0\nMenseki=2\nGoukei=1\nM_Taka1=2.5\nN_Taka1=abc\nHankei1=5\nM_Taka2=3\n"
      "G_Taka=6\nHaba1=1,2,3,4,5\nHaba2=1,2,3,4\nUseTextStyle=0\nProgId=Gcad.Application\n"
      "cadName=ＧＣＡＤ（試用）\nTen_Layer=境界点\nSettou=P\nKaishi=100\nKeta4=2\nChimoku=3\n"
      "Haba3=1,2,3,4,5\nHenchou=1\nHaba4=7,8\nKakuchi_Layer=筆界\nFutureKey=keep me\n"
      "[Other]\nx=1\n";
  {
    auto f = StartWith(original);
    EXPECT_EQ(f->Window.Caption(), "■ [ ＧＣＡＤ（試用） ]");
    EXPECT_EQ(f->Edit12.Text(), "文字層");
    EXPECT_EQ(f->Edit5.Text(), "abc");  // not a number, loaded unchanged
    EXPECT_EQ(f->UpDown7.Position(), 2);
    EXPECT_EQ(f->RadioGroup2.ItemIndex(), 3);
    EXPECT_TRUE(f->CheckBox5.Checked());
    EXPECT_EQ(f->Settings.ParcelLayer, "筆界");
    f->FormDestroy();
  }
  const std::string first = ReadBytes(ini_);
  // The writer puts blank lines between sections; nothing else differs.
  EXPECT_EQ(WithoutBlankLines(first), original);
  // A second load and save of the file just written must give identical bytes, blank lines
  // included, so saving is stable after the first time.
  Start()->FormDestroy();
  EXPECT_EQ(ReadBytes(ini_), first);  // and a second round trip changes nothing
}

// With no file present, the save writes every key in this fixed order with its default. Top and
// Left come from the window, which SetPosition moved to left 40, top 50.
TEST_F(SettingsFixture, FreshFileHoldsEveryKeyInOrder) {
  {
    auto f = Start();
    f->Window.SetPosition(40, 50);
    f->FormDestroy();
  }
  EXPECT_EQ(WithoutBlankLines(ReadBytes(ini_)),
            "[Form]\nTop=50\nLeft=40\n"
            "[QM_Zavin]\nKakudo=180.0\nYajirusi=400\nLeader=1\nKyuuseki=0\nAllData=1\nA_Hen=8.0\nB_Hen=10.0\n"
            "AutoCheck=0\nJouritu=3\nSyakudo=3\nKeta1=2\nKeta2=4\nKeta3=2\nM_Layer=H_TEXT\nH_Layer=H_HEN\n"
            "T_Layer=H_TAKASA\nNagasa=1\nMenseki=1\nGoukei=1\nM_Taka1=300\nN_Taka1=400\nHankei1=500\n"
            "M_Taka2=400\nG_Taka=800\nHaba1=1500,3000,3000,3000,4500\nHaba2=1500,3000,3000,4500\n"
            "UseTextStyle=1\nProgId=ZWCAD.Application\ncadName=BricsCAD\nTen_Layer=点名\nSettou=K\nKaishi=1\n"
            "Keta4=3\nChimoku=0\nHaba3=1500,3500,3500,3500,5500\nHenchou=0\nHaba4=3000,3000\nKakuchi_Layer=画地\n");
}

// The window is moved while minimized to where minimized windows are reported. The save must keep
// the last normal position, 700 by 400, not -32000.
TEST_F(SettingsFixture, SavedPositionIsTheNormalOne) {
  {
    auto f = Start();
    f->Window.SetPosition(700, 400);
    f->Window.SetMinimized(true);
    f->Window.SetPosition(-32000, -32000);  // where a minimized window is reported
    f->FormDestroy();
  }
  auto f = Start();
  EXPECT_EQ(f->Window.Left(), 700);
  EXPECT_EQ(f->Window.Top(), 400);
}

TEST_F(SettingsFixture, TypedValuesSurviveARoundTrip) {
  {
    auto f = Start();
    f->Edit12.SetText("<<<END");        // no multi-line block on reading back
    f->Edit15.SetText("辺;線 = #1");
    f->Edit19.SetText("a\nFutureKey=b");  // a line break cannot split the value
    f->Edit13.SetText("");
    f->FormDestroy();
  }
  auto f = Start();
  EXPECT_EQ(f->Edit12.Text(), "<<<END");
  EXPECT_EQ(f->Edit15.Text(), "辺;線 = #1");
  EXPECT_EQ(f->Edit19.Text(), "aFutureKey=b");
  EXPECT_EQ(f->Edit13.Text(), "");
  EXPECT_EQ(f->Edit16.Text(), "1");  // not stored
}

// The file is converted to the system code page and asserted not to be valid UTF-8, so the loader
// must recognise it as code-page text. The save must keep that encoding: the lines the tool did
// not change stay byte-identical, the new H_Layer value is written in the code page, and a
// character the code page cannot hold still reads back as typed.
TEST_F(SettingsFixture, CodePageFileStaysInTheCodePage) {
  std::string legacy;
  ASSERT_TRUE(platform::Utf8ToCodePage("[Other]\nName=他\n[QM_Zavin]\nM_Layer=文字\ncadName=ＺＷ（日本）\n",
                                       platform::kSystemCodePage, legacy));
  ASSERT_FALSE(platform::IsValidUtf8(legacy));
  {
    auto f = StartWith(legacy);
    EXPECT_EQ(f->Edit12.Text(), "文字");
    EXPECT_EQ(f->Settings.HostName, "ＺＷ（日本）");
    f->Edit15.SetText("辺");
    f->Edit19.SetText("\xF0\x9F\x98\x80");  // no code page 932 character
    f->FormDestroy();
  }
  const std::string saved = ReadBytes(ini_);
  // rfind(x, 0) can only match at position 0, so comparing the result with 0 is a starts-with
  // test.
  EXPECT_EQ(saved.rfind(legacy, 0), 0u) << "the lines the tool did not change keep their bytes";
  std::string side;
  ASSERT_TRUE(platform::Utf8ToCodePage("H_Layer=辺\n", platform::kSystemCodePage, side));
  EXPECT_THAT(saved, HasSubstr(side));
  auto f = Start();
  EXPECT_EQ(f->Edit15.Text(), "辺");
  EXPECT_EQ(f->Edit19.Text(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(f->Settings.HostName, "ＺＷ（日本）");
}

// What once made the file decay at every exit: each case is saved three
// times, with one value changed, and must keep every other line's bytes.
TEST_F(SettingsFixture, FilesDoNotDecay) {
  // The code-page line is built at run time, so that one case can put a line in another encoding
  // inside an otherwise UTF-8 file.
  std::string sjis_line;
  ASSERT_TRUE(platform::Utf8ToCodePage("Name=他社\n", platform::kSystemCodePage, sjis_line));
  // The s literals keep the embedded NUL byte; a plain char pointer would end the text at it.
  const struct {
    const char* name;
    std::string before, after;  // the file around the tool's section
  } cases[] = {
      {"a NUL byte", "[Other]\nA=1\0B=2\nC=3\n"s, "[Last]\nZ=9\n"},
      {"a code page line in a UTF-8 file", "[Other]\n" + sjis_line + "Own=自社\n", ""},
      {"a header without its ]", "[Other\nA=1\n", "[Broken\n"},
      {"CR LF lines and a comment", "; note\r\n[Other]\r\nA = 1\r\n", "[Last]\r\nB=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = c.before + "[QM_Zavin]\nM_Layer=文字\n" + c.after;
    WriteBytes(ini_, original);
    std::string first;
    // Three saves in a row. The first may rewrite the tool's own section, but the second and third
    // must reproduce the first's bytes exactly. The text before the section and the section's
    // first line must survive, and the text after it must still be present.
    for (int exit = 0; exit < 3; ++exit) {
      auto f = Start();
      EXPECT_EQ(f->Edit12.Text(), "文字");
      f->FormDestroy();
      if (exit == 0) first = ReadBytes(ini_);
      EXPECT_EQ(ReadBytes(ini_), first) << "exit " << exit;
    }
    EXPECT_EQ(first.rfind(c.before + "[QM_Zavin]\nM_Layer=文字\n", 0), 0u);
    EXPECT_NE(first.find(c.after), std::string::npos);
  }
}

// The settings path is a relative symlink to real.ini with mode 0640. The save must write through
// the link into real.ini and leave both the link and that mode as they were.
TEST_F(SettingsFixture, LinkAndModeAreKept) {
  const std::filesystem::path real = dir_ / "real.ini";
  WriteBytes(real, "[QM_Zavin]\nM_Layer=L\n");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  std::filesystem::create_symlink("real.ini", ini_);
  {
    auto f = Start();
    f->Edit12.SetText("M");
    f->FormDestroy();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(ini_));
  EXPECT_THAT(ReadBytes(real), HasSubstr("M_Layer=M\n"));
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// Loading still yields a form. The refusal comes at save time, when the loaded text could not be
// written back to the same bytes, and the file stays untouched.
TEST_F(SettingsFixture, FileThatCannotBeReadExactlyIsLeftAsItIs) {
  // UTF-16 with a lone surrogate: writing it back would change it.
  const std::string broken = "\xFF\xFE[\0Q\0M\0_\0Z\0a\0v\0i\0n\0]\0\n\0\x00\xD8\n\0"s;
  auto f = StartWith(broken);
  EXPECT_FALSE(SaveSettings(*f, ini_));
  EXPECT_EQ(ReadBytes(ini_), broken);
}

// A UTF-8 byte order mark at the start is read past, so M_Layer is found. On saving it is written
// back once, not doubled.
TEST_F(SettingsFixture, Utf8MarkIsKept) {
  {
    auto f = StartWith("\xEF\xBB\xBF[QM_Zavin]\nM_Layer=層\n");
    EXPECT_EQ(f->Edit12.Text(), "層");
    f->FormDestroy();
  }
  const std::string saved = ReadBytes(ini_);
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[QM_Zavin]\nM_Layer=層\n", 0), 0u);
  EXPECT_THAT(saved, Not(HasSubstr("\xEF\xBB\xBF\xEF\xBB\xBF")));
}

// Without a file nothing is loaded, so the window keeps its design Left, and no file appears until
// FormDestroy. Afterwards the directory must hold only the settings file, so no temporary file
// used by the save may remain.
TEST_F(SettingsFixture, MissingFileLoadsNothingAndIsCreatedAtExit) {
  auto f = Start();
  EXPECT_EQ(f->Window.Left(), TForm1::kDesignLeft);
  EXPECT_FALSE(std::filesystem::exists(ini_));
  f->FormDestroy();
  EXPECT_TRUE(std::filesystem::exists(ini_));
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename(), "zavin.ini") << "no temporary file is left";
}

// A directory at the settings path makes the write fail. SaveSettings reports false and does not
// replace the directory.
TEST_F(SettingsFixture, UnwritableFileIsReportedAndLeftAlone) {
  std::filesystem::create_directory(ini_);  // a directory where the file should be
  auto f = Start();
  EXPECT_FALSE(SaveSettings(*f, ini_));
  EXPECT_TRUE(std::filesystem::is_directory(ini_));
}

}  // namespace
}  // namespace zavin::shell

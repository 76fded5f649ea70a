// SIMA import and export through the tool's command frame and the embedded
// host: the file's parcel drawn, tabled by 座標求積 and written back.

#include "shell/command_sima.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/db/database.h"
#include "platform/message_box.h"
#include "shell/command_support.h"
#include "shell/form1.h"
#include "survey/sima.h"
#include "tests/host/test_host.h"
#include "tests/shell/temp_dir.h"

namespace zavin::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ZAVIN_SOURCE_DIR is a macro that locates the test data under the source tree. This file is the
// Shift_JIS parcel of six points.
const fs::path kParcel6 = fs::path(ZAVIN_SOURCE_DIR) / "tests/survey/data/parcel6_sjis.sim";
// Inside the parcel, in drawing units (millimetres at the default scale).
constexpr double kInsideX = 2005000, kInsideY = 1005000;

// Same wiring as the coordinate-table fixture, plus a temporary directory for the files the tests
// write.
class SimaCommandTest : public host::testing::HostTest {
 protected:
  SimaCommandTest() {
    InstallCommands(form_, state_);
    form_.FormCreate();
    previous_sink_ = platform::SetMessageBoxSink(boxes_);
  }
  ~SimaCommandTest() override { platform::SetMessageBoxSink(previous_sink_); }

  std::vector<std::string> Texts(const std::string& layer) const {
    std::vector<std::string> out;
    for (const cad::Entity* e : db().OfKind(cad::EntityKind::Text))
      if (e->layer == layer) out.push_back(e->as<cad::TextData>()->text);
    return out;
  }
  // Queues the point inside the parcel. The chooser lambda always yields the given path, and the
  // result is SimaExportCommand's own return value.
  bool Export(const fs::path& file) {
    t_.input->PushPoint(kInsideX, kInsideY);
    return SimaExportCommand(form_, [&] { return std::optional<fs::path>(file); });
  }

  TForm1 form_;
  CommandState state_;
  std::shared_ptr<platform::RecordingMessageBoxSink> boxes_ = std::make_shared<platform::RecordingMessageBoxSink>();
  std::shared_ptr<platform::MessageBoxSink> previous_sink_;
  testing::TempDir dir_;
};

TEST_F(SimaCommandTest, ImportedParcelIsTabledByItsNamesAndExportsBackTheSamePoints) {
  // The imported parcel polyline and its name text are expected on this layer.
  form_.Settings.ParcelLayer = "筆界";
  ASSERT_TRUE(SimaImportCommand(form_, kParcel6));
  EXPECT_THAT(boxes_->boxes(), IsEmpty());
  EXPECT_THAT(host().prompts(), ::testing::Contains(HasSubstr("6 点, 1 画地を読み込みました")));
  const std::vector<const cad::Entity*> parcels = db().OfKind(cad::EntityKind::Polyline);
  ASSERT_EQ(parcels.size(), 1u);
  EXPECT_EQ(parcels[0]->layer, "筆界");
  EXPECT_THAT(Texts("筆界"), ElementsAre("宅地一"));

  // 座標求積 by a point inside: the table lists the file's names, clockwise
  // from the northernmost point, and generates none.
  t_.input->PushPoint(kInsideX, kInsideY);
  t_.input->PushPoint(2100000, 1100000);
  form_.Button15.Click();
  const std::vector<std::string> table = Texts("H_TEXT");
  ASSERT_GE(table.size(), 35u);
  std::vector<std::string> names;
  // The header takes 5 texts, and each row has 5 texts with the point name first, so row r's name
  // is at 5 + 5r.
  for (std::size_t row = 0; row < 6; ++row) names.push_back(table[5 + 5 * row]);
  EXPECT_THAT(names, ElementsAre("北杭", "東の鋲", "ソ表3", "コンクリート杭", "ﾌﾟﾚｰﾄ５", "角６"));
  // The first row's X and Y, in metres to three decimals.
  EXPECT_EQ(table[6], "1020.500");
  EXPECT_EQ(table[7], "2000.250");
  // Six name texts for six points: none are generated.
  EXPECT_EQ(Texts("点名").size(), 6u);

  const fs::path out = dir_ / "out.sim";
  ASSERT_TRUE(Export(out));
  // Both files are read back. Names must match, coordinates must agree within half a unit of the
  // third decimal, and the parcel must keep its name and vertex numbers 1 to 6.
  const survey::SimaReadResult original = survey::ReadSimaFile(kParcel6);
  const survey::SimaReadResult back = survey::ReadSimaFile(out);
  EXPECT_EQ(back.encoding, survey::SimaEncoding::ShiftJis);
  EXPECT_THAT(back.diagnostics, IsEmpty());
  ASSERT_EQ(back.data.points.size(), original.data.points.size());
  for (std::size_t i = 0; i < back.data.points.size(); ++i) {
    SCOPED_TRACE(original.data.points[i].name);
    EXPECT_EQ(back.data.points[i].name, original.data.points[i].name);
    EXPECT_NEAR(back.data.points[i].x, original.data.points[i].x, 0.0005);
    EXPECT_NEAR(back.data.points[i].y, original.data.points[i].y, 0.0005);
  }
  ASSERT_EQ(back.data.parcels.size(), 1u);
  EXPECT_EQ(back.data.parcels[0].name, "宅地一");
  EXPECT_THAT(back.data.parcels[0].vertices, ElementsAre("1", "2", "3", "4", "5", "6"));
  EXPECT_THAT(host().prompts(), ::testing::Contains(HasSubstr("out.sim: 6 点, 画地 宅地一 を書き出しました")));
  EXPECT_THAT(boxes_->boxes(), IsEmpty());
  // Only the imported parcel polyline remains after export.
  EXPECT_THAT(db().OfKind(cad::EntityKind::Polyline).size(), 1u);  // the boundary is erased again
}

TEST_F(SimaCommandTest, FilesThatCannotBeImportedAreToldAndDrawNothing) {
  const struct {
    const char* what;
    std::string bytes;  // nothing: no file
    const char* told;
  } cases[] = {
      {"missing", {}, "SIMA ファイルを読めません"},
      {"neither UTF-8 nor Shift_JIS", "A00,\r\nA01,1,\x81\x20,1,2,\r\n", "SIMA ファイルを読めません"},
      {"no point or parcel", "G00,01,x,\r\nZ00,y,\r\n", "点も画地もありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh sink and removes any file left by the previous case. Empty bytes mean
    // no file is written at all.
    boxes_ = std::make_shared<platform::RecordingMessageBoxSink>();
    platform::SetMessageBoxSink(boxes_);
    const fs::path file = dir_ / "in.sim";
    fs::remove(file);
    if (!c.bytes.empty()) testing::WriteBytes(file, c.bytes);
    EXPECT_FALSE(SimaImportCommand(form_, file));
    ASSERT_EQ(boxes_->boxes().size(), 1u);
    EXPECT_THAT(boxes_->boxes()[0].text, HasSubstr(c.told));
    // A failed import must leave model space empty.
    EXPECT_THAT(db().model_space(), IsEmpty());
  }
}

TEST_F(SimaCommandTest, SkippedRecordsAreListedWithTheirLinesAfterTheRestIsDrawn) {
  const fs::path file = dir_ / "in.sim";
  testing::WriteBytes(file,
                      "A00,\nA01,1,a,10,20,\nA01,2,b,north,20,\nA01,1,c,11,21,\nA01,3,d,12,22,\nA99,\n");
  ASSERT_TRUE(SimaImportCommand(form_, file));
  ASSERT_EQ(boxes_->boxes().size(), 1u);
  const std::string& text = boxes_->boxes()[0].text;
  EXPECT_THAT(text, HasSubstr("in.sim: 2 点, 0 画地を読み込みました"));
  EXPECT_THAT(text, HasSubstr(file.string() + ":3: "));
  EXPECT_THAT(text, HasSubstr(file.string() + ":4: "));
  EXPECT_THAT(Texts("点名"), ElementsAre("a", "d"));
}

TEST_F(SimaCommandTest, ExportWritesNothingWhenTheUserDeclinesOrNoRegionIsThere) {
  ASSERT_TRUE(SimaImportCommand(form_, kParcel6));
  const std::size_t entities = db().model_space().size();
  t_.input->PushPoint(kInsideX, kInsideY);
  // The chooser returns no path, so export returns false with no box.
  EXPECT_FALSE(SimaExportCommand(form_, [] { return std::optional<fs::path>(); }));
  EXPECT_THAT(boxes_->boxes(), IsEmpty());

  // Outside every region export fails with the boundary message. No file is written, the entity
  // count is unchanged and no temporary selection set is left.
  t_.input->PushPoint(0, 0);  // outside every region
  EXPECT_FALSE(SimaExportCommand(form_, [&] { return std::optional<fs::path>(dir_ / "never.sim"); }));
  ASSERT_EQ(boxes_->boxes().size(), 1u);
  EXPECT_EQ(boxes_->boxes()[0].text, "境界を作成できません．");
  EXPECT_FALSE(fs::exists(dir_ / "never.sim"));
  EXPECT_EQ(db().model_space().size(), entities);
  EXPECT_THAT(host::testing::TempSelectionSetNames(document()), IsEmpty());
}

}  // namespace
}  // namespace zavin::shell

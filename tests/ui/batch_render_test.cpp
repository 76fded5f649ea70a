// Batch runs with --render: the saved drawing's picture, and the faults that
// must neither lose the drawing nor pass for success.

#include <QGuiApplication>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/batch.h"
#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"
#include "ui/drawing_view.h"
#include "ui/drawing_plot.h"

namespace zavin::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One application for the whole test executable, shared with the renderer tests.
void App() {
  // These are static because QGuiApplication keeps referring to argc and argv for as long as it
  // exists.
  static int argc = 1;
  static char name[] = "ui_drawing_test";
  static char* argv[] = {name, nullptr};
  // The application is created only when none exists yet, since Qt allows one per process and
  // another test in the same executable may already have made it.
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);  // never destroyed
}

// Each test gets its own directory, named after the test and cleared before and after, so files
// left by one test cannot satisfy the checks of another.
class BatchRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    dir_ = fs::temp_directory_path() /
           ("zavin_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds arguments for the example lot: the example drawing and script, out.dxf in the test
  // directory, and the picture path under test. Plus appends any extra options.
  std::vector<std::string> Args(const fs::path& png) const {
    const fs::path examples = fs::path(ZAVIN_SOURCE_DIR) / "examples";
    return {"--drawing", (examples / "l_shaped_lot.dxf").string(), "--script",
            (examples / "l_shaped_lot.zvs").string(), "--out", (dir_ / "out.dxf").string(),
            "--render", png.string()};
  }
  // As zavin does it, the PNG smaller.
  static DrawingRenderer Renderer() {
    // A PNG becomes an 800 x 600 picture, and any other format is written as a PDF. PaperNamed's
    // result is used directly, which relies on BatchMain rejecting unknown paper names first, as
    // UsageFaults checks.
    return [](const cad::Database& db, const fs::path& file, const PictureOptions& picture) {
      if (picture.format == PictureOptions::Format::Png) return ui::WriteDrawingPicture(db, file, {800, 600});
      ui::PlotSettings plot;
      plot.paper = *ui::PaperNamed(picture.paper);
      plot.landscape = picture.landscape;
      plot.scale = picture.plot_scale;
      ui::WriteDrawingPdf(db, file, plot);
    };
  }

  // a is taken by value, so the caller's vector is left unchanged.
  static std::vector<std::string> Plus(std::vector<std::string> a, std::vector<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }

  fs::path dir_;
};

// Output of a command, "" when it cannot run.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    // Reads the pipe in 4096-byte chunks until fread returns 0 at the end of the output. If popen
    // fails, text stays empty.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// Removes spaces, newlines, tabs and form feeds, so a text that the PDF extraction spaced or broke
// differently still matches.
std::string WithoutBlanks(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\f'; });
  return s;
}

// 自動 and 作成, as a surveyor hands it in: a B4 page at 1:250
// whose texts a reader finds, the area table and every side label among them.
TEST_F(BatchRenderTest, WritesAB4PdfToScaleWithItsTextsAsText) {
  const fs::path script = dir_ / "s.zvs";
  std::ofstream(script) << "updown UpDown4 1\nclick 自動\npoint 4000,4000\n"
                           "check CheckBox2 on\nclick 作成\npoint 24000,18000\n";
  const fs::path examples = fs::path(ZAVIN_SOURCE_DIR) / "examples";
  std::ostringstream out, err;
  ASSERT_EQ(BatchMain({"--drawing", (examples / "l_shaped_lot.dxf").string(), "--script", script.string(),
                       "--out", (dir_ / "out.dxf").string(), "--render", (dir_ / "lot.pdf").string(), "--paper",
                       "B4", "--plot-scale", "250", "--strict"},
                      out, err, Renderer()),
            0)
      << err.str() << out.str();

  const std::string pdf = (dir_ / "lot.pdf").string();
  // 2>&1 folds error messages into the output, so a failed command shows its message in the
  // failing expectation.
  const std::string info = Output("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +1\n"));
  // 257 x 364 mm; the page is set in whole points (729 x 1032).
  double w = 0, h = 0;
  const auto size = info.find("Page size:");
  ASSERT_NE(size, std::string::npos) << info;
  // The page size is read in points, and 72 points make 25.4 mm. So 729 x 1032 points gives about
  // 257.2 x 364.1 mm, within the 0.5 mm tolerance of B4.
  ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &w, &h), 2) << info;
  EXPECT_NEAR(w * 25.4 / 72, 257, 0.5);
  EXPECT_NEAR(h * 25.4 / 72, 364, 0.5);

  // Every text entity in the saved DXF must appear in the PDF's extracted text, compared without
  // blanks. More than 12 of them must exist, so an almost empty drawing cannot pass.
  const std::string text = WithoutBlanks(Output("pdftotext -raw '" + pdf + "' - 2>&1"));
  EXPECT_THAT(text, HasSubstr("合計"));
  cad::Database db;
  cad::LoadDxf(dir_ / "out.dxf", db);
  int labels = 0;
  for (const cad::Entity* e : db.OfKind(cad::EntityKind::Text)) {
    const std::string& t = e->as<cad::TextData>()->text;
    EXPECT_THAT(text, HasSubstr(WithoutBlanks(t))) << "text " << t << " on " << e->layer;
    ++labels;
  }
  EXPECT_GT(labels, 12);
}

TEST_F(BatchRenderTest, WritesAPictureOfTheAnnotatedDrawing) {
  std::ostringstream out, err;
  ASSERT_EQ(BatchMain(Args(dir_ / "lot.png"), out, err, Renderer()), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("picture: " + (dir_ / "lot.png").string()));
  EXPECT_TRUE(fs::exists(dir_ / "out.dxf"));

  const QImage im(QString::fromStdString((dir_ / "lot.png").string()), "PNG");
  ASSERT_EQ(im.size(), QSize(800, 600));
  // The lot fills the picture to its margins and the annotations add ink
  // inside it: more than the outline's few thousand pixels.
  int dark = 0, left = im.width(), right = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (qGray(im.pixel(x, y)) < 160) {
        ++dark;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_LE(left, 25);
  EXPECT_GE(right, 775);
  EXPECT_GT(dark, 5000);
}

// The picture's directory does not exist, so writing the picture fails after the DXF is saved. The
// exit code is 1, the message says the drawing is saved, and out.dxf must remain.
TEST_F(BatchRenderTest, AFailedPictureIsAnErrorAndKeepsTheSavedDrawing) {
  std::ostringstream out, err;
  EXPECT_EQ(BatchMain(Args(dir_ / "no_such_dir" / "lot.png"), out, err, Renderer()), 1);
  EXPECT_THAT(err.str(), HasSubstr("lot.png: cannot write the picture (the drawing is saved)"));
  EXPECT_TRUE(fs::exists(dir_ / "out.dxf"));
}

// Each usage fault gives exit code 2 and is found before any work, since out.dxf must not exist
// afterwards.
TEST_F(BatchRenderTest, UsageFaults) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool with_renderer;
    std::string says;
  } cases[] = {
      // zavin-batch passes no renderer.
      {"no renderer", Args(dir_ / "lot.png"), false, "--render is not available here"},
      {"picture over the output", Args(dir_ / "out.dxf"), true, "--render must name another file"},
      {"picture over the input", Args(fs::path(ZAVIN_SOURCE_DIR) / "examples" / "l_shaped_lot.dxf"), true,
       "--render must name another file"},
      {"neither PNG nor PDF", Args(dir_ / "lot.jpg"), true, "--render writes a .png or a .pdf file"},
      {"paper for a PNG", Plus(Args(dir_ / "lot.png"), {"--paper", "B4"}), true, "go with --render OUT.pdf"},
      {"unknown paper", Plus(Args(dir_ / "lot.pdf"), {"--paper", "B5"}), true, "--paper takes A4, A3 or B4"},
      {"bad scale", Plus(Args(dir_ / "lot.pdf"), {"--plot-scale", "0"}), true, "--plot-scale takes N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    // An empty DrawingRenderer stands for a program that cannot render.
    EXPECT_EQ(BatchMain(c.args, out, err, c.with_renderer ? Renderer() : DrawingRenderer{}), 2);
    EXPECT_THAT(err.str(), HasSubstr(c.says));
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
  }
  // RunBatch without a renderer refuses before it saves anything.
  BatchOptions o = ParseBatchArgs(Args(dir_ / "lot.png"));
  std::ostringstream out;
  EXPECT_THROW(RunBatch(o, out), BatchError);
  EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
}

}  // namespace
}  // namespace zavin::app

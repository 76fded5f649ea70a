// The desktop program offscreen: the tool window and the drawing window wired
// as `zavin` wires them, driven with the mouse and keyboard.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"
#include "capture/region_split.h"
#include "host/link.h"
#include "host/object_model.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/reset.h"
#include "platform/windows.h"
#include "ui/desktop_session.h"
#include "survey/sima.h"
#include "ui/main_window.h"

namespace zavin::ui {
namespace {

namespace fs = std::filesystem;

// The function-local static creates the single QApplication on the first call. argc and argv are
// static because Qt keeps referring to them.
QApplication& App() {
  static int argc = 1;
  static char name[] = "desktop_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing it down among the other statics at exit crashes.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // sendEvent delivers the event straight to w and returns once it is handled. The global position
  // is mapped from the widget position.
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}

// A press at `from`, a move and the release at `to`.
void Drag(QWidget* w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
  // The move at the midpoint makes the press and release a real drag, with motion in between,
  // rather than a click.
  Mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2);
  Mouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
  Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
}

class DesktopTest : public ::testing::Test {
 protected:
  // ResetPlatform runs before and after each test, so state kept by the platform layer starts
  // fresh. The random suffix keeps the directories of separate runs apart.
  DesktopTest() {
    App();
    platform::ResetPlatform();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("zavin_desktop_" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  ~DesktopTest() override {
    // The session is destroyed first, then the platform state is reset, and the directory is
    // removed with errors ignored.
    session_.reset();
    platform::ResetPlatform();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Each option that reaches outside the process is redirected: message boxes are recorded, quit
  // only counts calls, and file questions go to ask_file_. ask_file_ is copied into the options
  // here, so a test must set it before calling Start.
  void Start(std::optional<fs::path> drawing = std::nullopt) {
    DesktopOptions o;
    o.executable = dir_ / "zavin";
    o.drawing = std::move(drawing);
    o.message_boxes = boxes_;
    o.quit = [this] { ++quits_; };
    o.ask_file = ask_file_;
    session_ = std::make_unique<DesktopSession>(std::move(o));
    session_->Show();
    // Processing events lets the windows be shown and laid out before a test measures the canvas.
    QApplication::processEvents();
  }

  DrawingWindow& drawing() { return session_->drawing_window(); }
  cad::Database& db() { return session_->host().database(); }
  shell::TForm1& form() { return session_->program().Form1(); }
  QWidget* canvas() { return drawing().canvas(); }
  host::Document document() { return host::Application(session_->host().Application()).ActiveDocument(); }

  // The 10 x 10 m lot as four lines, zoomed to.
  void SeedLot() {
    // Four corners of a 10000 x 10000 square. The modulo joins the last corner back to the first,
    // giving four lines.
    const std::vector<std::pair<double, double>> lot = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    for (std::size_t i = 0; i < lot.size(); ++i) {
      const auto& [x1, y1] = lot[i];
      const auto& [x2, y2] = lot[(i + 1) % lot.size()];
      db().AddLine({x1, y1, 0}, {x2, y2, 0}, "0");
    }
    drawing().ZoomExtents();
  }

  // Runs `act` from inside the prompt each time one waits (the n-th call
  // gets n), then `run` (a click or a call that prompts). A prompt that
  // nobody answers is cancelled after a while, so a fault cannot hang.
  void WhilePrompting(const std::function<void(int)>& act, const std::function<void()>& run) {
    int prompts = 0;
    int idle = 0;
    bool was_waiting = false;
    QTimer timer;
    // The timer fires from the event loop that a waiting prompt runs, so act runs inside the
    // prompt. Each new wait is recorded once (its kind, and whether the tool window is enabled)
    // and then answered. While the same prompt keeps waiting, idle counts the ticks, and after 200
    // the prompt is cancelled.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!drawing().waiting()) {
        was_waiting = false;
        return;
      }
      if (was_waiting) {
        if (++idle > 200) drawing().CancelPrompt();
        return;
      }
      was_waiting = true;
      idle = 0;
      prompt_kinds_.push_back(drawing().prompt_kind());
      tool_enabled_while_waiting_.push_back(session_->tool_window().isEnabled());
      act(prompts++);
      // Answered: the next prompt that waits is a new one.
      was_waiting = drawing().waiting();
    });
    // An interval of 0 fires whenever the event loop is idle. run blocks in the prompt's own loop,
    // so the timer keeps firing until run returns.
    timer.start(0);
    run();
    timer.stop();
  }

  std::vector<const cad::Entity*> Texts() { return db().OfKind(cad::EntityKind::Text); }

  QAction* FileAction(const QString& text) {
    // Menu texts carry an ampersand before the access key, so it is removed before comparing with
    // the visible text.
    for (QAction* a : drawing().findChildren<QAction*>())
      if (a->text().remove('&') == text) return a;
    return nullptr;
  }

  fs::path dir_;
  std::shared_ptr<platform::RecordingMessageBoxSink> boxes_ =
      std::make_shared<platform::RecordingMessageBoxSink>();
  int quits_ = 0;
  std::function<std::optional<fs::path>(const FileQuestion&)> ask_file_;
  std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
  // The virtual clock is installed for the fixture's whole life. Being declared before session_,
  // it is built before the session and destroyed after it.
  platform::ScopedClock scoped_clock_{clock_};
  std::unique_ptr<DesktopSession> session_;
  // Filled by WhilePrompting with one entry per answered prompt, in order; tests clear it between
  // cases.
  std::vector<std::optional<cad::PromptKind>> prompt_kinds_;
  std::vector<bool> tool_enabled_while_waiting_;
};

// Ink (a non-white pixel) within `radius` pixels of `at`.
bool InkNear(const QImage& image, QPoint at, int radius) {
  // Scans the square with sides of 2 * radius + 1 around at, skipping pixels outside the image.
  // Alpha is masked off, so only the colour decides.
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x)
      if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

// The Auto button starts one point prompt, which the click at world (2500, 6000) answers. The tool
// window must be disabled only while that prompt waits.
TEST_F(DesktopTest, AutoButtonTakesItsPointFromAClickAndTheWindowShowsTheAnnotations) {
  Start();
  // The host runs as the program the tool is set to, its prompts in the window.
  EXPECT_TRUE(host::HostRunning(form().Link.HostProgId));
  SeedLot();
  const QPoint click = drawing().CanvasPos(2500, 6000);
  auto* button = session_->tool_window().WidgetOf(form().Button10);
  ASSERT_NE(button, nullptr);
  const QImage before = canvas()->grab().toImage();

  WhilePrompting([&](int) { QTest::mouseClick(canvas(), Qt::LeftButton, {}, click); },
                 [&] { QTest::mouseClick(button, Qt::LeftButton); });

  ASSERT_EQ(prompt_kinds_.size(), 1u);
  EXPECT_EQ(prompt_kinds_[0], cad::PromptKind::Point);
  EXPECT_EQ(tool_enabled_while_waiting_, std::vector<bool>{false});
  EXPECT_TRUE(session_->tool_window().isEnabled());
  EXPECT_FALSE(drawing().waiting());
  EXPECT_TRUE(drawing().command_line()->toPlainText().contains(
      QString::fromUtf8(capture::kRegionPointPrompt.data(), capture::kRegionPointPrompt.size()).trimmed()));

  // The lot is split and annotated: a numbered marker and side labels.
  const auto circles = db().OfKind(cad::EntityKind::Circle);
  ASSERT_FALSE(circles.empty());
  EXPECT_GE(Texts().size(), 5u);
  const cad::Point3 marker = circles[0]->as<cad::CircleData>()->center;
  EXPECT_GT(marker.x, 0);
  EXPECT_LT(marker.x, 10000);

  // The window paints them: ink at the marker, where the bare lot was white.
  const QPoint at = drawing().CanvasPos(marker.x, marker.y);
  // The marker radius in pixels, at least 2. Ink is looked for within that radius plus 2, and the
  // same spot must have been white before.
  const int r = std::max(2, static_cast<int>(circles[0]->as<cad::CircleData>()->radius * drawing().view().scale));
  EXPECT_FALSE(InkNear(before, at, r + 2));
  EXPECT_TRUE(InkNear(canvas()->grab().toImage(), at, r + 2));
  EXPECT_TRUE(drawing().modified());
}

// Each case cancels the single point prompt started by the Auto button. The model space ids must
// match those from before the click, and the session must neither quit nor hide the window.
TEST_F(DesktopTest, EscapeOrClosingTheWindowCancelsThePromptWithoutChanges) {
  const struct {
    const char* name;
    std::function<void(DrawingWindow&)> cancel;
  } cases[] = {
      {"ESC", [](DrawingWindow& w) { QTest::keyClick(w.canvas(), Qt::Key_Escape); }},
      {"close", [](DrawingWindow& w) { w.close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh session and fresh platform state, in the same order the
    // destructor uses.
    session_.reset();
    platform::ResetPlatform();
    prompt_kinds_.clear();
    tool_enabled_while_waiting_.clear();
    Start();
    SeedLot();
    std::vector<std::int64_t> before;
    for (const auto& [id, e] : db().model_space()) before.push_back(id);
    auto* button = session_->tool_window().WidgetOf(form().Button10);
    WhilePrompting([&](int) { c.cancel(drawing()); }, [&] { QTest::mouseClick(button, Qt::LeftButton); });

    EXPECT_EQ(prompt_kinds_.size(), 1u);
    std::vector<std::int64_t> after;
    for (const auto& [id, e] : db().model_space()) after.push_back(id);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(session_->tool_window().isEnabled());
    EXPECT_TRUE(drawing().isVisible()) << "a close during a prompt only cancels it";
    EXPECT_EQ(quits_, 0);
  }
}

TEST_F(DesktopTest, WheelZoomKeepsTheWorldPointUnderTheCursorAndTheHostPicksAtThatScale) {
  Start();
  SeedLot();
  const QPoint at(canvas()->width() / 3, canvas()->height() / 4);
  const auto [wx, wy] = drawing().view().ToWorld(QPointF(at));
  const double scale = drawing().view().scale;
  // Two notches in, then three out. After each step, the world point under the cursor must stay
  // within 1e-6 of the lot's 10000 size. The net result is one notch out, and the final scale is
  // the start divided by 1.2, so each notch scales by 1.2.
  for (int notches : {2, -3}) {
    SCOPED_TRACE(notches);
    QWheelEvent e(QPointF(at), QPointF(canvas()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas(), &e);
    const auto [x, y] = drawing().view().ToWorld(QPointF(at));
    EXPECT_NEAR(x, wx, 1e-6 * 10000);
    EXPECT_NEAR(y, wy, 1e-6 * 10000);
  }
  EXPECT_NEAR(drawing().view().scale, scale / 1.2, scale * 1e-9);
  // The pick box follows the view: PICKBOX pixels at the window's scale.
  const double px = canvas()->height();
  // VIEWSIZE is the canvas height in world units, and the pick aperture is 3 pixels converted at
  // the same scale.
  EXPECT_NEAR(db().GetVar("VIEWSIZE").ToDouble(), px / drawing().view().scale, 1e-6);
  EXPECT_DOUBLE_EQ(db().view_height_px(), px);
  EXPECT_NEAR(db().PickAperture(), 3 / drawing().view().scale, 1e-9);

  // A middle-button drag pans by as much.
  const QPoint from(100, 100), to(160, 130);
  // The world point under from before the pan must lie under to afterwards, so the view moves by
  // exactly the mouse offset.
  const auto [ax, ay] = drawing().view().ToWorld(QPointF(from));
  Mouse(canvas(), QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, from);
  Mouse(canvas(), QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, to);
  Mouse(canvas(), QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, to);
  const auto [bx, by] = drawing().view().ToWorld(QPointF(to));
  EXPECT_NEAR(bx, ax, 1e-6);
  EXPECT_NEAR(by, ay, 1e-6);
}

TEST_F(DesktopTest, ADragSelectsByWindowOrCrossingAndEnterEndsTheSelection) {
  Start();
  SeedLot();
  const std::int64_t inside = db().AddLine({3000, 3000, 0}, {4000, 4000, 0}, "0");
  const std::int64_t across = db().AddLine({3500, 2000, 0}, {3500, 8000, 0}, "0");
  drawing().ZoomExtents();
  // A drag left to right selects only what lies wholly inside the 2500–4500 box (the short
  // diagonal). A drag right to left also selects what crosses it (the vertical line from 2000 to
  // 8000). The lot's own lines lie outside the box either way.
  const struct {
    const char* name;
    cad::Point3 from, to;
    std::vector<std::int64_t> selected;
  } cases[] = {
      {"left to right: window", {2500, 2500, 0}, {4500, 4500, 0}, {inside}},
      {"right to left: crossing", {4500, 4500, 0}, {2500, 2500, 0}, {inside, across}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_kinds_.clear();
    const host::SelectionSet set = document().GetSelectionSets().Add("S" + std::to_string(n++));
    WhilePrompting(
        [&](int i) {
          // The first prompt is answered by the whole drag, and the second is ended with Return.
          if (i == 0) Drag(canvas(), drawing().CanvasPos(c.from.x, c.from.y), drawing().CanvasPos(c.to.x, c.to.y));
          else QTest::keyClick(canvas(), Qt::Key_Return);
        },
        [&] { set.SelectOnScreen(); });
    // The far corner of the drag answers the corner prompt without a wait.
    EXPECT_EQ(prompt_kinds_, (std::vector<std::optional<cad::PromptKind>>{cad::PromptKind::Select,
                                                                          cad::PromptKind::Select}));
    std::vector<std::int64_t> ids;
    for (std::int32_t i = 0; i < set.Count(); ++i) ids.push_back(set.Item(i).ObjectID());
    // Sorted, so the comparison ignores the order in which the set holds its items.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.selected);
  }
}

TEST_F(DesktopTest, AClickPicksTheEntityUnderThePickBox) {
  Start();
  SeedLot();
  const std::int64_t line = db().AddLine({3000, 3000, 0}, {3000, 7000, 0}, "0");
  drawing().ZoomExtents();
  const QPoint on_line = drawing().CanvasPos(3000, 5000);
  struct Case {
    const char* name;
    QPoint at;
    bool picked;
  };
  // With the 3-pixel pick aperture, a click 2 pixels off the line lands inside the pick box and
  // one 8 pixels off lands outside it.
  const Case cases[] = {{"two pixels off the line", on_line + QPoint(2, 0), true},
                        {"eight pixels off", on_line + QPoint(8, 0), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompt_kinds_.clear();
    std::optional<std::int64_t> got;
    WhilePrompting([&](int) { QTest::mouseClick(canvas(), Qt::LeftButton, {}, c.at); },
                   [&] {
                     // A pick that finds nothing may end in HostError. It is caught, so got stays
                     // empty.
                     try {
                       got = document().GetUtility().GetEntity("Select object: ").entity.ObjectID();
                     } catch (const platform::HostError&) {
                     }
                   });
    EXPECT_EQ(prompt_kinds_, std::vector<std::optional<cad::PromptKind>>{cad::PromptKind::Entity});
    EXPECT_EQ(got.has_value(), c.picked);
    if (got) {
      EXPECT_EQ(*got, line);
    }
  }
}

// Minimizing the drawing window must make the host handle iconic. Platform calls on that handle
// (OpenIcon, SetForegroundWindow, MinimizeWindow) must act on the drawing window, and activating
// the tool window must move the platform foreground to the form.
TEST_F(DesktopTest, TheDrawingWindowFollowsTheHostWindowStateBothWays) {
  Start();
  const platform::Hwnd h = session_->host().hwnd();
  drawing().showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(platform::IsIconic(h));

  // The tool brings the host up: the window is restored and activated.
  EXPECT_TRUE(platform::OpenIcon(h));
  QApplication::processEvents();
  EXPECT_FALSE(drawing().isMinimized());
  EXPECT_TRUE(drawing().isActiveWindow());
  EXPECT_EQ(platform::GetForegroundWindow(), h);

  // The user goes to the tool window: the platform foreground follows.
  session_->tool_window().activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(platform::GetForegroundWindow(), form().Handle());
  // And the tool raises the host again.
  EXPECT_TRUE(platform::SetForegroundWindow(h));
  QApplication::processEvents();
  EXPECT_TRUE(drawing().isActiveWindow());

  platform::MinimizeWindow(h);
  EXPECT_TRUE(drawing().isMinimized());
}

// Reading the DXF fails at the non-numeric coordinate. One message box, owned by the host window,
// names the file, and the session goes on with an empty drawing and no opened file.
TEST_F(DesktopTest, AnUnreadableDrawingOpensEmptyWithABox) {
  const fs::path bad = dir_ / "bad.dxf";
  std::ofstream(bad) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
  Start(bad);
  ASSERT_EQ(boxes_->boxes().size(), 1u);
  EXPECT_EQ(boxes_->boxes()[0].owner, session_->host().hwnd());
  EXPECT_NE(boxes_->boxes()[0].text.find("bad.dxf"), std::string::npos);
  EXPECT_TRUE(db().model_space().empty());
  EXPECT_TRUE(drawing().opened_file().empty());
  EXPECT_TRUE(session_->tool_window().isVisible());
}

TEST_F(DesktopTest, SavingOntoTheOpenedDrawingNeedsTheUsersYes) {
  const fs::path file = dir_ / "lot.dxf";
  {
    cad::Database seed;
    seed.AddLine({0, 0, 0}, {100, 0, 0}, "0");
    cad::SaveDxf(seed, file);
  }
  Start(file);
  ASSERT_TRUE(boxes_->boxes().empty());
  ASSERT_EQ(db().model_space().size(), 1u);
  EXPECT_EQ(drawing().opened_file(), file);
  EXPECT_FALSE(drawing().modified());
  document().ModelSpace().AddLine({0, 0, 0}, {0, 100, 0});
  EXPECT_TRUE(drawing().modified());

  auto lines_in = [](const fs::path& f) {
    cad::Database d;
    cad::LoadDxf(f, d);
    return d.model_space().size();
  };
  // Saving over the opened file asks yes or no first. No leaves the file with its one line; Yes
  // writes both lines and clears the modified flag.
  boxes_->PushAnswer(platform::IDNO);
  EXPECT_FALSE(drawing().SaveTo(file));
  EXPECT_EQ(lines_in(file), 1u);
  boxes_->PushAnswer(platform::IDYES);
  EXPECT_TRUE(drawing().SaveTo(file));
  EXPECT_EQ(lines_in(file), 2u);
  ASSERT_EQ(boxes_->boxes().size(), 2u);
  EXPECT_NE(boxes_->boxes()[0].text.find("opened drawing"), std::string::npos);
  // The low four bits of the flags hold the set of buttons shown.
  EXPECT_EQ(boxes_->boxes()[0].flags & 0xF, platform::MB_YESNO);
  EXPECT_FALSE(drawing().modified());

  // Closing a modified drawing offers to save; Cancel keeps it open.
  document().ModelSpace().AddLine({0, 0, 0}, {50, 50, 0});
  // Closing a modified drawing asks again. Cancel keeps the window open with no quit, while No
  // closes it without saving and calls quit once.
  boxes_->PushAnswer(platform::IDCANCEL);
  drawing().close();
  EXPECT_TRUE(drawing().isVisible());
  EXPECT_EQ(quits_, 0);
  boxes_->PushAnswer(platform::IDNO);
  drawing().close();
  EXPECT_FALSE(drawing().isVisible());
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(lines_in(file), 2u) << "declined changes are not written";
}

// Shutdown must remove the host's registration under its program id.
TEST_F(DesktopTest, ShutdownUnregistersTheHost) {
  Start();
  const std::string prog_id = form().Link.HostProgId;
  ASSERT_TRUE(host::HostRunning(prog_id));
  session_->Shutdown();
  EXPECT_FALSE(host::HostRunning(prog_id));
}

TEST_F(DesktopTest, FileMenuImportsASimaFileAndExportsTheParcelPickedInTheWindow) {
  const fs::path in = fs::path(ZAVIN_SOURCE_DIR) / "tests/survey/data/parcel6_sjis.sim";
  const fs::path out = dir_ / "back.sim";
  std::vector<FileQuestion> asked;
  // File questions are answered without a dialog: an open question gets the sample file and a save
  // question gets back.sim, and each question is recorded.
  ask_file_ = [&](const FileQuestion& q) {
    asked.push_back(q);
    return std::optional<fs::path>(q.save ? out : in);
  };
  Start();
  QAction* import = FileAction("Import SIMA...");
  QAction* exporting = FileAction("Export SIMA...");
  ASSERT_NE(import, nullptr);
  ASSERT_NE(exporting, nullptr);

  import->trigger();
  EXPECT_EQ(db().OfKind(cad::EntityKind::Point).size(), 6u);
  EXPECT_EQ(db().OfKind(cad::EntityKind::Polyline).size(), 1u);
  EXPECT_TRUE(drawing().command_line()->toPlainText().contains(QString::fromUtf8("6 点, 1 画地を読み込みました")));

  drawing().ZoomExtents();
  const QPoint inside = drawing().CanvasPos(2005000, 1005000);
  // Export prompts for a point, and the click inside the imported parcel answers it. The file read
  // back must keep six points and the parcel with their names.
  WhilePrompting([&](int) { QTest::mouseClick(canvas(), Qt::LeftButton, {}, inside); },
                 [&] { exporting->trigger(); });
  ASSERT_EQ(prompt_kinds_.size(), 1u);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_FALSE(asked[0].save);
  EXPECT_TRUE(asked[1].save);
  const survey::SimaReadResult back = survey::ReadSimaFile(out);
  ASSERT_EQ(back.data.points.size(), 6u);
  EXPECT_EQ(back.data.points[0].name, "北杭");
  ASSERT_EQ(back.data.parcels.size(), 1u);
  EXPECT_EQ(back.data.parcels[0].name, "宅地一");
  EXPECT_EQ(db().OfKind(cad::EntityKind::Polyline).size(), 1u);  // the boundary is gone again
  EXPECT_TRUE(boxes_->boxes().empty());
}

}  // namespace
}  // namespace zavin::ui

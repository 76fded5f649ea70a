// The README's pictures: `zavin-pictures [DIR]` writes DIR/annotated_drawing.png
// (the main job's annotated lot) and DIR/tool_window.png (the tool window),
// on the offscreen platform. DIR defaults to docs/images of the source tree.

#include <QApplication>
#include <QImage>
#include <QString>

#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "app/batch.h"
#include "shell/command_support.h"
#include "shell/program.h"
#include "ui/drawing_view.h"
#include "ui/main_window.h"
#include "ui/qt_platform.h"

namespace fs = std::filesystem;

namespace {

// A fresh scratch directory: the program's settings lie beside its executable.
fs::path Scratch() {
  // The directory name carries one random_device draw, so repeated runs are unlikely to share a
  // scratch directory. create_directories does not fail when the directory already exists.
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("zavin_pictures_" + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

// Runs the example drawing and script through the batch runner, saving the annotated DXF into the
// scratch directory. The picture is written through the renderer callback. The batch log goes into
// a string stream and is never printed.
void AnnotatedDrawing(const fs::path& scratch, const fs::path& png) {
  const fs::path examples = fs::path(ZAVIN_SOURCE_DIR) / "examples";
  zavin::app::BatchOptions o;
  o.drawing = examples / "l_shaped_lot.dxf";
  o.script = examples / "l_shaped_lot.zvs";
  o.out = scratch / "l_shaped_lot_annotated.dxf";
  o.render = png;
  // The renderer ignores the picture options it is handed and always draws at 1600 by 1200.
  o.renderer = [](const zavin::cad::Database& db, const fs::path& p, const zavin::app::PictureOptions&) {
    zavin::ui::WriteDrawingPicture(db, p, {1600, 1200});
  };
  std::ostringstream log;
  zavin::app::RunBatch(o, log);
}

// The executable path lies inside the scratch directory, so the settings kept beside it are
// written there and removed with it at the end of main.
void ToolWindow(const fs::path& scratch, const fs::path& png) {
  zavin::shell::ProgramOptions options;
  options.executable = scratch / "zavin";
  options.screens = std::make_shared<zavin::ui::QtScreens>();
  zavin::shell::TZavinProgram program(std::move(options));
  program.Start();
  zavin::shell::CommandState commands;
  zavin::shell::InstallCommands(program.Form1(), commands);
  {
    zavin::ui::MainWindowView window(program.Form1());
    window.show();
    // Processing pending events lets the shown window lay itself out and paint before grab
    // captures it.
    QApplication::processEvents();
    if (!window.grab().toImage().save(QString::fromStdString(png.string()), "PNG"))
      throw std::runtime_error(png.string() + ": cannot be written");
  }
  program.Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the pictures go to docs/images under the source tree; any second argument is
  // ignored.
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(ZAVIN_SOURCE_DIR) / "docs" / "images";
  // Both variables must be set before the QApplication below is constructed, because Qt reads the
  // platform and scale factor at construction.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");  // the small tool window at twice its pixels
  // QApplication sees only the program name, so it never tries to interpret DIR as a Qt option.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  const fs::path scratch = Scratch();
  int rc = 0;
  try {
    fs::create_directories(dir);
    AnnotatedDrawing(scratch, dir / "annotated_drawing.png");
    ToolWindow(scratch, dir / "tool_window.png");
    std::cout << "pictures: " << (dir / "annotated_drawing.png").string() << ", "
              << (dir / "tool_window.png").string() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "zavin-pictures: " << e.what() << '\n';
    rc = 1;
  }
  // Cleanup reports failure through the error code, so a leftover scratch directory neither throws
  // nor changes the exit code.
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return rc;
}

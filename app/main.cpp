// The desktop program: the tool window beside the CAD host. `zavin batch ...`
// runs a script instead, without a display (see app/batch.h), and
// `zavin sima-import|sima-export ...` move SIMA files in and out of a drawing
// (see app/sima_cli.h).

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/sima_cli.h"

#include "ui/drawing_view.h"
#include "ui/desktop_session.h"
#include "ui/drawing_plot.h"

namespace {

constexpr char kUsage[] =
    "usage: zavin [DRAWING.dxf]\n"
    "       zavin batch [--drawing IN.dxf] --script FILE --out OUT.dxf ...\n"
    "       zavin sima-import IN.sim [--drawing IN.dxf] --out OUT.dxf ...\n"
    "       zavin sima-export --drawing IN.dxf --point X,Y --out OUT.sim ...\n"
    "\n"
    "zavin opens the drawing (or a new one) in the drawing window with the tool\n"
    "window beside it. zavin batch runs a script without a display; zavin batch\n"
    "--help lists its arguments, statements and controls. Every subcommand takes\n"
    "--help.\n";

// --render of a batch run: the saved drawing as a PNG, or a PDF to scale. A
// GUI application on the offscreen platform is made only now, once the
// drawing is saved.
void Render(char* argv0, const zavin::cad::Database& db, const std::filesystem::path& file,
            const zavin::app::PictureOptions& picture) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  char* qt_argv[] = {argv0, nullptr};
  QGuiApplication gui(qt_argc, qt_argv);
  if (picture.format == zavin::app::PictureOptions::Format::Png) {
    zavin::ui::WriteDrawingPicture(db, file, {1600, 1200});
    return;
  }
  zavin::ui::PlotSettings plot;
  plot.paper = zavin::ui::PaperNamed(picture.paper).value_or(zavin::ui::Paper::A4);
  plot.landscape = picture.landscape;
  plot.scale = picture.plot_scale;
  zavin::ui::WriteDrawingPdf(db, file, plot);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any Qt object: help, usage faults and batch runs need neither a
  // display nor widgets.
  const std::vector<std::string> argl(argv + 1, argv + argc);
  if (!argl.empty() && argl[0] == "batch") {
    auto render = [argv0 = argv[0]](const zavin::cad::Database& db, const std::filesystem::path& file,
                                    const zavin::app::PictureOptions& picture) {
      Render(argv0, db, file, picture);
    };
    return zavin::app::BatchMain(std::vector<std::string>(argl.begin() + 1, argl.end()), std::cout,
                                 std::cerr, render);
  }
  if (!argl.empty() && argl[0] == "sima-import")
    return zavin::app::SimaImportMain(std::vector<std::string>(argl.begin() + 1, argl.end()), std::cout,
                                      std::cerr);
  if (!argl.empty() && argl[0] == "sima-export")
    return zavin::app::SimaExportMain(std::vector<std::string>(argl.begin() + 1, argl.end()), std::cout,
                                      std::cerr);
  if (!argl.empty() && (argl[0] == "--help" || argl[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argl.size() > 1 || (argl.size() == 1 && argl[0].starts_with('-'))) {
    std::cerr << kUsage;
    return 2;
  }

  // zavin [DRAWING.dxf]: the drawing window and the tool window beside it.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zavin"));
  const QStringList args = QApplication::arguments();

  zavin::ui::DesktopOptions options;
  options.executable = QFile::encodeName(QApplication::applicationFilePath()).toStdString();
  if (args.size() == 2) options.drawing = std::filesystem::path(QFile::encodeName(args[1]).toStdString());
  // The session quits when either window is closed for good.
  QApplication::setQuitOnLastWindowClosed(false);
  zavin::ui::DesktopSession session(std::move(options));
  session.Show();
  const int rc = QApplication::exec();
  session.Shutdown();
  return rc;
}

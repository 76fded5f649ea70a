/*
 * Builds and wires the desktop program: it creates the embedded host and a message filter, starts
 * the shell program with callbacks that register and revoke that filter, then wraps the program's
 * forms in Qt views and adds SIMA import and export to the drawing window's File menu. Closing
 * either window ends in options_.quit; closing the tool window first passes through
 * ToolCloseWatch. Message boxes go to one sink for the whole session, and Shutdown puts back the
 * previous sink. Shutdown runs once, either called directly or from the destructor.
 */
#include "ui/desktop_session.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "cad/dxf/dxf_file.h"
#include "platform/windows.h"
#include "shell/command_sima.h"
#include "ui/main_window.h"
#include "ui/qt_platform.h"
#include "ui/target_cad_dialog.h"

namespace zavin::ui {

namespace {

constexpr const char kCaption[] = "Embedded CAD";
// Both suffix cases are listed so that upper-case names also match where the dialog compares
// suffixes case-sensitively.
constexpr const char kSimaFilter[] = "SIMA files (*.sim *.SIM);;All files (*)";

// Closing the tool window ends the program, after the drawing was offered
// for saving; while a prompt waits it cancels the prompt instead.
class ToolCloseWatch : public QObject {
 public:
  ToolCloseWatch(DrawingWindow& drawing, std::function<void()> quit)
      : drawing_(drawing), quit_(std::move(quit)) {}

 protected:
  // Returning true after ignore() keeps the window open; returning false lets the close go on
  // after quit_ has been called.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Close) return QObject::eventFilter(watched, e);
    if (drawing_.waiting()) {
      drawing_.CancelPrompt();
      e->ignore();
      return true;
    }
    // A refused save offer keeps the window open and the program running.
    if (!drawing_.ConfirmClose()) {
      e->ignore();
      return true;
    }
    quit_();
    return false;
  }

 private:
  DrawingWindow& drawing_;
  std::function<void()> quit_;
};

}  // namespace

DesktopSession::DesktopSession(DesktopOptions options) : options_(std::move(options)) {
  // An empty quit callback would throw when called, so a default is set.
  if (!options_.quit) options_.quit = [] { QCoreApplication::quit(); };
  host_ = cad::EmbeddedHost::Create();
  filter_ = host::TMessageFilter::Create();

  shell::ProgramOptions program_options;
  program_options.executable = options_.executable;
  program_options.screens = options_.screens ? options_.screens : std::make_shared<QtScreens>();
  // Each lambda holds its own copy of the shared_ptr, so the filter stays alive as long as the
  // program keeps these callbacks.
  program_options.register_message_filter = [f = filter_] { f->RegisterFilter(); };
  program_options.revoke_message_filter = [f = filter_] { f->RevokeFilter(); };
  program_ = std::make_unique<shell::TZavinProgram>(std::move(program_options));
  program_->Start();
  shell::TForm1& form = program_->Form1();
  shell::InstallCommands(form, commands_);

  tool_ = std::make_unique<MainWindowView>(form);
  dialog_ = std::make_unique<TargetCADDialogView>(program_->TargetCADForm(), tool_.get());
  // The host answers to whichever program the tool is set to.
  form.Environment().show_target_cad = [this] {
    dialog_->exec();
    host_->RegisterRunning(program_->Form1().Link.HostProgId);
  };
  drawing_ = std::make_unique<DrawingWindow>(host_);
  drawing_->SetToolWindow(tool_.get(), form.Handle());
  drawing_->on_closed = [this] { options_.quit(); };
  drawing_->AddFileAction(QStringLiteral("&Import SIMA..."), [this] { ImportSima(); });
  drawing_->AddFileAction(QStringLiteral("&Export SIMA..."), [this] { ExportSima(); });
  // The watch holds a reference to *drawing_, so it is created after the drawing window.
  close_watch_ = std::make_unique<ToolCloseWatch>(*drawing_, [this] { options_.quit(); });
  tool_->installEventFilter(close_watch_.get());

  std::shared_ptr<platform::MessageBoxSink> boxes = options_.message_boxes;
  if (!boxes) {
    // The sink is given the two native handles, each paired with its Qt window as the owner of its
    // boxes.
    auto qt = std::make_shared<QtMessageBoxSink>();
    qt->SetOwner(form.Handle(), tool_.get());
    qt->SetOwner(host_->hwnd(), drawing_.get());
    boxes = qt;
  }
  // The sink that was set before is kept so that Shutdown can restore it.
  previous_boxes_ = platform::SetMessageBoxSink(boxes);

  host_->RegisterRunning(form.Link.HostProgId);
  // The drawing is opened after all the wiring, so a load error already reaches the sink and its
  // owner windows.
  if (options_.drawing) OpenDrawing(*options_.drawing);
}

DesktopSession::~DesktopSession() {
  Shutdown();
  // tool_ is still alive here, because members are destroyed only after the destructor body.
  if (tool_ && close_watch_) tool_->removeEventFilter(close_watch_.get());
}

void DesktopSession::OpenDrawing(const std::filesystem::path& file) {
  try {
    cad::LoadDxf(file, host_->database());
    // The file is recorded only on success; ImportSima and ExportSima take their start folder and
    // name from it.
    drawing_->SetOpenedFile(file);
  } catch (const std::exception& e) {
    // The load checks the whole file first: the drawing stays empty.
    platform::MessageBoxW(host_->hwnd(),
                          "Cannot open the drawing " + file.string() + ".\n" + e.what() +
                              "\nAn empty drawing is open instead.",
                          kCaption, platform::MB_OK | platform::MB_ICONERROR);
  }
}

std::optional<std::filesystem::path> DesktopSession::AskFile(const FileQuestion& question) {
  if (options_.ask_file) return options_.ask_file(question);
  const QString title = QString::fromStdString(question.title);
  const QString filter = QString::fromStdString(question.filter);
  // decodeName and encodeName convert between the local 8-bit path encoding and QString in both
  // directions.
  const QString start = QFile::decodeName(QByteArray::fromStdString(question.start.string()));
  QFileDialog dialog(drawing_.get(), title, start, filter);
  dialog.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The suffix is added before the dialog asks about replacing a file.
  if (question.save) dialog.setDefaultSuffix(QStringLiteral("sim"));
  // A cancelled dialog, or one with no selection, gives nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const std::filesystem::path file(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
  return file;
}

void DesktopSession::ImportSima() {
  if (drawing_->waiting()) return;  // one command at a time
  // With no opened file, parent_path of an empty path is empty, so the dialog gets no start
  // folder.
  const std::optional<std::filesystem::path> file =
      AskFile({false, "Import SIMA", kSimaFilter, drawing_->opened_file().parent_path()});
  // What was brought in is shown: it usually lies far from the view.
  if (file && shell::SimaImportCommand(program_->Form1(), *file)) drawing_->ZoomExtents();
}

void DesktopSession::ExportSima() {
  if (drawing_->waiting()) return;
  const std::filesystem::path opened = drawing_->opened_file();
  // For example, an opened file "w/site.dxf" gives "w/site.sim"; with no opened file the start
  // stays empty.
  std::filesystem::path start = opened.empty() ? std::filesystem::path() : opened.parent_path() / opened.stem();
  if (!start.empty()) start += ".sim";
  // The command decides whether and when to ask for a file, through the callback.
  shell::SimaExportCommand(program_->Form1(), [&] { return AskFile({true, "Export SIMA", kSimaFilter, start}); });
}

void DesktopSession::Show() {
  QRect avail(0, 0, 1920, 1080);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) avail = screen->availableGeometry();
  // For example, an available area of 1920x1040 gives 1100x800, and 1280x680 gives 960x544.
  drawing_->resize(std::min(1100, avail.width() * 3 / 4), std::min(800, avail.height() * 4 / 5));
  drawing_->move(avail.topLeft() + QPoint(16, 16));
  drawing_->show();
  // The tool window stays on top of the drawing, as on its own desktop.
  tool_->show();
  tool_->raise();
  tool_->activateWindow();
}

void DesktopSession::Shutdown() {
  // The flag makes later calls do nothing, so the destructor's call after an explicit Shutdown is
  // harmless.
  if (shut_down_) return;
  shut_down_ = true;
  program_->Shutdown();
  host_->Unregister();
  platform::SetMessageBoxSink(previous_boxes_);
}

}  // namespace zavin::ui

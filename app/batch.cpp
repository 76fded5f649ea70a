/*
 * Runs the tool window's form without a display from a line-based script against an embedded CAD
 * host, then saves the drawing and, when asked, renders it. BatchMain prints help, maps faults to
 * exit codes and calls ParseBatchArgs, which checks the flags, then RunBatch, which hands the run
 * to a Runner. Runner reads and checks the whole script first, loads the drawing, swaps in a
 * virtual clock and a printing message-box sink, and starts the program with the settings read
 * once. It then applies statements in order: control statements act at once, while each click
 * first queues the answer statements after it into BatchInput, which the host's prompts drain.
 * After the last statement it shuts the program down, saves through a temporary file and draws the
 * picture; message boxes and ESC answers collect in BatchResult for --strict.
 */
#include "app/batch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"
#include "cad/embedded_host.h"
#include "platform/call_count.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "shell/command_support.h"
#include "shell/controls.h"
#include "shell/form1.h"
#include "shell/program.h"

namespace zavin::app {

// Printed whole by --help, followed by the control list from PrintControls; the exit codes it
// names are the ones BatchMain returns.
const char kUsage[] =
    "usage: zavin batch [--drawing IN.dxf] --script FILE --out OUT.dxf [--settings FILE.ini]\n"
    "                   [--host-progid ID] [--render OUT.png|OUT.pdf [--paper A4|A3|B4]\n"
    "                   [--landscape] [--plot-scale N]] [--strict] [--stats] [--allow-loss]\n"
    "\n"
    "Runs the tool window against the embedded host without a display and saves the\n"
    "drawing. --render draws the saved drawing: a PNG of its extents, or a PDF page\n"
    "(A4 portrait unless told) at 1:N, or fitted without --plot-scale. --strict fails\n"
    "the run (exit 3, the drawing still saved) on any message box and on any prompt\n"
    "answered by ESC for want of an answer. Exit 1: a script or file fault, nothing\n"
    "saved; exit 2: a usage fault. --stats prints after each click the host calls it\n"
    "made, in total and by member. A drawing holding what its file cannot keep (an\n"
    "entity copied from another drawing that the host cannot edit) is not saved\n"
    "(exit 1) unless --allow-loss is given.\n"
    "\n"
    "Script statements, one a line, # starts a comment:\n"
    "  set CONTROL TEXT        text of an edit field\n"
    "  updown CONTROL N        arrow clicks until the position is N\n"
    "  check CONTROL on|off\n"
    "  radio CONTROL [ITEM]    a radio button, or a radio group's item (index or caption)\n"
    "  click CONTROL           a button, by name or caption\n"
    "Answers to the host's prompts follow their click and are queued before it runs:\n"
    "  point X,Y               a point\n"
    "  pick X,Y                the entity under that point, picked there\n"
    "  select X1,Y1 X2,Y2      a crossing window, then Enter\n"
    "  enter                   Enter, nothing typed\n"
    "  cancel                  ESC\n"
    "A control is named by its name or its caption; digits may be full- or half-width\n"
    "(click 1点指示 is click １点指示).\n";

namespace {

namespace fs = std::filesystem;
using cad::UserAnswer;

// Only space, tab and CR are trimmed, CR because getline leaves it on CRLF lines; e.g. " a b\r"
// gives "a b", and an all-blank string gives "".
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// Host texts carry line breaks of the command line; one output line each.
std::string OneLine(std::string_view s) {
  // Each CR and LF becomes one space before the ends are trimmed, so "a\r\nb" becomes "a  b" with
  // two spaces.
  std::string t(s);
  for (char& c : t)
    if (c == '\n' || c == '\r') c = ' ';
  return Trim(t);
}

// Host prompts are answered from the queue the script filled for the running
// click; an empty queue answers ESC, as a user who walks away would.
class BatchInput : public cad::UserInput {
 public:
  // shown refers to the Runner's result list, which outlives the host that holds this input during
  // Run.
  BatchInput(std::ostream& out, std::vector<std::string>& shown) : out_(out), shown_(shown) {}
  // Each prompt is echoed before it is answered; answers leave in queue order, so a select's two
  // corners and Enter answer three successive prompts.
  UserAnswer Next(const std::string& prompt) override {
    out_ << "prompt: " << OneLine(prompt) << '\n';
    if (answers_.empty()) {
      out_ << "note: no answer queued, answered by ESC\n";
      shown_.push_back("prompt answered by ESC: " + OneLine(prompt));
      return {UserAnswer::Kind::Cancel};
    }
    UserAnswer a = answers_.front().answer;
    answers_.pop_front();
    return a;
  }

  // line is the script line of the answer statement, kept so an answer left unused after its click
  // is reported at its own line.
  struct Queued {
    UserAnswer answer;
    int line;
  };
  // Filled by Runner::Queue and cleared before each click; Run requires it to be empty once the
  // click returns.
  std::deque<Queued> answers_;

 private:
  std::ostream& out_;
  std::vector<std::string>& shown_;
};

// Stands in for the on-screen box during a run: each box is printed and recorded for --strict, and
// Show returns whatever DefaultMessageBoxButton picks for the flags, so the calling code goes on
// without a user.
class PrintingMessageBoxSink : public platform::MessageBoxSink {
 public:
  PrintingMessageBoxSink(std::ostream& out, std::vector<std::string>& shown) : out_(out), shown_(shown) {}
  int Show(platform::Hwnd, const std::string& text, const std::string& caption,
           std::uint32_t flags) override {
    const std::string line = "message: " + OneLine(caption) + ": " + OneLine(text);
    out_ << line << '\n';
    shown_.push_back(line);
    return platform::DefaultMessageBoxButton(flags);
  }

 private:
  std::ostream& out_;
  std::vector<std::string>& shown_;
};

// Every control a script can reach, by its form name.
std::vector<shell::Control*> ControlsOf(shell::TForm1& f) {
  // Name and caption lookups both scan this list in this order, so when two controls share a
  // caption the one listed first wins; a control left out here cannot be reached by a script or
  // listed by --help.
  return {&f.RadioGroup1, &f.SpeedButton4, &f.Edit16,      &f.UpDown4,      &f.Button4,
          &f.Button12,    &f.Button13,     &f.Button10,    &f.Button8,      &f.Button6,
          &f.Button3,     &f.CheckBox2,    &f.SpeedButton1, &f.SpeedButton2, &f.SpeedButton3,
          &f.Edit8,       &f.UpDown3,      &f.Edit7,       &f.UpDown2,      &f.RadioButton1,
          &f.RadioButton2, &f.RadioButton3, &f.Edit18,     &f.UpDown6,      &f.RadioButton4,
          &f.RadioButton5, &f.RadioButton6, &f.Edit4,      &f.UpDown1,      &f.RadioButton7,
          &f.RadioButton8, &f.RadioButton9, &f.Edit12,     &f.Edit15,       &f.Edit19,
          &f.Edit3,       &f.Edit5,        &f.Edit6,       &f.Edit9,        &f.Edit10,
          &f.Edit11,      &f.Edit20,       &f.CheckBox4,   &f.Button2,      &f.Edit13,
          &f.Button5,     &f.CheckBox3,    &f.Edit14,      &f.Button11,     &f.Button14,
          &f.Edit21,      &f.Edit22,       &f.Edit1,       &f.Edit2,        &f.CheckBox1,
          &f.Edit17,      &f.UpDown5,      &f.Button1,     &f.Button9,      &f.Button7,
          &f.Button15,    &f.Edit23,       &f.Edit24,      &f.Edit25,       &f.Edit26,
          &f.UpDown7,     &f.RadioGroup2,  &f.Edit27,      &f.CheckBox5,    &f.Edit28};
}

// Full-width digits (U+FF10..U+FF19) as ASCII, so captions match as typed.
std::string HalfWidthDigits(std::string_view s) {
  // U+FF10..U+FF19 are the bytes EF BC 90..99 in UTF-8, so the third byte minus 0x90 is the digit:
  // EF BC 91 becomes '1'. Every other byte, including other full-width characters, passes through
  // unchanged.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && s[i] == '\xEF' && s[i + 1] == '\xBC' && s[i + 2] >= '\x90' &&
        s[i + 2] <= '\x99') {
      out += static_cast<char>('0' + (s[i + 2] - '\x90'));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Edit fields and up-downs yield null, so they can be named only by Name(); the returned pointer
// refers into the control.
const std::string* CaptionOf(const shell::Control* c) {
  if (auto* b = dynamic_cast<const shell::TButton*>(c)) return &b->Caption();
  if (auto* b = dynamic_cast<const shell::TCheckBox*>(c)) return &b->Caption();
  if (auto* b = dynamic_cast<const shell::TRadioButton*>(c)) return &b->Caption();
  if (auto* g = dynamic_cast<const shell::TRadioGroup*>(c)) return &g->Caption();
  return nullptr;
}

// The text in parentheses lists the script statements that work on that kind of control; it
// appears only in the --help control list.
const char* KindOf(const shell::Control* c) {
  if (dynamic_cast<const shell::TEdit*>(c)) return "edit field (set)";
  if (dynamic_cast<const shell::TUpDown*>(c)) return "up-down (updown)";
  if (dynamic_cast<const shell::TCheckBox*>(c)) return "check box (check, click)";
  if (dynamic_cast<const shell::TRadioButton*>(c)) return "radio button (radio, click)";
  if (dynamic_cast<const shell::TRadioGroup*>(c)) return "radio group (radio)";
  if (dynamic_cast<const shell::TButton*>(c)) return "button (click)";
  return "control";
}

// The control a script names: by name first, then by caption.
shell::Control* Named(shell::TForm1& f, const std::string& name) {
  // Names must match exactly; only captions fold full-width digits, on both sides, so "1点指示" finds
  // a caption written "１点指示".
  for (shell::Control* c : ControlsOf(f))
    if (c->Name() == name) return c;
  const std::string wanted = HalfWidthDigits(name);
  for (shell::Control* c : ControlsOf(f))
    if (const std::string* caption = CaptionOf(c); caption && HalfWidthDigits(*caption) == wanted)
      return c;
  return nullptr;
}

// from_chars rejects a leading '+', so it is skipped; the whole text must be consumed, so "1.5x"
// and "" fail while "+2.5" gives 2.5 and "-3" gives -3.
std::optional<double> Number(std::string_view s) {
  double v = 0;
  const char* first = s.data();
  if (!s.empty() && s[0] == '+') ++first;
  auto [p, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || first == p) return std::nullopt;
  return v;
}

// One non-blank script line: verb is its first word, args the remaining words, control the first
// of those; for "click 1点 指示", control is "1点" and rest is "指示".
struct Statement {
  int line = 0;
  std::string verb;
  std::string control;
  std::string rest;  // everything after the control, trimmed
  std::vector<std::string> args;
};

// Serves one run and is used once, by RunBatch; options_ is a reference, so the options must
// outlive Run, and result_ is moved out when Run ends.
class Runner {
 public:
  Runner(const BatchOptions& options, std::ostream& out) : options_(options), out_(out) {}

  BatchResult Run() {
    // Checked here as well because RunBatch can be called directly with options that carry no
    // renderer.
    if (options_.render && !options_.renderer)
      throw BatchError("--render: this executable draws no pictures; use zavin batch");
    // The script is read and every verb checked before the host or the form is touched, so an
    // unknown verb fails with nothing loaded or saved.
    const std::vector<Statement> script = ReadScript();

    auto host = cad::EmbeddedHost::Create();
    if (options_.drawing) {
      cad::LoadDxf(*options_.drawing, host->database());
    }
    // The input and the message sink append to the same list, so both kinds of shown error appear
    // in the order they happened.
    auto input = std::make_shared<BatchInput>(out_, result_.shown_errors);
    host->SetUserInput(input);

    // The embedded host answers at once; waits of the command frame pass on
    // a clock of their own instead of taking real time.
    platform::ScopedClock clock(std::make_shared<platform::VirtualClock>());
    // The previous sink is kept so Restore can put it back when Run leaves, normally or by an
    // exception.
    auto previous_sink = platform::SetMessageBoxSink(std::make_shared<PrintingMessageBoxSink>(out_, result_.shown_errors));
    // Declared before program, so on any exit the program is destroyed first, then the sink
    // restored and the host unregistered, then the clock scope ends.
    struct Restore {
      std::function<void()> f;
      ~Restore() { f(); }
    } restore{[&] {
      platform::SetMessageBoxSink(previous_sink);
      host->Unregister();
    }};

    shell::TZavinProgram program(shell::ProgramOptions{});
    shell::TForm1& form = program.Form1();
    if (options_.settings) {
      // Opened only to fail early with a readable message naming the file.
      std::ifstream probe(*options_.settings);
      if (!probe) throw BatchError(options_.settings->string() + ": cannot read the settings file");
      form.Environment().settings_file = *options_.settings;
    }
    // Loaded as at start-up, never written back, also when start-up fails.
    try {
      program.Start();
    } catch (...) {
      form.Environment().settings_file.clear();
      throw;
    }
    form.Environment().settings_file.clear();
    // The override comes after Start has loaded the settings, and registration uses the final id,
    // so the host and the form's link agree.
    if (options_.host_progid) form.Link.HostProgId = *options_.host_progid;
    host->RegisterRunning(form.Link.HostProgId);
    // Declared here so it lasts through every click of the loop.
    shell::CommandState state;
    shell::InstallCommands(form, state);

    // Index of the first host prompt not yet echoed; after each click the loop prints from here
    // and advances it, so each prompt is printed once.
    std::size_t host_prompts = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const Statement& s = script[i];
      // An answer verb reaching this branch is not directly after a click, because the inner loop
      // below consumes answers that are, so it is a script fault.
      if (s.verb != "click") {
        if (IsAnswer(s.verb)) Fail(s.line, "answer \"" + s.verb + "\" without a click before it");
        Apply(form, s);
        continue;
      }
      // Only the statements right after this click are queued, up to the first non-answer; click,
      // point, point, set queues two points.
      input->answers_.clear();
      while (i + 1 < script.size() && IsAnswer(script[i + 1].verb)) Queue(*input, script[++i]);
      // The entity count before the click; an equal count afterwards only prints a note, since a
      // click may edit entities without adding or removing any.
      const std::size_t entities = host->database().model_space().size();
      // Constructed right before the click, so the totals PrintStats shows are this click's host
      // calls.
      platform::CallCounter calls;
      Click(form, s);
      if (host->database().model_space().size() == entities)
        out_ << "note: the click of line " << s.line << " left the drawing unchanged\n";
      for (; host_prompts < host->prompts().size(); ++host_prompts)
        out_ << "prompt: " << OneLine(host->prompts()[host_prompts]) << '\n';
      if (options_.stats) PrintStats(s, calls);
      // Leftover answers mean the script queued more than the click asked for; the fault is
      // reported at the first leftover answer's line.
      if (!input->answers_.empty())
        Fail(input->answers_.front().line, "answer left unused when the click of line " +
                                               std::to_string(s.line) + " ended");
    }

    // The drawing is saved only after every statement ran and the program shut down, so any
    // earlier fault leaves OUT untouched.
    program.Shutdown();
    SaveDrawing(host->database());
    out_ << "saved: " << options_.out.string() << '\n';
    // Drawn after the save, so a failed picture still leaves the drawing saved.
    if (options_.render) WritePicture(host->database(), *options_.render);
    return std::move(result_);
  }

 private:
  // Puts SCRIPT:LINE: in front of every script fault; noreturn lets Find end on it without
  // returning a value.
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw BatchError(options_.script.string() + ":" + std::to_string(line) + ": " + what);
  }

  // The host calls the click made, in total and by member.
  void PrintStats(const Statement& s, const platform::CallCounter& calls) const {
    // Names the click as written, e.g. "stats: 1点 指示 12 calls", with one indented line per member
    // beneath.
    out_ << "stats: " << (s.rest.empty() ? s.control : s.control + " " + s.rest) << ' '
         << calls.total() << " calls\n";
    for (const auto& [member, n] : calls.by_member()) out_ << "stats:   " << member << ' ' << n << '\n';
  }

  // Any std::exception from the renderer is rethrown as a BatchError that says the drawing is
  // saved, which BatchMain reports as exit 1.
  void WritePicture(const cad::Database& db, const fs::path& png) const {
    try {
      options_.renderer(db, png, options_.picture);
    } catch (const std::exception& e) {
      throw BatchError(png.string() + ": cannot write the picture (the drawing is saved): " + e.what());
    }
    out_ << "picture: " << png.string() << '\n';
  }

  // These five verbs are valid only right after a click; they are queued as answers, never applied
  // to a control.
  static bool IsAnswer(const std::string& verb) {
    return verb == "point" || verb == "pick" || verb == "select" || verb == "cancel" || verb == "enter";
  }

  std::vector<Statement> ReadScript() const {
    std::ifstream in(options_.script, std::ios::binary);
    if (!in) throw BatchError(options_.script.string() + ": cannot read the script");
    std::vector<Statement> out;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      if (line == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
      // Everything from the first '#' is cut, even inside edit text, so set cannot put '#' into a
      // field.
      if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
      text = Trim(text);
      if (text.empty()) continue;
      Statement s;
      s.line = line;
      std::istringstream words(text);
      words >> s.verb;
      for (std::string w; words >> w;) s.args.push_back(w);
      if (!s.args.empty()) {
        s.control = s.args[0];
        // Searching from the end of the verb keeps a control word equal to the verb from matching
        // inside it; rest keeps the line's own spacing, so "set Edit1  a  b" sets "a  b".
        const auto at = text.find(s.control, s.verb.size());
        s.rest = Trim(text.substr(at + s.control.size()));
      }
      static const char* kVerbs[] = {"set", "updown", "check", "radio", "click",
                                     "point", "pick", "select", "cancel", "enter"};
      if (std::find(std::begin(kVerbs), std::end(kVerbs), s.verb) == std::end(kVerbs))
        Fail(line, "unknown statement \"" + s.verb + "\"");
      out.push_back(std::move(s));
    }
    // bad() tells a read error apart from the end of file that ends the getline loop.
    if (in.bad()) throw BatchError(options_.script.string() + ": cannot read the script");
    return out;
  }

  // Splits at the first comma and requires both halves to parse, so "10,20" gives (10, 20) and
  // "10;20" fails; "10, 20" is two words and fails the argument count first.
  std::pair<double, double> XY(const Statement& s, const std::string& text) const {
    const auto comma = text.find(',');
    std::optional<double> x, y;
    if (comma != std::string::npos) {
      x = Number(std::string_view(text).substr(0, comma));
      y = Number(std::string_view(text).substr(comma + 1));
    }
    if (!x || !y) Fail(s.line, "malformed point \"" + text + "\", expected X,Y");
    return {*x, *y};
  }

  void Queue(BatchInput& input, const Statement& s) const {
    auto push = [&](UserAnswer a) { input.answers_.push_back({a, s.line}); };
    // select takes two corners, enter and cancel none, point and pick one.
    const std::size_t want = s.verb == "select" ? 2 : s.verb == "cancel" || s.verb == "enter" ? 0 : 1;
    if (s.args.size() != want)
      Fail(s.line, "\"" + s.verb + "\" takes " + std::to_string(want) + " argument(s)");
    if (s.verb == "point") {
      const auto [x, y] = XY(s, s.args[0]);
      push({UserAnswer::Kind::Point, x, y, 0, 0});
    } else if (s.verb == "pick") {
      const auto [x, y] = XY(s, s.args[0]);
      // The answer carries only the point; which entity lies there is up to the host.
      push({UserAnswer::Kind::Entity, x, y, 0, 0});
    } else if (s.verb == "select") {
      auto a = XY(s, s.args[0]), b = XY(s, s.args[1]);
      // A window drawn right to left is a crossing window.
      if (a.first < b.first) std::swap(a, b);
      push({UserAnswer::Kind::Point, a.first, a.second, 0, 0});
      push({UserAnswer::Kind::Point, b.first, b.second, 0, 0});
      push({UserAnswer::Kind::Empty});
    } else if (s.verb == "enter") {
      push({UserAnswer::Kind::Empty});
    } else {
      // Only cancel gets here, since the verb passed IsAnswer and the argument count.
      push({UserAnswer::Kind::Cancel});
    }
  }

  // Looks the control up with Named and requires type T; what completes the fault, e.g. "Edit1 is
  // not a check box". Each path returns or throws through Fail.
  template <class T>
  T& Find(shell::TForm1& form, const Statement& s, const char* what) const {
    if (s.control.empty()) Fail(s.line, "\"" + s.verb + "\" needs a control");
    if (shell::Control* c = Named(form, s.control)) {
      if (auto* typed = dynamic_cast<T*>(c)) return *typed;
      Fail(s.line, s.control + " is not " + what);
    }
    Fail(s.line, "unknown control \"" + s.control + "\"");
  }

  void Apply(shell::TForm1& form, const Statement& s) const {
    if (s.verb == "set") {
      Find<shell::TEdit>(form, s, "an edit field").SetText(s.rest);
    } else if (s.verb == "updown") {
      auto& u = Find<shell::TUpDown>(form, s, "an up-down control");
      // Exactly one number must follow the control; "3" and "3.0" pass, "3.5" fails.
      const std::optional<double> n = s.args.size() == 2 ? Number(s.args[1]) : std::nullopt;
      if (!n || *n != static_cast<int>(*n)) Fail(s.line, "updown takes a whole number");
      const int target = static_cast<int>(*n);
      if (target < u.Min() || target > u.Max())
        Fail(s.line, s.control + " goes from " + std::to_string(u.Min()) + " to " + std::to_string(u.Max()));
      // Arrow clicks, as the user changes it; each runs the control's handler.
      for (int guard = u.Max() - u.Min() + 1; u.Position() != target && guard > 0; --guard)
        u.Click(u.Position() < target ? shell::UpDownButton::Up : shell::UpDownButton::Down);
      if (u.Position() != target) Fail(s.line, s.control + " does not move to " + s.args[1]);
    } else if (s.verb == "check") {
      auto& c = Find<shell::TCheckBox>(form, s, "a check box");
      if (s.args.size() != 2 || (s.args[1] != "on" && s.args[1] != "off"))
        Fail(s.line, "check takes on or off");
      c.SetChecked(s.args[1] == "on");
    } else if (s.verb == "radio") {
      // A radio button is tried before a group, with the first word alone, so a radio button is
      // found only by a one-word name or caption.
      if (auto* b = dynamic_cast<shell::TRadioButton*>(Named(form, s.control))) {
        if (s.args.size() != 1) Fail(s.line, "a radio button takes no item");
        b->Click();
        return;
      }
      auto& g = Find<shell::TRadioGroup>(form, s, "a radio button or group");
      if (s.rest.empty()) Fail(s.line, "radio " + s.control + " needs an item");
      const auto& items = g.Items();
      int index = -1;
      // The last item whose text equals rest wins; a number is used as an index only when no item
      // text matches, so an item captioned "2" is chosen before index 2.
      for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k] == s.rest) index = static_cast<int>(k);
      if (const auto n = Number(s.rest); index < 0 && n && *n == static_cast<int>(*n)) index = static_cast<int>(*n);
      if (index < 0 || index >= static_cast<int>(items.size()))
        Fail(s.line, "no item \"" + s.rest + "\" in " + s.control);
      g.SetItemIndex(index);
    }
  }

  void Click(shell::TForm1& form, const Statement& s) const {
    if (s.args.empty()) Fail(s.line, "click needs a control");
    // Rejoins the first word and the rest with one space so multi-word captions can be clicked;
    // "click A  B" looks for "A B".
    const std::string& name = s.rest.empty() ? s.control : s.control + " " + s.rest;
    shell::Control* target = Named(form, name);
    if (!target) Fail(s.line, "unknown control \"" + name + "\"");
    // A hidden control is refused like a disabled one.
    if (!target->Enabled() || !target->Visible()) Fail(s.line, name + " is disabled");
    try {
      if (auto* b = dynamic_cast<shell::TButton*>(target)) b->Click();
      else if (auto* c = dynamic_cast<shell::TCheckBox*>(target)) c->Click();
      else if (auto* r = dynamic_cast<shell::TRadioButton*>(target)) r->Click();
      else Fail(s.line, name + " cannot be clicked");
    } catch (const BatchError&) {
      throw;
    } catch (const std::exception& e) {
      Fail(s.line, name + " failed: " + e.what());
    }
  }

  // Through a temporary file of a name no other file has, renamed over the
  // output only once it is complete.
  void SaveDrawing(const cad::Database& db) const {
    // The temporary file sits beside OUT, so the later rename stays within one directory.
    const std::optional<fs::path> temp = platform::CreateSiblingTempFile(options_.out);
    if (!temp) throw BatchError(options_.out.string() + ": cannot write beside it");
    // Each loss is printed either way; the same allow_loss flag goes to SaveDxf, which decides
    // whether the save proceeds.
    for (const std::string& loss : cad::SaveLosses(db))
      out_ << (options_.allow_loss ? "warning: saved without " : "error: cannot save ") << loss << '\n';
    try {
      cad::SaveDxf(db, *temp, {options_.drawing.value_or(fs::path()), false, options_.allow_loss, false});
    } catch (...) {
      std::error_code ignored;
      fs::remove(*temp, ignored);
      throw;
    }
    if (!platform::RenameOver(*temp, options_.out)) throw BatchError(options_.out.string() + ": cannot write the file");
  }

  const BatchOptions& options_;
  std::ostream& out_;
  BatchResult result_;
};

// No output may replace an input, nor the picture the drawing.
void CheckOutputs(const BatchOptions& o) {
  // Compares with SameFile rather than by path text, so two spellings of one file are caught;
  // inputs that were not given are skipped.
  const auto refuse_inputs = [&o](const std::string& flag, const fs::path& output) {
    const std::pair<const char*, std::optional<fs::path>> inputs[] = {
        {"--script", o.script}, {"--drawing", o.drawing}, {"--settings", o.settings}};
    for (const auto& [input, path] : inputs)
      if (path && platform::SameFile(output, *path))
        throw BatchError(flag + " must name another file than " + input);
  };
  refuse_inputs("--out", o.out);
  if (o.render) {
    refuse_inputs("--render", *o.render);
    if (platform::SameFile(*o.render, o.out)) throw BatchError("--render must name another file than --out");
  }
}

// Every control a script can name, its caption and what a script does with it.
void PrintControls(std::ostream& out) {
  // The program is built only to read control names and captions; it is never started.
  shell::TZavinProgram program(shell::ProgramOptions{});
  out << "\nControls (name, kind, caption):\n";
  for (const shell::Control* c : ControlsOf(program.Form1())) {
    std::string line = "  " + c->Name();
    // Pads the name column to 16 characters, or adds one space when the name is longer; captions
    // start at column 46 the same way.
    line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
    line += KindOf(c);
    if (const std::string* caption = CaptionOf(c); caption && !caption->empty()) {
      line.resize(std::max<std::size_t>(line.size() + 1, 46), ' ');
      line += *caption;
    }
    out << line << '\n';
  }
}

std::string Lower(std::string s) {
  // Going through unsigned char keeps bytes above 127 valid input to std::tolower.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

BatchOptions ParseBatchArgs(const std::vector<std::string>& args) {
  BatchOptions o;
  bool have_script = false, have_out = false, paper_or_scale = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value even if it starts with --, so "--out --stats" makes the
    // output file "--stats".
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw BatchError(a + " needs a value");
      return args[++i];
    };
    if (a == "--drawing") o.drawing = value();
    else if (a == "--script") o.script = value(), have_script = true;
    else if (a == "--out") o.out = value(), have_out = true;
    else if (a == "--settings") o.settings = value();
    else if (a == "--host-progid") o.host_progid = value();
    else if (a == "--render") o.render = value();
    else if (a == "--stats") o.stats = true;
    else if (a == "--paper") o.picture.paper = value(), paper_or_scale = true;
    else if (a == "--landscape") o.picture.landscape = true, paper_or_scale = true;
    else if (a == "--plot-scale") {
      const std::string v = value();
      const std::optional<double> n = Number(v);
      // !(*n > 0) also rejects NaN, which fails every comparison; the accepted range is above 0 up
      // to 1e6.
      if (!n || !(*n > 0) || *n > 1e6) throw BatchError("--plot-scale takes N of 1:N, not \"" + v + "\"");
      o.picture.plot_scale = *n;
      paper_or_scale = true;
    } else if (a == "--strict") o.strict = true;
    else if (a == "--allow-loss") o.allow_loss = true;
    else throw BatchError("unknown argument \"" + a + "\"");
  }
  // Presence is tracked apart from the value, so an empty --out value gets its own fault below.
  if (!have_script || !have_out) throw BatchError("--script and --out are required");
  if (o.out.empty()) throw BatchError("--out needs a file name");
  if (o.render && o.render->empty()) throw BatchError("--render needs a file name");
  CheckOutputs(o);
  if (o.render) {
    // The extension is compared without case, so OUT.PDF gives a PDF; .png keeps the default
    // format.
    const std::string ext = Lower(o.render->extension().string());
    if (ext == ".pdf") o.picture.format = PictureOptions::Format::Pdf;
    else if (ext != ".png")
      throw BatchError("--render writes a .png or a .pdf file, not \"" + o.render->string() + "\"");
  }
  // Runs after the format is chosen, so --paper with a .png picture or with no --render fails.
  if (paper_or_scale && o.picture.format != PictureOptions::Format::Pdf)
    throw BatchError("--paper, --landscape and --plot-scale go with --render OUT.pdf");
  // Checked even without --paper, where the default "A4" passes.
  if (o.picture.paper != "A4" && o.picture.paper != "A3" && o.picture.paper != "B4")
    throw BatchError("--paper takes A4, A3 or B4, not \"" + o.picture.paper + "\"");
  return o;
}

BatchResult RunBatch(const BatchOptions& options, std::ostream& out) {
  // Checked again for callers that build BatchOptions themselves instead of parsing arguments.
  CheckOutputs(options);
  return Runner(options, out).Run();
}

int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              DrawingRenderer renderer) {
  // --help or -h anywhere among the arguments wins over every other argument and fault.
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    out << kUsage;
    PrintControls(out);
    return 0;
  }
  BatchOptions options;
  try {
    options = ParseBatchArgs(args);
    // A missing renderer is a usage fault, exit 2, found before anything is run.
    if (options.render && !renderer)
      throw BatchError("--render is not available here (no renderer); run zavin batch for pictures");
    options.renderer = std::move(renderer);
  } catch (const BatchError& e) {
    err << "zavin batch: " << e.what() << "\n"
        << "usage: zavin batch [--drawing IN.dxf] --script FILE --out OUT.dxf ... (zavin batch --help)\n";
    return 2;
  }
  try {
    // --strict acts only after the run returned, by which time the drawing is saved.
    const BatchResult result = RunBatch(options, out);
    if (options.strict && !result.shown_errors.empty()) {
      // out is flushed first so that, on a shared terminal, the run's output comes before the
      // errors.
      out.flush();
      for (const std::string& e : result.shown_errors) err << "zavin batch: --strict: " << e << '\n';
      return 3;
    }
    return 0;
  } catch (const std::exception& e) {
    out.flush();
    err << "zavin batch: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace zavin::app

// Reading and running call scripts.
#include "host/script/call_script.h"

#include <array>
#include <utility>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "host/script/control_dump.h"
#include "host/hosting/element_tree.h"
#include "host/console/number_text.h"
#include "host/hosting/painting_module.h"
#include "host/hosting/picture_output.h"
#include "host/console/printable_text.h"
#include "host/hosting/view_site.h"
#include "platform/runtime/checked_arithmetic.h"
#include "tessil/component/control_hosting.h"
#include "platform/component/host/hosted_control.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tessil/curvetta.h"

namespace tessil::host {

namespace {

using platform::RuntimeError;
using platform::Variant;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string quoted(std::u16string_view text) { return nlohmann::json(platform::toUtf8(text)).dump(); }

// Prints the surface's operations and the message box while tracing is on, before they go
// on to the view the control shows in, if any: the site of the script's control.
class ScriptTrace final : public ViewSite {
 public:
  explicit ScriptTrace(std::ostream& out) : out_(out) {}
  bool on = false;

  void surfaceCleared() noexcept override {
    print([&] { out_ << "cls\n"; });
    ViewSite::surfaceCleared();
  }
  void lineDrawn(float x1, float y1, float x2, float y2) noexcept override {
    print([&] {
      out_ << "line " << singleText(x1) << ' ' << singleText(y1) << ' ' << singleText(x2) << ' ' << singleText(y2)
           << '\n';
    });
    ViewSite::lineDrawn(x1, y1, x2, y2);
  }
  void surfaceRefreshed(int32_t left, int32_t top, int32_t width, int32_t height) noexcept override {
    // The view hears of the repaint first, so it shows before the trace line is read.
    ViewSite::surfaceRefreshed(left, top, width, height);
    print([&] {
      out_ << "refresh";
      if (!platform::PixelRegion{left, top, width, height}.empty())
        out_ << ' ' << left << ' ' << top << ' ' << width << ' ' << height;
      out_ << '\n';
    });
  }
  int32_t showMessage(const char16_t* text, int32_t style, const char16_t* caption) noexcept override {
    print([&] {
      out_ << "msgbox " << style << ' ' << quoted(text ? text : u"") << ' ' << quoted(caption ? caption : u"") << '\n';
    });
    // What the script printed so far shows before a box waits for the user.
    if (view) print([&] { out_.flush(); }, Always::Yes);
    return ViewSite::showMessage(text, style, caption);
  }

 private:
  // The control is told nothing of the host's output; a line that cannot be written is lost.
  enum class Always { No, Yes };
  template <typename Line>
  void print(Line&& line, Always always = Always::No) noexcept {
    if (!on && always == Always::No) return;
    try {
      line();
    } catch (...) {
    }
  }

  std::ostream& out_;
};

// The line without its comment: '#' outside a JSON string starts one.
std::string_view withoutComment(std::string_view line) {
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

enum class ScriptLine { Read, End, TooLong };

// Reads the next line into `line`, a piece at a time, so a line without an end (a device
// of zeros) stops at the limit rather than at the end of memory.
ScriptLine readScriptLine(std::istream& in, std::string& line) {
  line.clear();
  bool partial = false;
  std::array<char, 4096> piece;
  for (;;) {
    in.getline(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto count = static_cast<std::size_t>(in.gcount());
    if (in.bad()) return ScriptLine::End;
    if (!in.fail()) {
      // The newline counts among the characters taken, but is not stored.
      line.append(piece.data(), in.eof() ? count : count - 1);
      return line.size() > kMaxScriptLineBytes ? ScriptLine::TooLong : ScriptLine::Read;
    }
    if (in.eof()) return partial ? ScriptLine::Read : ScriptLine::End;
    // The piece filled up before the line ended.
    line.append(piece.data(), count);
    partial = true;
    if (line.size() > kMaxScriptLineBytes) return ScriptLine::TooLong;
    in.clear();
  }
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

double numberArgument(const std::string& text) {
  const auto value = parseArgumentJson(text);
  if (!value.is_number()) throw MalformedLine("expected a number, got " + printableText(text, kQuotedFieldLimit));
  return value.get<double>();
}

// Sizes the host hands over are singles; a finite value beyond the single range overflows,
// a non-finite one is left for the control surface to refuse.
float hostLength(double value) { return std::isfinite(value) ? platform::toSingle(value) : static_cast<float>(value); }

class ScriptRunner {
 public:
  ScriptRunner(std::ostream& out, const ObjectArgumentReader& readObject, ControlView* view, const std::string& library,
               std::string* used)
      : out_(out), trace_(out), readObject_(readObject), control_(createCurvetta(library, used), &trace_) {
    if (view) {
      control::Curvetta& tree = elementTree();
      trace_.surface = &tree.grafico();
      trace_.view = view;
      view->attach(tree);
      view->explore(&explorer_);
    }
  }

  void run(std::string_view command, const std::vector<std::string>& arguments) {
    try {
      runCommand(command, arguments);
    } catch (const RuntimeError& error) {
      report(error);
    } catch (const std::bad_alloc&) {
      reportOutOfMemory();
    }
    // Captions, colours and sizes change without notices: the view catches up after each command.
    if (trace_.view) {
      try {
        trace_.view->update();
      } catch (const RuntimeError& error) {
        report(error);
      }
    }
  }

 private:
  void runCommand(std::string_view command, const std::vector<std::string>& arguments) {
    if (command == "resize") return resize(arguments);
    if (command == "show") return expectNone(arguments), control_.show();
    if (command == "dump") return expectNone(arguments), void(out_ << dumpControl(elementTree()).dump() << '\n');
    if (command == "trace") return setTrace(arguments);
    if (command == "decimal") return setDecimal(arguments);
    if (command == "snapshot") return snapshot(arguments);
    callMember(command, arguments);
  }

  void report(const RuntimeError& error) { out_ << "error " << error.number() << ": " << error.description() << '\n'; }

 public:
  // Memory that runs out anywhere in a command (the painter's text layout, a dump) is the
  // runtime's error 7, like any allocation the control makes.
  void reportOutOfMemory() { out_ << platform::errorLine(platform::ErrorNumber::OutOfMemory) << '\n'; }

 private:
  static void expectNone(const std::vector<std::string>& arguments) {
    if (!arguments.empty()) throw MalformedLine("this command takes no arguments");
  }

  // The dump, the snapshot and a view read the element tree, which a control built with this
  // host offers.
  control::Curvetta& elementTree() const { return elementTreeOf(control_, "to dump"); }

  void resize(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) throw MalformedLine("resize takes a width and a height in twips");
    const double width = numberArgument(arguments[0]);
    const double height = numberArgument(arguments[1]);
    control_.resize(hostLength(width), hostLength(height));
  }

  void setTrace(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || (arguments[0] != "on" && arguments[0] != "off"))
      throw MalformedLine("trace takes on or off");
    trace_.on = arguments[0] == "on";
  }

  void setDecimal(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) throw MalformedLine("decimal takes one separator, as in decimal \",\"");
    const auto value = parseArgumentJson(arguments[0]);
    const std::u16string separator = value.is_string() ? platform::fromUtf8(value.get<std::string>()) : u"";
    if (separator.size() != 1) throw MalformedLine("decimal takes a one-character string, as in decimal \",\"");
    control_.setDecimalSeparator(separator.front());
  }

  // The whole control as a user sees it, in the format its extension names, at scale S.
  void snapshot(const std::vector<std::string>& arguments) {
    const auto value = !arguments.empty() && arguments.size() <= 2 ? parseArgumentJson(arguments[0]) : nlohmann::json();
    const auto scale = arguments.size() == 2 ? parseArgumentJson(arguments[1]) : nlohmann::json(1);
    if (!value.is_string() || !scale.is_number())
      throw MalformedLine("snapshot takes one file name and an optional scale, as in snapshot \"out/control.png\" 2");
    const std::string path = value.get<std::string>();
    const double factor = scale.get<double>();
    const auto format = pictureFormatOfPath(path);
    if (!format || !(factor >= kMinPictureScale && factor <= kMaxPictureScale) || factor != std::floor(factor))
      platform::raiseError(platform::ErrorNumber::InvalidPropertyValue);
    if (!painter_) painter_ = createPainter();
    savePicture(*painter_, elementTree(), path, *format, static_cast<int>(factor));
  }

  void callMember(std::string_view name, const std::vector<std::string>& arguments) {
    // Arguments are read first, so a malformed one stops the script before anything runs.
    std::vector<Variant> values;
    values.reserve(arguments.size());
    for (const auto& text : arguments) values.push_back(argumentVariant(parseArgumentJson(text), readObject_));
    const Variant result = control_.call(name, values);
    // The extent queries answer with a double, the chart's queries with a number, a flag, a
    // text or a list of numbers (written as arguments are); the drawing members return
    // nothing or Empty, and print nothing.
    if (result.type() == platform::VariantType::Double) {
      out_ << doubleText(result.asDouble()) << '\n';
    } else if (result.type() == platform::VariantType::DoubleArray && result.asArray()) {
      const char* separator = "[";
      for (const double value : std::as_const(*result.asArray()).elements()) {
        out_ << separator << doubleText(value);
        separator = ",";
      }
      out_ << (*separator == '[' ? "[]" : "]") << '\n';
    } else if (!result.isEmpty() && !result.isNull()) {
      out_ << platform::toUtf8(platform::toText(result)) << '\n';
    }
  }

  std::ostream& out_;
  ScriptTrace trace_;
  const ObjectArgumentReader& readObject_;
  platform::HostedControl control_;
  // The view's gestures call the view members on the script's control.
  MemberExplorer explorer_{
      [this](std::string_view name, std::span<const Variant> arguments) { return control_.call(name, arguments); }};
  std::unique_ptr<ControlPictures> painter_;
};

}  // namespace

int runCallScript(std::istream& script, const std::string& scriptName, std::ostream& out, std::ostream& diagnostics,
                  const ObjectArgumentReader& readObject, ControlView* view, const std::string& library,
                  std::ostream* verbose) {
  std::optional<ScriptRunner> created;
  try {
    std::string used;
    created.emplace(out, readObject, view, library, &used);
    if (verbose) *verbose << scriptName << ": " << kCurvettaProgId << " from " << used << '\n';
  } catch (const RuntimeError& error) {
    diagnostics << scriptName << ": cannot create " << kCurvettaProgId << ": error " << error.number() << ": "
                << error.description() << '\n';
    return kScriptFailed;
  }
  ScriptRunner& runner = *created;
  std::string line;
  for (int lineNumber = 1;; ++lineNumber) {
    const ScriptLine read = readScriptLine(script, line);
    if (read == ScriptLine::End) break;
    if (read == ScriptLine::TooLong) {
      out.flush();
      diagnostics << scriptName << ':' << lineNumber << ": malformed line: longer than " << kMaxScriptLineBytes
                  << " bytes\n";
      return kScriptMalformed;
    }
    std::string_view text = line;
    if (lineNumber == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    text = trimmed(withoutComment(text));
    if (text.empty()) continue;
    try {
      const auto space = text.find_first_of(" \t");
      const std::string_view command = text.substr(0, space);
      const auto arguments =
          space == std::string_view::npos ? std::vector<std::string>{} : splitArguments(text.substr(space + 1));
      runner.run(command, arguments);
    } catch (const std::bad_alloc&) {
      runner.reportOutOfMemory();
    } catch (const MalformedLine& malformed) {
      out.flush();
      diagnostics << scriptName << ':' << lineNumber << ": malformed line: " << malformed.what() << '\n';
      return kScriptMalformed;
    }
  }
  if (script.bad()) {
    diagnostics << scriptName << ": cannot read the script\n";
    return kScriptFailed;
  }
  if (view) {
    out.flush();
    view->finish();
  }
  return kScriptCompleted;
}

}  // namespace tessil::host

// The flow every chart subcommand shares: options, control, drawing, extents, pictures, window.
#include "host/commands/chart_command.h"

#include <array>
#include <new>
#include <memory>
#include <optional>
#include <utility>

#include "host/commands/column_names.h"
#include "host/commands/point_limit.h"
#include "host/commands/version.h"
#include "host/hosting/chart_control.h"
#include "host/console/number_text.h"
#include "host/hosting/painting_module.h"
#include "host/hosting/picture_output.h"
#include "host/console/printable_text.h"
#include "host/console/standard_output.h"
#include "host/hosting/window_module.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

using platform::Variant;

// The command's own synopsis and help come first and the shared options after them, so one closing
// text on output and exit status serves every command that runs through runChartCommand.
void printHelp(const ChartCommand& command, std::ostream& out) {
  out << "usage: curvetta " << command.name << ' ' << command.synopsis << '\n'
      << command.help << "Common options:\n"
      << chartOptionsHelp()
      << "Prints the four extents as maxX=, minX=, maxY= and minY=, one a line, then\n"
         "\"wrote PATH\" for each picture written. Exit status: 0 when drawn, 1 for an error\n"
         "of the control (\"error N: DESCRIPTION\") or of the data, 2 for a bad command line.\n";
}

// An option that was not given makes no call at all, so the control keeps the color it already
// has.
void putColor(ChartControl& control, std::string_view member, const std::optional<platform::OleColor>& color) {
  if (color) control.call(member, std::array{Variant::longInteger(*color)});
}

void putSize(ChartControl& control, std::string_view member, const std::optional<int16_t>& size) {
  if (size) control.call(member, std::array{Variant::integer(*size)});
}

// Only settings named on the command line reach the control. Each goes through the control's own
// members by name, so a value the control refuses raises its error here, before any data is drawn.
void setAppearance(ChartControl& control, const ChartOptions& options) {
  if (options.title) control.call("setTitle", std::array{Variant::string(platform::fromUtf8(*options.title))});
  putColor(control, "setTitleForecolor", options.titleColor);
  putSize(control, "setTitleFontSize", options.titleFontSize);
  putColor(control, "setGraphBackColor", options.graphBack);
  putColor(control, "setGraphForeColor", options.graphFore);
  putColor(control, "setXAxeColor", options.xColor);
  putColor(control, "setYAxeColor", options.yColor);
  putSize(control, "setAxesFontSize", options.axesFontSize);
  // The chart's own settings, before anything is drawn, so the drawing follows them.
  const auto text = [](const std::string& value) { return std::array{Variant::string(platform::fromUtf8(value))}; };
  // A switch is only ever turned on: when the option is absent nothing is sent, rather than a 0
  // that would override the control's own setting.
  const auto flag = [&](std::string_view member, bool on) {
    if (on) control.call(member, std::array{Variant::integer(1)});
  };
  if (options.xAxisTitle) control.call("setXAxisTitle", text(*options.xAxisTitle));
  if (options.yAxisTitle) control.call("setYAxisTitle", text(*options.yAxisTitle));
  putSize(control, "setTickStyle", options.tickStyle);
  flag("setShowGrid", options.grid);
  flag("setShowLegend", options.legend);
  flag("setXScale", options.logX);
  flag("setYScale", options.logY);
  flag("setXAxisKind", options.timeX);
  flag("setGaps", options.gaps);
  if (options.timeZone) control.call("setTimeZone", text(*options.timeZone));
  if (options.headroom) control.call("setYHeadroom", std::array{Variant::real(*options.headroom)});
}

// The array fixes the order of the lines to the one printHelp promises. The values are asked of
// the control at the moment of the call, so draw calls this after the data is drawn and before
// another view is set.
std::string extentsText(ChartControl& control) {
  constexpr std::array<std::pair<const char*, const char*>, 4> kExtents{
      {{"maxX", "getMaxX"}, {"minX", "getMinX"}, {"maxY", "getMaxY"}, {"minY", "getMinY"}}};
  std::string text;
  for (const auto& [extent, getter] : kExtents)
    text += std::string(extent) + '=' + doubleText(platform::toDouble(control.call(getter))) + '\n';
  return text;
}

// Standard output, by whatever name it was given, must be open for writing; the pictures
// reach it through the kernel's own name for it.
std::string picturePath(const std::string& path, bool toOutput) {
  if (!toOutput) return path;
  // Descriptor 1 is standard output. The callers work out the path before they enter saveNamed, so
  // this error goes straight to runChartCommand as an error of the data, without a target name
  // added.
  if (!isWritable(1)) throw DataError("cannot write to standard output: it is closed");
  return "/dev/stdout";
}

// Decides which errors saveNamed may extend with a target: those about the file itself, where the
// path helps the user. Any other number makes it pass the error on untouched.
bool isFileError(int32_t number) {
  using platform::ErrorNumber;
  for (const ErrorNumber file : {ErrorNumber::BadFileNameOrNumber, ErrorNumber::DiskFull, ErrorNumber::PermissionDenied,
                                 ErrorNumber::PathFileAccessError, ErrorNumber::PathNotFound})
    if (number == static_cast<int32_t>(file)) return true;
  return false;
}

// Runs one save; a file error keeps the runtime's number and description and names the
// target after them.
template <typename Save>
void saveNamed(const std::string& path, Save&& save) {
  try {
    save();
  } catch (const platform::RuntimeError& error) {
    if (!isFileError(error.number())) throw;
    // The path here is the one the user typed, not the device name picturePath may have put in its
    // place, so "-" is reported as standard output.
    const std::string target = path == "-" ? "standard output" : printableText(path, kQuotedFieldLimit);
    // Raising with the same number keeps the "error N: DESCRIPTION" line of runChartCommand
    // intact, with only the target appended to the description.
    platform::raiseError(static_cast<platform::ErrorNumber>(error.number()), error.description() + ": " + target,
                         error.source());
  }
}

// A size so small that the layout leaves the plot surface no pixel is refused before any
// picture is written.
void expectSurface(ChartControl& control, const ChartOptions& options) {
  // The image has its size from the layout, so this check belongs after the control has been
  // resized and shown. One empty dimension is enough to refuse the size, and the refusal counts as
  // a bad command line.
  const auto& image = control.elementTree().grafico().image();
  if (image.width() == 0 || image.height() == 0)
    throw UsageError("--size " + options.sizeText + " leaves no room for the plot surface");
}

// Runs one command from the new control to the last picture. Failures leave as exceptions, which
// runChartCommand turns into messages and an exit status. The call is taken by reference and
// changed: its arguments are emptied once they have been drawn.
int draw(const ChartCommand& command, const ChartOptions& options, DrawingCall& call, CommandStreams& io,
         const std::string& library) {
  // With a picture going to standard output, nothing else may: the report goes with the errors.
  const bool picturesToOutput = options.bitmapToOutput || options.snapshotToOutput;
  std::ostream& report = picturesToOutput ? io.err : io.out;
  std::string used;
  ChartControl control(library, &used);
  if (options.verbose) io.err << "curvetta " << command.name << ": tessil.Curvetta from " << used << '\n';
  // The window connects first, so a missing display stops the command before it draws. Its
  // reading goes after it: the window's worker reads with it to the end.
  std::unique_ptr<ViewReading> reading;
  // Locals are destroyed in reverse order of declaration: the window first, then the reading, then
  // the control both of them work with. Moving one of these declarations changes that order.
  std::unique_ptr<ControlView> window;
  if (options.show) {
    WindowOptions settings;
    settings.title = "Curvetta - " + std::string(command.name);
    settings.closeAfter = options.closeAfter;
    settings.errors = &io.err;
    window = openWindow(settings);
  }
  control.resize(options.widthTwips, options.heightTwips);
  control.show();
  expectSurface(control, options);
  setAppearance(control, options);
  // Shown before the drawing, so the curve grows in the window segment by segment.
  if (window) control.showIn(*window);

  // Arguments that depend on the plot surface can be worked out only now, when the size is
  // settled. When this function is set, the first call uses its result and not call.arguments.
  if (call.argumentsForSurface)
    control.call(call.member, call.argumentsForSurface(control.elementTree().grafico()));
  else
    control.call(call.member, call.arguments);
  // Follow-up calls run in the order they were listed; recordsetSeries puts every series after the
  // first here.
  for (const auto& [member, arguments] : call.then) control.call(member, arguments);
  // The report is printed once every picture is written, so a failed save prints only
  // its error. Its extents are the data's, whatever view is drawn next.
  const std::string extents = extentsText(control);
  // Data read anew for each view is read for --view too, as the window reads it.
  if (call.viewReading && (window || options.view.size() >= 2)) reading = call.viewReading(control);
  // Two values are the x bounds and four add the y bounds: 0, 10, -1, 1 shows x from 0 to 10 and y
  // from -1 to 1, while 0, 10 alone takes y from the view the control has now.
  if (options.view.size() >= 2) {
    // Without y bounds the window keeps the data's y range as drawn.
    const double ymin = options.view.size() == 4 ? options.view[2] : platform::toDouble(control.call("getViewMinY"));
    const double ymax = options.view.size() == 4 ? options.view[3] : platform::toDouble(control.call("getViewMaxY"));
    if (reading) {
      const control::ChartView view{options.view[0], options.view[1], ymin, ymax};
      // The reading is asked for the view at the surface's width in pixels, and its result is then
      // shown. Without a reading, setView alone changes the view.
      reading->show(view, reading->read(view, control.elementTree().grafico().image().width()));
    } else {
      control.call("setView", std::array{Variant::real(options.view[0]), Variant::real(options.view[1]),
                                         Variant::real(ymin), Variant::real(ymax)});
    }
  }
  // The control gets a plain pointer and draw stays the owner. A reading made only for a requested
  // view, with no window, is not handed over.
  if (window && reading) control.readViewsWith(reading.get());
  // The data is drawn: its memory serves the pictures.
  std::vector<Variant>().swap(call.arguments);
  // Returns the "wrote" lines instead of printing them, so when the second save fails the first is
  // not reported either, though its file exists. It captures the locals of draw by reference, so
  // call.follow may use it only while draw is running.
  const auto writePictures = [&] {
    std::string printed;
    if (options.bitmapPath) {
      const std::string target = picturePath(*options.bitmapPath, options.bitmapToOutput);
      saveNamed(*options.bitmapPath,
                [&] { control.call("saveGraph", std::array{Variant::string(platform::fromUtf8(target))}); });
      printed += "wrote " + printableText(*options.bitmapPath) + '\n';
    }
    if (options.snapshotPath) {
      const std::string target = picturePath(*options.snapshotPath, options.snapshotToOutput);
      // The snapshot is painted here from the whole element tree, unlike the bitmap, which the
      // control saves itself.
      saveNamed(*options.snapshotPath, [&] {
        savePicture(*createPainter(), control.elementTree(), target, options.snapshotFormat, options.snapshotScale);
      });
      printed += "wrote " + printableText(*options.snapshotPath) + '\n';
    }
    return printed;
  };
  // The addition is evaluated before anything is inserted in the stream, so an exception from
  // writePictures leaves the report without the extents too.
  report << extents + writePictures();
  if (call.follow) {
    // The first report is pushed out before the following starts. The window pointer passed on is
    // null when no window was asked for.
    report.flush();
    call.follow(control, window.get(), writePictures, report);
  }
  if (window) {
    window->update();
    // Flushed before finish, so the printed results do not wait in the buffer while the window is
    // being finished.
    io.out.flush();
    window->finish();
  }
  return kChartDrawn;
}

}  // namespace

// The one place where a command's failures become messages and exit statuses. Exception types
// without a handler below pass on to the caller.
int runChartCommand(const ChartCommand& command, const std::vector<std::string>& arguments, CommandStreams io,
                    const std::string& library) {
  const std::string who = "curvetta " + std::string(command.name);
  // Declared outside the try block so the handler for runtime errors can still reach call.explain.
  // If prepare itself throws, the call is still empty and nothing is explained.
  DrawingCall call;
  try {
    ChartOptions options = parseChartOptions(arguments, command.own);
    // Help and version return before prepare runs, so they need neither data nor a control.
    if (options.help) {
      printHelp(command, io.out);
      return kChartDrawn;
    }
    if (options.version) {
      io.out << versionLine() << '\n';
      return kChartDrawn;
    }
    call = command.prepare(options, io);
    return draw(command, options, call, io, library);
  } catch (const UsageError& error) {
    io.err << who << ": " << error.what() << " (see " << who << " --help)\n";
    return kChartMisused;
  } catch (const platform::RuntimeError& error) {
    // Output already written is flushed first, so that it comes before the error message where
    // both streams end in the same place.
    io.out.flush();
    io.err << who << ": error " << error.number() << ": " << printableMessage(error.description()) << '\n';
    if (call.explain) {
      const std::string explanation = call.explain(error);
      if (!explanation.empty()) io.err << who << ": " << explanation << '\n';
    }
    return kChartFailed;
  } catch (const PointLimitError& error) {
    // Two lines are printed: the runtime's own line for an overflow, then the message that tells
    // which limit was met.
    io.err << who << ": " << platform::errorLine(platform::ErrorNumber::Overflow) << '\n'
           << who << ": " << error.what() << '\n';
    return kChartFailed;
  } catch (const DataError& error) {
    io.err << who << ": " << error.what() << '\n';
    return kChartFailed;
  } catch (const std::bad_alloc&) {
    io.out.flush();
    // Running out of memory is worded like the runtime's own error, though it arrives as a C++
    // exception.
    io.err << who << ": " << platform::errorLine(platform::ErrorNumber::OutOfMemory) << '\n';
    return kChartFailed;
  }
}

// Builds the error and returns it; the caller has to throw it. A leading dash makes the argument
// an option, so a lone "-" is reported as an unknown option too.
UsageError unexpectedArgument(const std::string& argument) {
  if (!argument.starts_with("-")) return unexpectedOperand(argument);
  return UsageError("unknown option " + printableText(argument, kQuotedFieldLimit));
}

UsageError unexpectedOperand(const std::string& argument) {
  return UsageError("unexpected argument '" + printableText(argument, kQuotedFieldLimit) + "'");
}

// The index of a name in the result is the position of its field, which chosenField and
// recordsetSeries rely on.
std::vector<std::string> fieldNames(const platform::Recordset& records) {
  const platform::Fields fields = records.fields();
  std::vector<std::string> names;
  for (int16_t i = 0; i < fields.count(); ++i) names.push_back(fields.item(i).name());
  return names;
}

int16_t chosenField(const ChartOptions& options, const platform::Recordset& records) {
  // Without a name the position is returned as given, unchecked against the records, and their
  // fields are not read.
  if (!options.colName) return options.col;
  return chosenField(options, fieldNames(records));
}

// The main column comes first, then the further ones in the order given. A column named twice is
// kept twice, and the result is never empty.
std::vector<int16_t> chosenFields(const ChartOptions& options, const std::vector<std::string>& names) {
  std::vector<int16_t> chosen{chosenField(options, names)};
  for (const std::string& column : options.moreColumns) {
    // Fresh options for every column, so a name parsed for one cannot carry over to a later one
    // given by position.
    ChartOptions choice;
    parseColumnArgument(column, choice);
    chosen.push_back(chosenField(choice, names));
  }
  return chosen;
}

// The first field becomes the call itself and the others its follow-ups: fields 1, 3, 4 give a
// call for 1, then calls for 3 and 4.
DrawingCall recordsetSeries(const platform::RecordsetRef& records, const std::vector<int16_t>& fields) {
  const std::vector<std::string> names = fieldNames(*records);
  const auto series = [&](int16_t field) {
    // A position outside the records is not refused here. It gets a made-up name, such as "field
    // 9" for 9, and goes on to the control with that.
    const bool known = field >= 0 && static_cast<std::size_t>(field) < names.size();
    const std::string name = known ? names[static_cast<std::size_t>(field)] : "field " + std::to_string(field);
    return std::vector<platform::Variant>{platform::Variant::object(records), platform::Variant::integer(field),
                                          platform::Variant::string(platform::fromUtf8(name))};
  };
  // At least one field is required: at(0) throws std::out_of_range for an empty list.
  DrawingCall call{"addSeriesFromRecordset", series(fields.at(0)), {}, {}};
  for (std::size_t i = 1; i < fields.size(); ++i) call.then.push_back({"addSeriesFromRecordset", series(fields[i])});
  return call;
}

int16_t chosenField(const ChartOptions& options, const std::vector<std::string>& names) {
  if (!options.colName) return options.col;
  const auto found = findColumn(names, *options.colName);
  // A name that is not found is an error of the data, not of the command line, and the message is
  // given the existing names.
  if (!found) throw DataError(noSuchColumnMessage("field", *options.colName, names));
  return static_cast<int16_t>(*found);
}

// Names must match exactly, case included. An unknown name gives a null result, which the caller
// must test before calling it.
Subcommand findChartSubcommand(std::string_view name) {
  if (name == "table") return tableCommand;
  if (name == "polynomial") return polynomialCommand;
  if (name == "query") return queryCommand;
  if (name == "demo") return demoCommand;
  return nullptr;
}

}  // namespace tessil::host

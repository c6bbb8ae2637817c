// qt-viewer: a window showing a CSV table or the records of an SQLite query as a Curvetta
// chart, the smallest Qt application on tessil::ChartWidget.
//   qt-viewer [--col N|NAME] [--title TEXT] FILE.csv
//   qt-viewer [--col N] [--title TEXT] --sqlite FILE --sql QUERY
//   --screenshot FILE.png   saves the screen once the window shows, then quits
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <tessil/qt/chart_widget.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: qt-viewer [--col N|NAME] [--title TEXT] [--screenshot FILE.png] (FILE.csv | --sqlite FILE --sql QUERY)\n";

constexpr const char* kHelp =
    "Shows a CSV table (x from its first column) or an SQLite query's records in a window.\n"
    "  --col N|NAME       the y column: its position, counted from 0 where x is (default 1),\n"
    "                     or its name in the CSV's header\n"
    "  --title TEXT       the chart's title and the window's\n"
    "  --screenshot FILE  saves the window as FILE.png once it shows, then quits\n"
    "  --sqlite FILE      an SQLite database file, with --sql QUERY\n"
    "  --help             prints this help (or -h)\n"
    "An option's value may follow it after '=' (--col=2); -- ends the options.\n";

struct Options {
  std::string csv, sqlite, sql, title, screenshot;
  int col = 1;
  std::optional<std::string> colName;  // --col NAME
  bool help = false;
};

// A command line this program cannot take; the message is the line to print before the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --col takes a position, a whole number from 1, or else the name of a column.
void parseColumn(const std::string& text, Options& options) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty()) throw UsageError("--col takes a column number or name");
  if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
    options.colName = text;
    return;
  }
  if (error != std::errc() || value < 1 || value > 32767)
    throw UsageError("--col counts from 0, the x column: the y column is 1 to 32767, not " + text);
  options.col = value;
}

Options parseOptions(const std::vector<std::string>& args) {
  Options options;
  bool operandsOnly = false;  // after "--"
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!operandsOnly && arg == "--") {
      operandsOnly = true;
      continue;
    }
    // --name=value is --name followed by value.
    std::optional<std::string> attached;
    if (const auto equals = arg.find('='); !operandsOnly && arg.starts_with("--") && equals != std::string::npos) {
      attached = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const auto value = [&]() -> std::string {
      if (attached) return *std::exchange(attached, std::nullopt);
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (operandsOnly) {
      if (!options.csv.empty()) throw UsageError("one CSV file at a time");
      options.csv = arg;
    } else if (arg == "--help" || arg == "-h")
      options.help = true;
    else if (arg == "--col")
      parseColumn(value(), options);
    else if (arg == "--title")
      options.title = value();
    else if (arg == "--sqlite")
      options.sqlite = value();
    else if (arg == "--sql")
      options.sql = value();
    else if (arg == "--screenshot")
      options.screenshot = value();
    else if (!arg.starts_with("-") && options.csv.empty())
      options.csv = arg;
    else
      throw UsageError(arg.starts_with("-") ? "unknown option " + arg : "one CSV file at a time");
    if (attached) throw UsageError(arg + " takes no value");
  }
  if (options.help) return options;
  if (options.csv.empty() == options.sqlite.empty() || options.sqlite.empty() != options.sql.empty())
    throw UsageError("a CSV file, or --sqlite FILE with --sql QUERY, is needed");
  // The names of a query's fields are not known before it is drawn.
  if (options.colName && !options.sqlite.empty())
    throw UsageError("--col NAME finds a column of a CSV file's header; give the field's position for --sqlite");
  return options;
}

std::string trimmed(std::string_view field) {
  const auto first = field.find_first_not_of(" \t\r\"");
  const auto last = field.find_last_not_of(" \t\r\"");
  return first == std::string_view::npos ? std::string() : std::string(field.substr(first, last - first + 1));
}

bool isNumber(const std::string& field, double& value) {
  // from_chars reads '.' whatever the user's locale (Qt sets it from the environment).
  const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return !field.empty() && error == std::errc() && stop == field.data() + field.size();
}

// The position of `name` among the header's names: the exact name, else the one name that
// differs from it only in case (as curvetta finds it).
std::optional<std::size_t> findColumn(const std::vector<std::string>& header, const std::string& name) {
  const auto exact = std::find(header.begin(), header.end(), name);
  if (exact != header.end()) return static_cast<std::size_t>(exact - header.begin());
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
  };
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (lower(header[i]) != lower(name)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

// Fields split on commas, semicolons or tabs; blank lines and lines starting with # are
// skipped, a first row that is not numbers is the header, and later rows that are not
// numbers are skipped. Throws std::runtime_error with the message to print.
void readCsv(const std::string& path, const Options& options, std::vector<double>& x, std::vector<double>& y) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::vector<std::string> header;
  bool firstRow = true;
  std::size_t col = static_cast<std::size_t>(options.col);
  std::string line;
  while (std::getline(in, line)) {
    const std::string content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    for (char& c : line)
      if (c == ';' || c == '\t') c = ',';
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(trimmed(field));
    std::vector<double> values(fields.size());
    bool numbers = !fields.empty();
    for (std::size_t i = 0; i < fields.size(); ++i) numbers = numbers && isNumber(fields[i], values[i]);
    if (firstRow && !numbers) header = fields;
    if (firstRow && options.colName) {
      if (header.empty())
        throw std::runtime_error(path + " has no header row to find the column '" + *options.colName + "' in");
      const auto found = findColumn(header, *options.colName);
      if (!found) {
        std::string message = path + " has no column named '" + *options.colName + "'; the columns are: ";
        for (std::size_t i = 0; i < header.size(); ++i) message += (i ? ", '" : "'") + header[i] + "'";
        throw std::runtime_error(message);
      }
      if (*found == 0)
        throw std::runtime_error("'" + header[0] + "' is the x column of " + path + "; name a column after it");
      col = *found;
    }
    firstRow = false;
    if (!numbers || values.size() <= col) continue;
    x.push_back(values[0]);
    y.push_back(values[col]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt takes the options it knows (on X11 --title is one of them), and before a
  // display is opened, so --help and a bad command line need none.
  const std::vector<std::string> args(argv, argv + argc);
  Options options;
  try {
    options = parseOptions(args);
  } catch (const UsageError& error) {
    std::cerr << "qt-viewer: " << error.what() << '\n' << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  std::vector<double> x, y;
  try {
    if (options.sqlite.empty()) readCsv(options.csv, options, x, y);
  } catch (const std::runtime_error& error) {
    std::cerr << "qt-viewer: " << error.what() << '\n';
    return 1;
  }
  QApplication app(argc, argv);

  try {
    tessil::ChartWidget widget;  // tessil.Curvetta from the registry
    widget.setWindowTitle(QString::fromStdString(options.title.empty() ? "qt-viewer" : options.title));
    widget.resize(640, 420);
    widget.show();
    tessil::Chart& chart = widget.chart();
    if (!options.title.empty()) chart.setTitle(options.title);
    chart.setGraphBackColor(tessil::Color{255, 255, 255});
    chart.setGraphForeColor(tessil::Color{0, 0, 128});
    if (!options.sqlite.empty())
      chart.drawFromRecordset(tessil::SqliteQuery{options.sqlite, options.sql}, options.col);
    else
      chart.drawLinear(x, y);
    int status = 0;
    if (!options.screenshot.empty()) {
      QTimer::singleShot(500, [&] {
        // The screen as the user sees it; a platform without one (offscreen) gives the window.
        const bool screenless = QGuiApplication::platformName() == "offscreen";
        const QPixmap shot = screenless ? widget.grab() : widget.screen()->grabWindow(0);
        if (!shot.save(QString::fromStdString(options.screenshot))) {
          std::cerr << "qt-viewer: cannot save the screenshot " << options.screenshot << '\n';
          status = 1;
        }
        QApplication::quit();
      });
    }
    const int ended = QApplication::exec();
    return ended != 0 ? ended : status;
  } catch (const tessil::Error& error) {
    std::cerr << "qt-viewer: " << error.what() << '\n';
    return 1;
  }
}

// qt-viewer: a window showing a CSV table or the records of an SQLite query as a Curvetta
// chart, the smallest Qt application on tessil::ChartWidget.
//   qt-viewer [--col N] [--title TEXT] FILE.csv
//   qt-viewer [--col N] [--title TEXT] --sqlite FILE --sql QUERY
//   --screenshot FILE.png   saves the screen once the window shows, then quits
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <tessil/qt/chart_widget.h>
#include <vector>

namespace {

struct Options {
  std::string csv, sqlite, sql, title, screenshot;
  int col = 1;
};

int usage() {
  std::cerr << "usage: qt-viewer [--col N] [--title TEXT] [--screenshot FILE.png] (FILE.csv | --sqlite FILE --sql QUERY)\n";
  return 2;
}

// Fields split on commas, semicolons or tabs; lines that are not numbers (a header, a
// comment) are skipped.
bool readCsv(const std::string& path, int col, std::vector<double>& x, std::vector<double>& y) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == ';' || c == '\t') c = ',';
    std::vector<double> fields;
    std::stringstream row(line);
    std::string field;
    bool numbers = true;
    while (std::getline(row, field, ',')) {
      // from_chars reads '.' whatever the user's locale (Qt sets it from the environment).
      const auto first = field.find_first_not_of(" \t\r\"");
      const auto last = field.find_last_not_of(" \t\r\"");
      double value = 0;
      const char* begin = field.data() + (first == std::string::npos ? field.size() : first);
      const char* end = field.data() + (last == std::string::npos ? field.size() : last + 1);
      const auto [stop, error] = std::from_chars(begin, end, value);
      numbers = numbers && begin != end && error == std::errc() && stop == end;
      fields.push_back(value);
    }
    if (!numbers || static_cast<int>(fields.size()) <= col) continue;
    x.push_back(fields[0]);
    y.push_back(fields[static_cast<std::size_t>(col)]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt takes the options it knows (on X11 --title is one of them).
  const std::vector<std::string> args(argv, argv + argc);
  QApplication app(argc, argv);
  Options options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--col" && hasValue) options.col = std::atoi(args[++i].c_str());
    else if (arg == "--title" && hasValue) options.title = args[++i];
    else if (arg == "--sqlite" && hasValue) options.sqlite = args[++i];
    else if (arg == "--sql" && hasValue) options.sql = args[++i];
    else if (arg == "--screenshot" && hasValue) options.screenshot = args[++i];
    else if (arg.rfind("--", 0) != 0 && options.csv.empty()) options.csv = arg;
    else return usage();
  }
  if (options.csv.empty() == options.sqlite.empty() || options.sqlite.empty() != options.sql.empty()) return usage();

  try {
    tessil::ChartWidget widget;  // tessil.Curvetta from the registry
    widget.setWindowTitle(QString::fromStdString(options.title.empty() ? "qt-viewer" : options.title));
    widget.resize(640, 420);
    widget.show();
    tessil::Chart& chart = widget.chart();
    if (!options.title.empty()) chart.setTitle(options.title);
    chart.setGraphBackColor(tessil::Color{255, 255, 255});
    chart.setGraphForeColor(tessil::Color{0, 0, 128});
    if (!options.sqlite.empty()) {
      chart.drawFromRecordset(tessil::SqliteQuery{options.sqlite, options.sql}, options.col);
    } else {
      std::vector<double> x, y;
      if (!readCsv(options.csv, options.col, x, y)) return std::cerr << "qt-viewer: cannot read " << options.csv << '\n', 1;
      chart.drawLinear(x, y);
    }
    if (!options.screenshot.empty()) {
      QTimer::singleShot(500, [&] {
        // The screen as the user sees it; a platform without one (offscreen) gives the window.
        const bool screenless = QGuiApplication::platformName() == "offscreen";
        const QPixmap shot = screenless ? widget.grab() : widget.screen()->grabWindow(0);
        if (!shot.save(QString::fromStdString(options.screenshot))) std::cerr << "qt-viewer: cannot save the screenshot\n";
        QApplication::quit();
      });
    }
    return QApplication::exec();
  } catch (const tessil::Error& error) {
    std::cerr << "qt-viewer: " << error.what() << '\n';
    return 1;
  }
}

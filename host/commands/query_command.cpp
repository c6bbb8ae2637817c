// curvetta query: a field of an SQLite or PostgreSQL query drawn with drawFromRecordset, or
// several fields as one series each.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "host/commands/chart_command.h"
#include "host/commands/point_limit.h"
#include "host/commands/query_view_reading.h"
#include "host/console/printable_text.h"
#include "host/following/query_follower.h"
#include "platform/recordsets/kept_recordset.h"
#include "platform/recordsets/recordset_sources.h"
#include "reduce/pixel_run_reduction.h"

namespace tessil::host {

namespace {

constexpr std::string_view kHelp =
    "Draws the records of one query with drawFromRecordset: x is the first field divided by\n"
    "1000, y the field at position --col (counted from 0) or the field --col names. With\n"
    "several fields (--col 1,2 or --col a,b) each is one series (addSeriesFromRecordset),\n"
    "named by its field, over one reading of the query. The\n"
    "SQLite file is opened read-only; on PostgreSQL the query runs in a read-only\n"
    "transaction. Passwords come from the connection string or the user's password file\n"
    "and are never printed.\n"
    "  --sqlite FILE           an SQLite database file\n"
    "  --postgresql CONNINFO   a PostgreSQL connection string (keywords or a URI)\n"
    "  --sql QUERY             one SELECT statement\n"
    "  --reduce                the database returns only the records the plot needs (per\n"
    "                          pixel column the first, last, lowest and highest): the same\n"
    "                          picture, for tables of any size; one field only. With\n"
    "                          --view the database reads only the rows of the view and\n"
    "                          one each side, reduced for it, drawn in x order\n"
    "  --allow-privileged-role accept a PostgreSQL role that can write server files, run\n"
    "                          server programs or signal other sessions (a superuser):\n"
    "                          a read-only transaction does not stop its queries\n"
    "  --follow SECONDS        once drawn, read the query again every SECONDS, asking only\n"
    "                          for the rows whose first field is at or past the largest\n"
    "                          read, and draw them: in the window with --show, else by\n"
    "                          writing -o and --snapshot anew after each change (\"wrote\n"
    "                          PATH\" each time); until Ctrl-C, the window closes or --for\n"
    "                          ends. A table that lost rows is drawn again from what it\n"
    "                          holds, and rows that come below the last x are drawn from\n"
    "                          the next whole read; each is told once on standard error,\n"
    "                          as is a read that fails (tried again every SECONDS); one\n"
    "                          field only, and one of --show, -o and --snapshot\n"
    "  --notify CHANNEL        with --follow on PostgreSQL: read again on each\n"
    "                          notification on CHANNEL (NOTIFY, pg_notify) instead of\n"
    "                          every SECONDS\n"
    "  --for SECONDS           with --follow: stop following after SECONDS\n";

// Ctrl-C ends following; the pictures written so far stay.
volatile std::sig_atomic_t interrupted = 0;

// Does no more than set a sig_atomic_t flag, which a signal handler may do; followQuery looks at
// the flag between its steps and ends normally.
extern "C" void stopFollowing(int) { interrupted = 1; }

// How long a follow step waits at most, so that Ctrl-C and a closed window are seen soon.
constexpr std::chrono::milliseconds kLongestStep{200};

// interval is both the time between reads and the delay after a failed one; an empty duration
// means following has no time limit.
struct FollowTimes {
  std::chrono::milliseconds interval;
  std::optional<std::chrono::milliseconds> duration;
};

// Follows the query until Ctrl-C, the window closes or the duration ends, telling of each
// failure once until a read succeeds again.
void followQuery(const FollowedQuery& query, FollowTimes times, ChartControl& control, ControlView* window,
                 const std::function<std::string()>& writePictures, std::ostream& report, std::ostream& errors) {
  // Cleared before the handler is installed, so an interrupt left from an earlier run does not end
  // this one at once.
  interrupted = 0;
  const auto previous = std::signal(SIGINT, stopFollowing);
  // Puts the earlier SIGINT handler back on each way out of the function, including an exception
  // that the loop does not catch.
  struct Restore {
    decltype(previous) handler;
    ~Restore() { std::signal(SIGINT, handler); }
  } restore{previous};
  const auto end = times.duration ? std::optional(std::chrono::steady_clock::now() + *times.duration) : std::nullopt;
  // The time still to run, rounded up so that a remaining 0.4 ms counts as 1 ms and not as the
  // end. Without a duration it is a constant above zero, which keeps the loop's condition true and
  // leaves the minimum for wait unchanged.
  const auto left = [&] {
    return end ? std::chrono::ceil<std::chrono::milliseconds>(*end - std::chrono::steady_clock::now()) : kLongestStep;
  };
  QueryFollower follower(query, times.interval);
  bool failing = false;
  std::optional<std::chrono::steady_clock::time_point> retryAt;
  // Pictures are written only when the step drew something, but the window is updated after each
  // step, so it keeps responding while no new rows come.
  const auto told = [&](const FollowStep& step) {
    if (!step.notice.empty()) errors << "curvetta query: " << step.notice << '\n';
    if (step.drawn) report << writePictures() << std::flush;
    if (window) window->update();
  };
  bool started = false;
  while (!interrupted && !(window && window->closed()) && left().count() > 0) {
    // The shortest of the three bounds wins: with an interval of 5000 ms and 120 ms left the step
    // waits 120 ms, with 3000 ms left it waits 200 ms, and with an interval of 50 ms it waits 50
    // ms.
    const auto wait = std::min({left(), kLongestStep, times.interval});
    try {
      if (retryAt) {
        // A failed read is tried again one interval on, not at once.
        if (std::chrono::steady_clock::now() < *retryAt) {
          // Sleeps in short pieces rather than until retryAt, so that the loop's condition is
          // tested and the window updated during a long retry delay.
          std::this_thread::sleep_for(wait);
          if (window) window->update();
          continue;
        }
        retryAt.reset();
      }
      // start is called until one call and the reporting of its step have gone through; from then
      // on poll is used. A first read that fails is therefore tried again as a first read.
      told(started ? follower.poll(control, wait) : follower.start(control));
      started = true;
      failing = false;
      if (window) window->update();
    } catch (const platform::RuntimeError& error) {
      // failing stays set through a run of failures, so only the first is written out, even if a
      // later one has another cause. The next step that succeeds clears it, and a failure after
      // that is told again.
      if (!failing)
        errors << "curvetta query: error " << error.number() << ": " << printableMessage(error.description()) << '\n';
      failing = true;
      retryAt = std::chrono::steady_clock::now() + times.interval;
    }
  }
}

// The query's records from its source. SQLite's own message for a file it cannot open names
// no file: the path is added.
platform::RecordsetRef openQuery(platform::RecordsetDescription description) {
  const bool sqlite = description.kind == "sqlite";
  // Copied now because description is moved into openRecordset, and the handler below still needs
  // the path.
  const std::string path = description.location;
  try {
    return platform::openRecordset(std::move(description));
  } catch (const platform::RuntimeError& error) {
    // The exact message is compared, so other failures of an SQLite query, such as a syntax error,
    // pass on unchanged, as do those of other sources. The new error keeps the number and source
    // and changes only the description.
    if (!sqlite || error.number() != static_cast<int32_t>(platform::ErrorNumber::RecordsetSourceError) ||
        error.description() != "unable to open database file")
      throw;
    platform::raiseError(platform::ErrorNumber::RecordsetSourceError,
                         error.description() + ": " + printableText(path, kQuotedFieldLimit), error.source());
  }
}

// Checks the query's options, then builds the drawing call. Without --reduce the query is opened
// here, so its errors come before any drawing; with --reduce opening waits for the surface, whose
// size the reduction needs. The closures put into the call run later and share the recordset
// through opened.
DrawingCall prepareQuery(ChartOptions& options, CommandStreams& io) {
  // The database, by the option of its source's kind (--sqlite FILE, --postgresql CONNINFO).
  std::optional<std::string> kind, location, sql;
  bool twoSources = false;
  bool reduce = false;
  bool allowPrivilegedRole = false;
  std::optional<std::chrono::milliseconds> followEvery, followFor;
  std::optional<std::string> channel;
  const auto& rest = options.rest;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& option = rest[i];
    if (option == "--follow" || option == "--for" || option == "--notify") {
      if (i + 1 >= rest.size()) throw UsageError(option + " needs a value");
      const std::string& value = rest[++i];
      if (option == "--notify")
        channel = value;
      else
        (option == "--follow" ? followEvery : followFor) = parseSeconds(option, value);
      continue;
    }
    if (option == "--reduce") {
      reduce = true;
      continue;
    }
    if (option == "--allow-privileged-role") {
      allowPrivilegedRole = true;
      continue;
    }
    // The source is looked up by the option's name without its dashes, so "--sqlite" finds the
    // kind "sqlite". A source that is not a database is treated as no source, and its name is
    // refused like an unknown option.
    const platform::RecordsetSource* source =
        option.starts_with("--") ? platform::recordsetSource(std::string_view(option).substr(2)) : nullptr;
    if (source != nullptr && !source->database) source = nullptr;
    if (source == nullptr && option != "--sql") throw unexpectedArgument(option);
    if (i + 1 >= rest.size()) throw UsageError(option + " needs a value");
    const std::string& value = rest[++i];
    if (source == nullptr) {
      sql = value;
      continue;
    }
    // Set once two kinds differ and never cleared. The same option twice is accepted and the last
    // value counts: two --sqlite files open the second, while --sqlite with --postgresql is
    // refused.
    twoSources = twoSources || (kind && *kind != source->kind);
    kind = std::string(source->kind);
    location = value;
  }
  if (!options.operands.empty()) throw unexpectedOperand(options.operands[0]);
  if (!kind || twoSources) throw UsageError("one of --sqlite FILE and --postgresql CONNINFO is needed");
  if (!sql) throw UsageError("--sql QUERY is needed");
  // A reduction keeps the records that shape one field's line; another field's peaks may lie
  // in the records it leaves out.
  const bool several = !options.moreColumns.empty();
  if (reduce && several) throw UsageError("--reduce draws one series: give --col one field");
  if ((followFor || channel) && !followEvery)
    throw UsageError(std::string(followFor ? "--for" : "--notify") + " goes with --follow");
  if (followEvery && several) throw UsageError("--follow draws one series: give --col one field");
  if (channel && *kind != "postgresql") throw UsageError("--notify goes with --postgresql");
  // Each change writes the pictures again, and standard output could only receive them one after
  // another.
  if (followEvery && (options.bitmapToOutput || options.snapshotToOutput))
    throw UsageError("--follow writes its pictures to files, not to standard output");
  if (followEvery && !options.show && !options.bitmapPath && !options.snapshotPath)
    throw UsageError("--follow shows what it follows with --show, or writes it with -o or --snapshot");

  // The records of the query (reduced to what a surface shows, for a reducer), and a way to
  // tell afterwards whether the control's limit on records was what failed.
  // Of each record only x and the field drawn are read and kept.
  platform::RecordLimits limits;
  // Field 0 is x and goes in front of the chosen fields: --col 2 gives {0, 2}, and --col 1,3 gives
  // {0, 1, 3}. The options are copied because the function runs once the query's field names are
  // known, not here.
  limits.drawnFields = [choice = options](const std::vector<std::string>& names) {
    std::vector<int16_t> drawn = chosenFields(choice, names);
    drawn.insert(drawn.begin(), 0);
    return drawn;
  };
  // Captures by value, so the deferred call under --reduce can open the query after this function
  // has returned.
  const auto open = [kind, location, sql, limits, allowPrivilegedRole](platform::RowReducerRef reducer) {
    return openQuery({.kind = *kind,
                      .location = *location,
                      .statement = *sql,
                      .reducer = std::move(reducer),
                      .limits = limits,
                      .allowPrivilegedRole = allowPrivilegedRole});
  };
  // One holder shared by the closures below. Under --reduce it stays empty until
  // argumentsForSurface fills it, so explain has to cope with an empty one.
  auto opened = std::make_shared<platform::RecordsetRef>();
  DrawingCall call{"drawFromRecordset", {}, {}, {}};
  if (reduce) {
    const ChartOptions choice = options;
    // The field drawn, once the query's names have told which it is.
    auto drawn = std::make_shared<int16_t>(0);
    // The order matters: opening the query gives the reducer the field names, from which the
    // chooser finds the field, so yField is read only after open. The result goes into drawn for
    // the view readings to use.
    call.argumentsForSurface = [open, opened, choice, drawn](const platform::PictureBox& grafico) {
      auto reducer = plot::reduceToSurface(
          grafico, [&choice](const std::vector<std::string>& names) { return chosenField(choice, names); });
      *opened = open(reducer);
      *drawn = reducer->yField();
      return std::vector<platform::Variant>{platform::Variant::object(*opened),
                                            platform::Variant::integer(reducer->yField())};
    };
    // In a window each view is read again, reduced for it by the database.
    const plot::ViewQuery::Source source =
        *kind == "postgresql" ? plot::ViewQuery::Source::PostgreSQL : plot::ViewQuery::Source::SQLite;
    // drawn is dereferenced when a view reading is made, not when this closure is, so
    // argumentsForSurface must have run first; until then it holds 0, the position of x.
    call.viewReading = [source, location = *location, sql = *sql, drawn, allowPrivilegedRole](ChartControl& control) {
      return std::make_unique<QueryViewReading>(plot::ViewQuery{source, location, sql, *drawn, allowPrivilegedRole},
                                                control);
    };
  } else if (several) {
    *opened = open(nullptr);
    // Replaces the whole call, whose method name was set for a single series. The closures
    // assigned further down must come after this line, or they would be lost.
    call = recordsetSeries(*opened, chosenFields(options, fieldNames(**opened)));
  } else {
    *opened = open(nullptr);
    call.arguments.push_back(platform::Variant::object(*opened));
    call.arguments.push_back(platform::Variant::integer(chosenField(options, **opened)));
  }
  if (followEvery) {
    const auto source = *kind == "postgresql" ? plot::ViewQuery::Source::PostgreSQL : plot::ViewQuery::Source::SQLite;
    // The 1 only fills the column's place; the follow closure sets the real position before the
    // query is followed.
    FollowedQuery followed{{source, *location, *sql, 1, allowPrivilegedRole}, reduce, channel.value_or("")};
    const FollowTimes times{*followEvery, followFor};
    // A pointer to the stream is captured rather than io itself, so the stream must live until
    // following ends.
    std::ostream* errors = &io.err;
    // Mutable because the closure writes the column into its own copy of followed. It reads the
    // names from opened, so the first drawing must have opened the query before this runs.
    call.follow = [followed, times, opened, errors, choice = options](ChartControl& control, ControlView* window,
                                                                      const std::function<std::string()>& writePictures,
                                                                      std::ostream& report) mutable {
      // The field drawn, as the drawing found it among the query's.
      followed.query.column = chosenField(choice, fieldNames(**opened));
      followQuery(followed, times, control, window, writePictures, report, *errors);
    };
  }
  call.explain = [opened, reduce](const platform::RuntimeError& error) {
    // A database's records are kept as they are read, so their count is known.
    const auto* kept = dynamic_cast<const platform::KeptRecordset*>(opened->get());
    // An overflow can have other causes, so the kept records are counted too: 32768 of them give
    // the note, 32767 do not. A recordset that was never opened or is of another type makes the
    // cast null, and the explanation is then empty.
    const bool tooMany = error.number() == static_cast<int32_t>(platform::ErrorNumber::Overflow) && kept != nullptr &&
                         static_cast<int64_t>(kept->keptRecords().size()) > kMostPoints;
    return tooMany ? pointLimitNote("records", reduce) : std::string();
  };
  return call;
}

}  // namespace

// The description is static, so it is built on the first call and reused; what belongs to one run
// travels in the arguments and in the DrawingCall that prepareQuery returns.
int queryCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kQuery{
      "query",
      "[OPTIONS] (--sqlite FILE | --postgresql CONNINFO) --sql QUERY [--reduce]"
      " [--follow SECONDS [--notify CHANNEL] [--for SECONDS]]",
      kHelp,
      prepareQuery,
      {{"--sqlite", "--postgresql", "--sql", "--follow", "--notify", "--for"}, {"--reduce"}}};
  return runChartCommand(kQuery, arguments, io, library);
}

}  // namespace tessil::host

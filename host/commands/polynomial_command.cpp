// curvetta polynomial: a polynomial from its coefficients, sampled and drawn with drawPolynomial.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "host/commands/chart_command.h"
#include "host/console/printable_text.h"

namespace tessil::host {

namespace {

constexpr std::string_view kHelp =
    "Draws C0 + C1 x + C2 x^2 + ... with drawPolynomial, sampled from A with step H while\n"
    "x stays at or below B; the degree is the number of coefficients less one. The control\n"
    "keeps its stored extents through a polynomial, so the extents printed are those of a\n"
    "new control (all 0), and --col is not used.\n"
    "  --coef C0,C1,...        the coefficients, lowest power first\n"
    "  --from A  --to B        the interval\n"
    "  --step H                the step between samples\n";

// Accepts text only if it is a finite number from first to last character: "2x" fails because end
// stops at the x, "1e999" by its range error, and "inf" or "nan", which from_chars does parse, by
// the isfinite test.
double parseNumber(const std::string& option, std::string_view text) {
  std::string_view digits = text;
  // from_chars takes a leading minus but no plus, so "+2" is parsed as "2".
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    throw UsageError(option + " takes numbers such as 2, -0.5 or 1e3, not '" + printableText(text, kQuotedFieldLimit) +
                     "'");
  return value;
}

// Cuts the text at each comma: "1,-2,3" gives 1, -2 and 3. An empty piece, as in "1,,2" or after a
// trailing comma, reaches parseNumber and is refused there.
std::vector<double> parseCoefficients(const std::string& text) {
  std::vector<double> coefficients;
  std::string_view rest = text;
  for (;;) {
    const auto comma = rest.find(',');
    coefficients.push_back(parseNumber("--coef", rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The loop has pushed at least one value, so size() - 1 cannot wrap. The limit lets the degree
  // fit the int16_t that preparePolynomial passes: 32768 coefficients give degree 32767.
  if (coefficients.size() - 1 > static_cast<std::size_t>(std::numeric_limits<int16_t>::max()))
    throw UsageError("--coef takes at most 32768 coefficients (degree 32767)");
  return coefficients;
}

// Turns the options left in options.rest into one drawPolynomial call. An option given twice keeps
// its last value.
DrawingCall preparePolynomial(ChartOptions& options, CommandStreams&) {
  std::optional<std::vector<double>> coefficients;
  std::optional<double> from, to, step;
  const auto& rest = options.rest;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& option = rest[i];
    if (option != "--coef" && option != "--from" && option != "--to" && option != "--step")
      throw unexpectedArgument(option);
    if (i + 1 >= rest.size()) throw UsageError(option + " needs a value");
    // The next argument is taken as the value whatever it looks like, so "--from -5" works.
    const std::string& value = rest[++i];
    if (option == "--coef")
      coefficients = parseCoefficients(value);
    else if (option == "--from")
      from = parseNumber(option, value);
    else if (option == "--to")
      to = parseNumber(option, value);
    else
      step = parseNumber(option, value);
  }
  if (!options.operands.empty()) throw unexpectedOperand(options.operands[0]);
  if (!coefficients || !from || !to || !step) throw UsageError("--coef, --from, --to and --step are all needed");

  // Coefficient j is element (j + 1, 1) of a column of coefficients.
  const auto count = static_cast<int32_t>(coefficients->size());
  // The bounds are inclusive and start at 1, giving count rows and one column; with a single
  // column the elements lie in coefficient order, so a plain copy fills it.
  auto coef = std::make_shared<platform::DoubleArray>(std::vector<platform::ArrayBound>{{1, count}, {1, 1}});
  std::copy(coefficients->begin(), coefficients->end(), coef->elements().begin());

  DrawingCall call{"drawPolynomial", {}};
  // The arguments go by position: coefficients, start, end, step, degree. For 1,-2,3 the degree is
  // 2.
  call.arguments.push_back(platform::Variant::array(std::move(coef)));
  call.arguments.push_back(platform::Variant::real(*from));
  call.arguments.push_back(platform::Variant::real(*to));
  call.arguments.push_back(platform::Variant::real(*step));
  call.arguments.push_back(platform::Variant::integer(static_cast<int16_t>(count - 1)));
  return call;
}

}  // namespace

int polynomialCommand(const std::vector<std::string>& arguments, CommandStreams io, const std::string& library) {
  static const ChartCommand kPolynomial{"polynomial",
                                        "[OPTIONS] --coef C0,C1,... --from A --to B --step H",
                                        kHelp,
                                        preparePolynomial,
                                        {{"--coef", "--from", "--to", "--step"}, {}}};
  return runChartCommand(kPolynomial, arguments, io, library);
}

}  // namespace tessil::host

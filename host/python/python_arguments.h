// Python values as the dispatch interface's arguments, and its results as Python values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

#include "platform/component/variant_conversion.h"
#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

namespace tessil::python {

/// An array of doubles in the layout it crosses the dispatch boundary in, made once from
/// Python values (tessil.Array): passing it to a member copies nothing more on this side.
class PythonArray {
 public:
  /// The array `values` stands for (see arrayArgument), with lower bounds `lowerBounds`
  /// (empty: 1 for every dimension; one value: that one for every dimension).
  PythonArray(pybind11::handle values, std::span<const int32_t> lowerBounds);
  /// The array a variant of the boundary's layout holds.
  explicit PythonArray(platform::OwnedVariantValue value) : value_(std::move(value)) {}
  /// The table drawLinear reads: subscript 1 is x and 2 is y, points numbered from 1.
  static PythonArray pointTable(pybind11::handle x, pybind11::handle y);

  /// The extents and lower bounds of the dimensions, dimension 1 first.
  pybind11::tuple shape() const;
  pybind11::tuple lowerBounds() const;
  /// The elements as nested lists, the outer list the first subscript.
  pybind11::list toList() const;

  /// A by-reference argument naming this array.
  platform::VariantValue reference() noexcept;

 private:
  platform::OwnedVariantValue value_;
};

/// One coordinate of a plot's points (x or y), a one-dimensional sequence or buffer, as
/// doubles: its length is known before anything is read, and a native array of doubles is
/// read in place (the buffer is held as long as this object) while anything else is
/// copied once. `name` names it in messages ("y[3] is a str, not a number"); a masked
/// element is error 94, anything but numbers error 13, more than one dimension ValueError.
class PythonSeries {
 public:
  PythonSeries(pybind11::handle values, std::string_view name);
  ~PythonSeries();
  PythonSeries(const PythonSeries&) = delete;
  PythonSeries& operator=(const PythonSeries&) = delete;

  std::size_t size() const noexcept;
  /// The values, read (or copied) on the first call; the caller holds the interpreter's lock.
  std::span<const double> values();

 private:
  struct Source;
  pybind11::object values_;
  std::unique_ptr<Source> source_;
  std::vector<double> copy_;
};

/// A platform object held for Python (a recordset): passed to a member, it crosses as the
/// object itself.
class PythonObject {
 public:
  explicit PythonObject(platform::ObjectRef object) : object_(std::move(object)) {}
  virtual ~PythonObject() = default;
  const platform::ObjectRef& object() const noexcept { return object_; }

 private:
  platform::ObjectRef object_;
};

/// The most points the control draws: it counts them in a 16-bit integer.
inline constexpr std::size_t kMostPoints = 32767;

/// Error 6 for a plot of `count` points, past what the control draws; `more` says what
/// draws them (appended after "; "), or is empty.
[[noreturn]] void refuseTooManyPoints(std::size_t count, std::string_view more);

/// The first of `count` points whose x or y the chart cannot draw, as "y[3] is NaN":
/// `value(axis, i)` reads x (axis 0) or y (axis 1) of point i and `place(axis, i)` names
/// it. Empty when every one is finite.
std::string firstNonFinite(std::size_t count, const std::function<double(int, std::size_t)>& value,
                           const std::function<std::string(int, std::size_t)>& place);

/// Error 6 for the value `named` (what firstNonFinite gave).
[[noreturn]] void refuseNonFinite(const std::string& named);

/// Error 6 for a table drawLinear is to receive with more points than the control draws,
/// from its shape alone: nothing of it is read or copied first.
void refuseLongPointTable(pybind11::handle table);

/// The first point of drawLinear's table (a member's argument) that is not finite, in the
/// order the member reads them, as "(2, 4) is NaN"; empty when there is none.
std::string firstNonFiniteInTable(const platform::VariantValue& table);

/// A Python value as the dispatch interface receives it: None no object, bool a Boolean,
/// int a Long (a Double beyond 32 bits), float a Double, str a String, numpy scalars by
/// their kind, sequences and buffers (numpy arrays) of numbers an array of doubles,
/// tessil.Array by reference, tessil's recordsets and any DB-API cursor a recordset.
/// Anything else is error 13; an array with a bound beyond 32 bits error 9, with more than
/// 2^31 - 1 elements error 6. An exception the cursor raises goes on as it is.
platform::OwnedVariantValue argumentOf(pybind11::handle value);

/// A Python int as a 32-bit Long where it fits, else a Double; nothing beyond the double range.
std::optional<platform::Variant> integerValue(PyObject* value);

/// A member's result as a Python value: None for Empty, Null and no object.
pybind11::object resultOf(const platform::Variant& result);

}  // namespace tessil::python

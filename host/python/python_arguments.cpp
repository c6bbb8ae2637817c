// Converting Python values to C-layout variants: scalars, arrays from buffers and sequences.
#include "host/python/python_arguments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/console/number_text.h"
#include "host/python/python_cursor.h"
#include "host/python/python_double.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::python {

namespace py = pybind11;

using platform::ErrorNumber;
using platform::OwnedVariantValue;
using platform::Variant;
using platform::VariantValue;
namespace variant_tag = platform::variant_tag;

namespace {

// Arrays have at most 60 dimensions, as in call scripts; deeper nesting is no array of doubles.
constexpr std::size_t kMaxDimensions = 60;

// Never returns, which lets functions with a result, such as argumentOf, end on a call to it.
[[noreturn]] void typeMismatch() { platform::raiseError(ErrorNumber::TypeMismatch); }

// ---- Reading one element of a buffer ----------------------------------------------------

using ElementReader = double (*)(const unsigned char* at);

// The bytes go through memcpy because strides can put an element at an address not aligned for T.
// With `swapped` they are reversed first: 01 02 read as a swapped int16_t on a little-endian
// machine gives 258. A 64-bit integer beyond 2^53 is rounded by the cast to double.
template <typename T, bool swapped>
double readElement(const unsigned char* at) {
  T value;
  if constexpr (swapped && sizeof(T) > 1) {
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = at[sizeof(T) - 1 - i];
    std::memcpy(&value, bytes, sizeof(T));
  } else {
    std::memcpy(&value, at, sizeof(T));
  }
  return static_cast<double>(value);
}

// IEEE half precision, which numpy's float16 stores, widened exactly.
template <bool swapped>
double readHalf(const unsigned char* at) {
  const uint16_t bits = swapped ? static_cast<uint16_t>(at[0] << 8 | at[1]) : static_cast<uint16_t>(at[1] << 8 | at[0]);
  const int exponent = (bits >> 10) & 0x1F;
  const int fraction = bits & 0x3FF;
  const double sign = (bits & 0x8000) ? -1.0 : 1.0;
  // The largest exponent is kept for infinities and NaN; the sign of a NaN is dropped.
  if (exponent == 0x1F)
    return fraction == 0 ? sign * std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  // Exponent 0 means zero or a subnormal, which has no implicit leading 1: fraction 1 gives 2^-24,
  // and a zero keeps its sign.
  if (exponent == 0) return sign * std::ldexp(fraction, -24);
  // Adding 1024 restores the implicit leading 1. 0x3C00 has exponent 15 and fraction 0, so 1024 *
  // 2^-10 = 1.
  return sign * std::ldexp(fraction + 1024, exponent - 25);
}

template <bool swapped>
ElementReader readerOf(char code, Py_ssize_t size) {
  const bool isSigned = code == 'b' || code == 'h' || code == 'i' || code == 'l' || code == 'q' || code == 'n';
  const bool isUnsigned = code == 'B' || code == 'H' || code == 'I' || code == 'L' || code == 'Q' || code == 'N';
  if (code == '?' && size == 1) return readElement<uint8_t, swapped>;
  if (isSigned || isUnsigned) {
    switch (size) {
      case 1:
        return isSigned ? readElement<int8_t, swapped> : readElement<uint8_t, swapped>;
      case 2:
        return isSigned ? readElement<int16_t, swapped> : readElement<uint16_t, swapped>;
      case 4:
        return isSigned ? readElement<int32_t, swapped> : readElement<uint32_t, swapped>;
      case 8:
        return isSigned ? readElement<int64_t, swapped> : readElement<uint64_t, swapped>;
      default:
        return nullptr;
    }
  }
  if (code == 'e' && size == 2) return readHalf<swapped>;
  if (code == 'f' && size == 4) return readElement<float, swapped>;
  if (code == 'd' && size == 8) return readElement<double, swapped>;
  if (code == 'g' && !swapped && size == static_cast<Py_ssize_t>(sizeof(long double)))
    return readElement<long double, false>;
  return nullptr;
}

// The reader of a buffer's elements, from its struct-module format; null for elements that
// are not numbers (objects, texts, complex numbers, records).
ElementReader readerOfFormat(const char* format, Py_ssize_t size, char* code) {
  if (format == nullptr) format = "B";
  bool swapped = false;
  switch (*format) {
    case '@':
    case '=':
      ++format;
      break;
    case '<':
      swapped = std::endian::native != std::endian::little, ++format;
      break;
    case '>':
    case '!':
      swapped = std::endian::native != std::endian::big, ++format;
      break;
    default:
      break;
  }
  if (format[0] == '\0' || format[1] != '\0') return nullptr;
  *code = format[0];
  return swapped ? readerOf<true>(*code, size) : readerOf<false>(*code, size);
}

// A buffer the interpreter lends for the length of a conversion.
class BorrowedBuffer {
 public:
  // False (with no error pending) when the object offers no buffer of strides and format.
  bool borrow(PyObject* object) {
    if (!PyObject_CheckBuffer(object)) return false;
    if (PyObject_GetBuffer(object, &view_, PyBUF_RECORDS_RO) != 0) {
      PyErr_Clear();
      return false;
    }
    held_ = true;
    // An exporter may leave the strides out of a C-contiguous buffer whatever was asked
    // for (numpy's scalars do): derive them, as every reader here walks by strides.
    if (view_.strides == nullptr && view_.ndim > 0) {
      if (view_.shape == nullptr) {
        shape_.assign(1, view_.len / std::max<Py_ssize_t>(view_.itemsize, 1));
        view_.shape = shape_.data();
        view_.ndim = 1;
      }
      strides_.assign(static_cast<std::size_t>(view_.ndim), view_.itemsize);
      for (int d = view_.ndim - 2; d >= 0; --d)
        strides_[static_cast<std::size_t>(d)] = strides_[static_cast<std::size_t>(d) + 1] * view_.shape[d + 1];
      view_.strides = strides_.data();
    }
    return true;
  }
  ~BorrowedBuffer() {
    if (held_) PyBuffer_Release(&view_);
  }
  const Py_buffer& view() const noexcept { return view_; }

 private:
  Py_buffer view_{};
  std::vector<Py_ssize_t> shape_;
  std::vector<Py_ssize_t> strides_;
  bool held_ = false;
};

// ---- Shapes and the destination array ------------------------------------------------

// A new C-layout array of the given extents (dimension 1 first) and lower bounds.
platform::ArrayValue* makeArray(const std::vector<std::size_t>& extents, std::span<const int32_t> lowerBounds) {
  if (lowerBounds.size() > 1 && lowerBounds.size() != extents.size())
    platform::raiseError(ErrorNumber::SubscriptOutOfRange, "lbound needs one bound per dimension");
  std::vector<platform::ArrayDimension> dimensions;
  std::size_t count = 1;
  for (std::size_t d = 0; d < extents.size(); ++d) {
    const int32_t lower = lowerBounds.empty() ? 1 : lowerBounds[lowerBounds.size() == 1 ? 0 : d];
    const std::size_t extent = extents[d];
    if (extent > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) ||
        int64_t{lower} + static_cast<int64_t>(extent) - 1 > std::numeric_limits<int32_t>::max())
      platform::raiseError(ErrorNumber::SubscriptOutOfRange);
    count = extent == 0 || count == 0 ? 0 : count * extent;
    if (count > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
      platform::raiseError(ErrorNumber::Overflow);
    dimensions.push_back({static_cast<uint32_t>(extent), lower});
  }
  platform::ArrayValue* array =
      platform::createDoubleArray(dimensions.data(), static_cast<uint16_t>(dimensions.size()));
  if (array == nullptr) platform::raiseError(ErrorNumber::OutOfMemory);
  return array;
}

// Copies a buffer's elements into `out`, the first index varying fastest, `stride` doubles apart.
void copyBuffer(const Py_buffer& view, ElementReader read, double* out, std::size_t stride) {
  // Needs at least one dimension and no extent of 0, which copyInto sees to. Dimension 0 runs in
  // the inner loop, and `index` counts through the others like an odometer. For shape (2, 3) with
  // strides 24 and 8, the byte offsets read are 0, 24, 8, 32, 16, 40.
  const int dimensions = view.ndim;
  std::vector<Py_ssize_t> index(static_cast<std::size_t>(dimensions), 0);
  const auto* base = static_cast<const unsigned char*>(view.buf);
  const Py_ssize_t innerExtent = view.shape[0];
  const Py_ssize_t innerStride = view.strides[0];
  for (;;) {
    const unsigned char* at = base;
    // Strides may be negative, as in a reversed numpy view; `buf` points at the element with all
    // indices 0, so the sum still lands right.
    for (int d = 1; d < dimensions; ++d) at += index[static_cast<std::size_t>(d)] * view.strides[d];
    for (Py_ssize_t i = 0; i < innerExtent; ++i, out += stride) *out = read(at + i * innerStride);
    int d = 1;
    // Advances the lowest outer index and carries into the next when it wraps. When all of them
    // have wrapped, `d` reaches `dimensions` and the copy is done.
    for (; d < dimensions; ++d) {
      if (++index[static_cast<std::size_t>(d)] < view.shape[d]) break;
      index[static_cast<std::size_t>(d)] = 0;
    }
    if (d >= dimensions) return;
  }
}

// Text and bytes are sequences to Python as well, so they are ruled out before the general check;
// "abc" would otherwise pass as an array of three items.
bool isNested(PyObject* object) {
  if (PyList_Check(object) || PyTuple_Check(object)) return true;
  if (PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object) || PyDict_Check(object))
    return false;
  return PySequence_Check(object) != 0;
}

// A sequence's items as a tuple of its own, held for as long as they are read: a list is
// copied, since a number's __float__ may change the list while it is read (the tuple keeps
// every item alive, and a change of length is then a change of shape, error 13).
py::object itemsOf(PyObject* sequence) {
  PyObject* items = PySequence_Tuple(sequence);
  if (items == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(items);
}

// The extents of nested sequences, read along their first items; the fill checks the rest.
std::vector<std::size_t> nestedShape(PyObject* values) {
  std::vector<std::size_t> extents;
  py::object level = py::reinterpret_borrow<py::object>(values);
  while (isNested(level.ptr())) {
    if (extents.size() == kMaxDimensions) typeMismatch();
    const py::object items = itemsOf(level.ptr());
    const Py_ssize_t size = PyTuple_GET_SIZE(items.ptr());
    extents.push_back(static_cast<std::size_t>(size));
    if (size == 0) break;
    level = py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(items.ptr(), 0));
  }
  return extents;
}

// The Python type of `value` as a user names it: datetime.datetime, pandas...NAType.
std::string typeNameOf(PyObject* value) {
  const py::handle type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  const std::string module = py::str(type.attr("__module__")).cast<std::string>();
  const std::string name = py::str(type.attr("__qualname__")).cast<std::string>();
  return module == "builtins" ? name : module + "." + name;
}

// Where an element lies: as Python indexes it in a named series ("x[3]"), as the member
// subscripts it in an array without a name ("(2, 4)", from the array's lower bounds).
struct Place {
  std::string_view name;
  std::span<const int32_t> lowerBounds;

  std::string text(std::span<const std::size_t> index) const {
    if (name.empty() && index.empty()) return "the value";
    std::string text(name);
    text += name.empty() ? '(' : '[';
    for (std::size_t d = 0; d < index.size(); ++d) {
      int64_t at = static_cast<int64_t>(index[d]);
      if (name.empty()) at += lowerBounds.empty() ? 1 : lowerBounds[lowerBounds.size() == 1 ? 0 : d];
      text += (d ? ", " : "") + std::to_string(at);
    }
    return text + (name.empty() ? ')' : ']');
  }
};

// Names the element an error is about: "Type mismatch: x[3] is a datetime.datetime, not a
// number". Times and missing values (pandas.NA) meet this too: the chart has neither a time
// axis nor gaps to draw them as.
[[noreturn]] void elementError(ErrorNumber number, PyObject* value, const Place& at,
                               std::span<const std::size_t> index) {
  const std::string place = at.text(index);
  const std::string why = number == ErrorNumber::Overflow ? "an integer beyond the range of a double"
                                                          : "a " + typeNameOf(value) + ", not a number";
  platform::raiseError(number, platform::describeError(static_cast<int32_t>(number)) + ": " + place + " is " + why);
}

// One number of an array: anything Python reads as a float. Text and other objects are
// error 13, an integer beyond the double range error 6, each naming the element.
double elementOf(PyObject* value, const Place& place, std::span<const std::size_t> index) {
  if (PyFloat_CheckExact(value)) return PyFloat_AS_DOUBLE(value);
  if (PyUnicode_Check(value) || PyBytes_Check(value) || value == Py_None)
    elementError(ErrorNumber::TypeMismatch, value, place, index);
  const double number = PyFloat_AsDouble(value);
  if (number == -1.0 && PyErr_Occurred()) {
    const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError);
    if (!overflow && !PyErr_ExceptionMatches(PyExc_TypeError) && !PyErr_ExceptionMatches(PyExc_ValueError))
      throw py::error_already_set();
    PyErr_Clear();
    elementError(overflow ? ErrorNumber::Overflow : ErrorNumber::TypeMismatch, value, place, index);
  }
  return number;
}

// Fills `out` from nested sequences of the given extents, the first index varying fastest:
// the item at outer index i of level `depth` lands `strides[depth]` * i further on. `index`
// holds the place being read, for the messages.
void fillNested(PyObject* values, const std::vector<std::size_t>& extents, const std::vector<std::size_t>& strides,
                std::size_t depth, double* out, const Place& place, std::vector<std::size_t>& index) {
  const py::object items = itemsOf(values);
  const Py_ssize_t size = PyTuple_GET_SIZE(items.ptr());
  if (static_cast<std::size_t>(size) != extents[depth]) typeMismatch();
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyObject* item = PyTuple_GET_ITEM(items.ptr(), i);
    index[depth] = static_cast<std::size_t>(i);
    double* at = out + strides[depth] * static_cast<std::size_t>(i);
    if (depth + 1 < extents.size()) {
      if (!isNested(item)) typeMismatch();
      fillNested(item, extents, strides, depth + 1, at, place, index);
    } else {
      if (isNested(item)) typeMismatch();
      *at = elementOf(item, place, index);
    }
  }
}

// Each stride is `step` times the product of the extents before it. Extents 2 and 3 with step 1
// give strides 1 and 2, so the item [1][2] lands at 1 * 1 + 2 * 2 = 5, the last of six.
std::vector<std::size_t> firstFastestStrides(const std::vector<std::size_t>& extents, std::size_t step) {
  std::vector<std::size_t> strides(extents.size());
  std::size_t stride = step;
  for (std::size_t d = 0; d < extents.size(); ++d) {
    strides[d] = stride;
    stride *= extents[d];
  }
  return strides;
}

// Runs `make` with the C allocator's failures and the interpreter's refusals of memory
// both reported as error 7.
template <typename Make>
auto withMemoryErrors(Make&& make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    platform::raiseError(ErrorNumber::OutOfMemory);
  } catch (py::error_already_set& error) {
    // Only MemoryError is translated; the bare `throw` passes other Python exceptions on as they
    // are.
    if (error.matches(PyExc_MemoryError)) platform::raiseError(ErrorNumber::OutOfMemory);
    throw;
  }
}

// The kind of a numpy array's elements ('M' datetime64, 'm' timedelta64, 'O' objects...),
// or 0 for an object without a dtype.
char dtypeKind(PyObject* values) {
  if (!PyObject_HasAttrString(values, "dtype")) return 0;
  const py::object dtype = py::reinterpret_borrow<py::object>(values).attr("dtype");
  if (!py::hasattr(dtype, "kind")) return 0;
  const std::string kind = py::str(dtype.attr("kind")).cast<std::string>();
  return kind.size() == 1 ? kind[0] : 0;
}

// A numpy masked array with any element masked: error 94 naming the first one, as the chart
// has no gaps to leave for them.
void refuseMasked(PyObject* values, const Place& place) {
  const py::handle type = reinterpret_cast<PyObject*>(Py_TYPE(values));
  if (!py::hasattr(type, "__module__") || !py::str(type.attr("__module__")).cast<std::string>().starts_with("numpy"))
    return;
  const py::module_ ma = py::module_::import("numpy.ma");
  if (!ma.attr("isMaskedArray")(py::handle(values)).cast<bool>()) return;
  const py::object mask = ma.attr("getmaskarray")(py::handle(values));
  if (!mask.attr("any")().cast<bool>()) return;
  const py::module_ numpy = py::module_::import("numpy");
  const py::tuple where = numpy.attr("unravel_index")(mask.attr("argmax")(), mask.attr("shape"));
  std::vector<std::size_t> index;
  for (const py::handle i : where) index.push_back(i.cast<std::size_t>());
  platform::raiseError(ErrorNumber::InvalidUseOfNull,
                       platform::describeError(static_cast<int32_t>(ErrorNumber::InvalidUseOfNull)) + ": " +
                           place.text(index) + " is masked, and the chart draws no gaps");
}

// Where the elements of `values` come from: a buffer of numbers, or nested sequences.
// `name` names the values in messages ("x"; empty for a member's argument, whose elements
// are then named by their subscripts from `lowerBounds`).
struct ArraySource {
  BorrowedBuffer buffer;
  ElementReader read = nullptr;
  std::vector<std::size_t> extents;
  bool fromBuffer = false;
  bool native = false;
  std::string name;
  std::vector<int32_t> lowerBounds;

  explicit ArraySource(PyObject* values, std::string_view named = {}, std::span<const int32_t> bounds = {})
      : name(named), lowerBounds(bounds.begin(), bounds.end()) {
    refuseMasked(values, place());
    // Times may lend their bytes as a buffer (numpy's datetime64 scalars do): say what they are.
    if (const char kind = dtypeKind(values); kind == 'M' || kind == 'm') refuseKind(values);
    if (buffer.borrow(values) && buffer.view().ndim > 0) {
      char code = 0;
      read = readerOfFormat(buffer.view().format, buffer.view().itemsize, &code);
      if (read == nullptr) refuseKind(values);
      for (int d = 0; d < buffer.view().ndim; ++d) extents.push_back(static_cast<std::size_t>(buffer.view().shape[d]));
      fromBuffer = true;
      native = buffer.view().ndim == 1 && read == &readElement<double, false> &&
               buffer.view().strides[0] == static_cast<Py_ssize_t>(sizeof(double)) &&
               reinterpret_cast<std::uintptr_t>(buffer.view().buf) % alignof(double) == 0;
    } else {
      // An array of times offers no buffer: say what it holds rather than read it item by item.
      const char kind = dtypeKind(values);
      if (kind == 'M' || kind == 'm' || kind == 'O' || kind == 'U' || kind == 'S') refuseKind(values);
      if (!isNested(values)) typeMismatch();
      extents = nestedShape(values);
    }
  }

  [[noreturn]] void refuseKind(PyObject* values) const {
    std::string held = "elements that are not numbers";
    if (PyObject_HasAttrString(values, "dtype"))
      held = py::str(py::reinterpret_borrow<py::object>(values).attr("dtype")).cast<std::string>() + " elements";
    platform::raiseError(ErrorNumber::TypeMismatch,
                         platform::describeError(static_cast<int32_t>(ErrorNumber::TypeMismatch)) + ": " +
                             (name.empty() ? std::string("the array") : name) + " holds " + held + ", not numbers");
  }

  Place place() const { return {name, lowerBounds}; }

  // True only for an empty flat sequence. An empty numpy array, or [[]] with extents 1 and 0,
  // still gets an array with an extent of 0.
  bool neverAllocated() const { return !fromBuffer && extents.size() == 1 && extents[0] == 0; }

  // Copies every element into `out`, `step` doubles apart.
  void copyInto(PyObject* values, double* out, std::size_t step) const {
    std::size_t count = 1;
    for (std::size_t extent : extents) count *= extent;
    if (count == 0) return;
    if (fromBuffer) {
      copyBuffer(buffer.view(), read, out, step);
      return;
    }
    std::vector<std::size_t> index(extents.size(), 0);
    fillNested(values, extents, firstFastestStrides(extents, step), 0, out, place(), index);
  }
};

// An array argument owned by its variant: `values` in the layout of the boundary.
OwnedVariantValue ownedArray(platform::ArrayValue* array) {
  // The tag is set for a null array too, so an array never allocated still travels as an array of
  // doubles.
  OwnedVariantValue owned;
  owned.get().tag = variant_tag::kArray | variant_tag::kDouble;
  owned.get().array = array;
  return owned;
}

OwnedVariantValue arrayArgument(PyObject* values, std::span<const int32_t> lowerBounds) {
  return withMemoryErrors([&] {
    const ArraySource source(values, {}, lowerBounds);
    // [] stands for an array never allocated, as in call scripts.
    if (source.neverAllocated() && lowerBounds.empty()) return ownedArray(nullptr);
    OwnedVariantValue owned = ownedArray(makeArray(source.extents, lowerBounds));
    source.copyInto(values, static_cast<double*>(owned.get().array->data), 1);
    return owned;
  });
}

OwnedVariantValue scalar(const Variant& value) { return OwnedVariantValue(value); }

// A 32-bit Long where the integer fits, else a Double; beyond the double range error 6.
Variant integerVariant(PyObject* value) {
  const auto number = integerValue(value);
  if (!number) platform::raiseError(ErrorNumber::Overflow);
  return *number;
}

// Naming the byte order keeps a byte order mark out of the result, so every two bytes are one code
// unit. A character beyond U+FFFF takes four bytes and becomes two units.
std::u16string textOf(PyObject* value) {
  // Lone surrogates travel as they are: automation strings are UTF-16 code units.
  PyObject* encoded = PyUnicode_AsEncodedString(value, "utf-16-le", "surrogatepass");
  if (encoded == nullptr) throw py::error_already_set();
  const auto bytes = py::reinterpret_steal<py::bytes>(encoded);
  const char* data = PyBytes_AS_STRING(bytes.ptr());
  const auto size = static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()));
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, size);
  return text;
}

// Error 13 naming the type of a value the dispatch interface has no counterpart for: a time
// (datetime, numpy.datetime64, pandas.Timestamp) or a missing value (pandas.NA).
[[noreturn]] void refuseArgumentType(PyObject* value) {
  platform::raiseError(ErrorNumber::TypeMismatch,
                       platform::describeError(static_cast<int32_t>(ErrorNumber::TypeMismatch)) + ": the value is a " +
                           typeNameOf(value) + ", which no member takes");
}

// A numpy scalar (or any buffer without dimensions) by its kind.
std::optional<Variant> bufferScalar(PyObject* value) {
  BorrowedBuffer buffer;
  if (!buffer.borrow(value) || buffer.view().ndim != 0) return std::nullopt;
  char code = 0;
  const ElementReader read = readerOfFormat(buffer.view().format, buffer.view().itemsize, &code);
  if (read == nullptr) refuseArgumentType(value);
  const double number = read(static_cast<const unsigned char*>(buffer.view().buf));
  if (code == '?') return Variant::boolean(number != 0);
  if (code == 'e' || code == 'f' || code == 'd' || code == 'g') return Variant::real(number);
  if (std::trunc(number) == number && number >= std::numeric_limits<int32_t>::min() &&
      number <= std::numeric_limits<int32_t>::max())
    return Variant::longInteger(static_cast<int32_t>(number));
  return Variant::real(number);
}

constexpr std::string_view kReducedPlot =
    "tessil.Chart().plot(x, y, reduce=True) draws more, reduced to what the plot shows";

const platform::ArrayValue* arrayOf(const VariantValue& value) {
  if ((value.tag & variant_tag::kArray) == 0) return nullptr;
  return (value.tag & variant_tag::kByReference) ? *value.arrayReference : value.array;
}

}  // namespace

[[noreturn]] void refuseTooManyPoints(std::size_t count, std::string_view more) {
  std::string why = "the chart draws at most 32,767 points, not " + std::to_string(count);
  if (!more.empty()) why += "; " + std::string(more);
  platform::raiseError(ErrorNumber::Overflow,
                       platform::describeError(static_cast<int32_t>(ErrorNumber::Overflow)) + ": " + why);
}

std::string firstNonFinite(std::size_t count, const std::function<double(int, std::size_t)>& value,
                           const std::function<std::string(int, std::size_t)>& place) {
  for (std::size_t i = 0; i < count; ++i) {
    for (int axis = 0; axis < 2; ++axis) {
      const double v = value(axis, i);
      if (!std::isfinite(v)) return place(axis, i) + " is " + host::doubleText(v);
    }
  }
  return {};
}

[[noreturn]] void refuseNonFinite(const std::string& named) {
  platform::raiseError(ErrorNumber::Overflow, platform::describeError(static_cast<int32_t>(ErrorNumber::Overflow)) +
                                                  ": " + named + ", and the chart draws finite numbers only");
}

// Only a table the member would read in full is refused here: one of another shape, with
// rows 1 and 2 missing, or bounds beyond 32 bits keeps the error the member or the
// conversion gives it.
void refuseLongPointTable(py::handle table) {
  PyObject* values = table.ptr();
  std::size_t points = 0;
  if (py::isinstance<PythonArray>(table)) {
    // The member numbers the points from 1 up to the upper bound of the second subscript.
    const py::tuple extents = table.cast<PythonArray&>().shape();
    const py::tuple bounds = table.cast<PythonArray&>().lowerBounds();
    if (extents.size() != 2 || bounds[0].cast<int64_t>() > 1 || bounds[1].cast<int64_t>() > 1 ||
        bounds[0].cast<int64_t>() + extents[0].cast<int64_t>() - 1 < 2)
      return;
    const int64_t upper = bounds[1].cast<int64_t>() + extents[1].cast<int64_t>() - 1;
    points = upper > 0 ? static_cast<std::size_t>(upper) : 0;
  } else if (BorrowedBuffer buffer; buffer.borrow(values)) {
    if (buffer.view().ndim != 2 || buffer.view().shape[0] < 2) return;
    points = static_cast<std::size_t>(buffer.view().shape[1]);
  } else {
    if (!isNested(values) || PyObject_Length(values) < 2) {
      PyErr_Clear();
      return;
    }
    // The length of the first row, asked for as such: a row may be a numpy array of any
    // length, which reading as a tuple would copy element by element.
    const py::object first = py::reinterpret_steal<py::object>(PySequence_GetItem(values, 0));
    if (!first) throw py::error_already_set();
    if (!isNested(first.ptr())) return;
    const Py_ssize_t length = PyObject_Length(first.ptr());
    if (length < 0) {
      PyErr_Clear();
      return;
    }
    points = static_cast<std::size_t>(length);
  }
  if (points > kMostPoints && points <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    refuseTooManyPoints(points, kReducedPlot);
}

std::string firstNonFiniteInTable(const VariantValue& table) {
  const platform::ArrayValue* array = arrayOf(table);
  if (array == nullptr || array->dimensionCount != 2 || array->data == nullptr) return {};
  const auto& rows = array->dimensions[0];
  const auto& points = array->dimensions[1];
  // x is row 1 and y row 2; a table without both rows fails on its subscripts, not here.
  if (rows.lowerBound > 1 || int64_t{rows.lowerBound} + rows.elementCount - 1 < 2) return {};
  const int64_t first = std::max<int64_t>(1, points.lowerBound);
  const int64_t last = int64_t{points.lowerBound} + points.elementCount - 1;
  if (last < first) return {};
  const auto* data = static_cast<const double*>(array->data);
  const auto at = [&](int axis, std::size_t i) {
    const int64_t row = axis + 1 - rows.lowerBound;
    const int64_t point = first + static_cast<int64_t>(i) - points.lowerBound;
    return data[static_cast<std::size_t>(row + point * rows.elementCount)];
  };
  return firstNonFinite(static_cast<std::size_t>(last - first + 1), at, [&](int axis, std::size_t i) {
    return "(" + std::to_string(axis + 1) + ", " + std::to_string(first + static_cast<int64_t>(i)) + ")";
  });
}

// `value` must be a Python int. Nothing is returned, and no error left pending, beyond the double
// range: integerVariant then raises error 6, while fieldValueOf falls back to text.
std::optional<Variant> integerValue(PyObject* value) {
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  // An integer too large for 64 bits comes back as -1 with `overflow` set and no exception, so
  // without the first test 10**30 would pass as -1.
  if (overflow == 0 && number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
    return Variant::longInteger(static_cast<int32_t>(number));
  const double real = PyLong_AsDouble(value);
  if (real == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return Variant::real(real);
}

// The elements are copied here, so later changes to `values` don't reach the array.
PythonArray::PythonArray(py::handle values, std::span<const int32_t> lowerBounds)
    : value_(arrayArgument(values.ptr(), lowerBounds)) {}

PythonArray PythonArray::pointTable(py::handle x, py::handle y) {
  return withMemoryErrors([&] {
    const ArraySource xs(x.ptr(), "x");
    const ArraySource ys(y.ptr(), "y");
    if (xs.extents.size() != 1 || ys.extents.size() != 1) throw py::value_error("x and y must be one-dimensional");
    if (xs.extents[0] != ys.extents[0]) throw py::value_error("x and y must have the same length");
    if (xs.extents[0] > kMostPoints) refuseTooManyPoints(xs.extents[0], kReducedPlot);
    OwnedVariantValue table = ownedArray(makeArray({2, xs.extents[0]}, {}));
    auto* data = static_cast<double*>(table.get().array->data);
    xs.copyInto(x.ptr(), data, 2);
    ys.copyInto(y.ptr(), data + 1, 2);
    return PythonArray(std::move(table));
  });
}

struct PythonSeries::Source : ArraySource {
  using ArraySource::ArraySource;
};

PythonSeries::PythonSeries(py::handle values, std::string_view name)
    : values_(py::reinterpret_borrow<py::object>(values)),
      source_(withMemoryErrors([&] { return std::make_unique<Source>(values.ptr(), name); })) {
  if (source_->extents.size() != 1) throw py::value_error(std::string(name) + " must be one-dimensional");
}

PythonSeries::~PythonSeries() = default;

std::size_t PythonSeries::size() const noexcept { return source_->extents[0]; }

std::span<const double> PythonSeries::values() {
  if (source_->native) return {static_cast<const double*>(source_->buffer.view().buf), size()};
  if (copy_.size() != size()) {
    withMemoryErrors([&] {
      copy_.resize(size());
      source_->copyInto(values_.ptr(), copy_.data(), 1);
      return 0;
    });
  }
  return copy_;
}

// An array never allocated has no dimensions and gives an empty tuple; the loop tests `array`
// again for that case.
py::tuple PythonArray::shape() const {
  const platform::ArrayValue* array = value_.get().array;
  py::tuple extents(array ? array->dimensionCount : 0);
  for (uint16_t d = 0; array && d < array->dimensionCount; ++d) extents[d] = array->dimensions[d].elementCount;
  return extents;
}

py::tuple PythonArray::lowerBounds() const {
  const platform::ArrayValue* array = value_.get().array;
  py::tuple bounds(array ? array->dimensionCount : 0);
  for (uint16_t d = 0; array && d < array->dimensionCount; ++d) bounds[d] = array->dimensions[d].lowerBound;
  return bounds;
}

namespace {

py::object listOf(const platform::ArrayValue& array, std::size_t dimension, const double* at, std::size_t stride) {
  const std::size_t extent = array.dimensions[dimension].elementCount;
  py::list items;
  for (std::size_t i = 0; i < extent; ++i) {
    if (dimension + 1 == array.dimensionCount)
      items.append(at[i * stride]);
    else
      items.append(listOf(array, dimension + 1, at + i * stride, stride * extent));
  }
  return items;
}

}  // namespace

py::list PythonArray::toList() const {
  const platform::ArrayValue* array = value_.get().array;
  if (array == nullptr || array->dimensionCount == 0) return py::list();
  return listOf(*array, 0, static_cast<const double*>(array->data), 1);
}

// The result points at the array pointer inside this object and owns nothing, so this object must
// stay alive and in place while the reference is used.
VariantValue PythonArray::reference() noexcept {
  VariantValue reference{};
  reference.tag = variant_tag::kArray | variant_tag::kDouble | variant_tag::kByReference;
  reference.arrayReference = &value_.get().array;
  return reference;
}

OwnedVariantValue argumentOf(py::handle handle) {
  PyObject* value = handle.ptr();
  if (value == Py_None) return scalar(Variant::object(nullptr));
  if (PyBool_Check(value)) return scalar(Variant::boolean(value == Py_True));
  if (PyLong_Check(value)) return scalar(integerVariant(value));
  if (PyFloat_Check(value)) return scalar(Variant::real(PyFloat_AS_DOUBLE(value)));
  if (PyUnicode_Check(value)) return withMemoryErrors([&] { return scalar(Variant::string(textOf(value))); });
  if (py::isinstance<PythonArray>(handle)) {
    OwnedVariantValue owned;
    owned.get() = handle.cast<PythonArray&>().reference();
    return owned;
  }
  if (py::isinstance<PythonObject>(handle)) return scalar(Variant::object(handle.cast<PythonObject&>().object()));
  if (PyBytes_Check(value) || PyByteArray_Check(value)) typeMismatch();
  if (const char kind = dtypeKind(value); (kind == 'M' || kind == 'm') && !isNested(value)) refuseArgumentType(value);
  if (const auto number = bufferScalar(value)) return scalar(*number);
  if (PyObject_CheckBuffer(value) || isNested(value)) return arrayArgument(value, {});
  if (isCursor(handle)) return scalar(Variant::object(recordsetOfCursor(handle)));
  if (PyIndex_Check(value)) {
    const py::object integer = py::reinterpret_steal<py::object>(PyNumber_Index(value));
    if (!integer) throw py::error_already_set();
    return scalar(integerVariant(integer.ptr()));
  }
  if (PyNumber_Check(value)) return scalar(Variant::real(elementOf(value, Place{}, {})));
  refuseArgumentType(value);
}

py::object resultOf(const Variant& result) {
  switch (result.type()) {
    case platform::VariantType::Empty:
    case platform::VariantType::Null:
      return py::none();
    case platform::VariantType::Integer:
      return py::int_(result.asInteger());
    case platform::VariantType::Long:
      return py::int_(result.asLong());
    case platform::VariantType::Single:
      return py::float_(result.asSingle());
    case platform::VariantType::Double:
      return doubleOf(result.asDouble());
    case platform::VariantType::Boolean:
      return py::bool_(result.asBoolean());
    case platform::VariantType::String:
      return py::str(platform::toUtf8(result.asString()));
    case platform::VariantType::Object:
      if (!result.asObject()) return py::none();
      return py::cast(PythonObject(result.asObject()));
    case platform::VariantType::DoubleArray:
      return py::cast(PythonArray(OwnedVariantValue(result)));
  }
  return py::none();
}

}  // namespace tessil::python

// Status codes: the result of every call across a component boundary.
#pragma once

#include <cstdint>

namespace tessil::platform {

/// A call's result: zero or positive is success, negative a failure. The values are the
/// conventional ones of automation hosts, so a status means the same to every client.
using Status = int32_t;

constexpr bool succeeded(Status status) noexcept { return status >= 0; }
constexpr bool failed(Status status) noexcept { return status < 0; }

namespace status {

constexpr Status code(uint32_t value) noexcept { return static_cast<Status>(value); }

inline constexpr Status kOk = 0;
/// Success with a negative answer (DllCanUnloadNow: not now; takeErrorInfo: nothing kept).
inline constexpr Status kFalse = 1;

inline constexpr Status kNotImplemented = code(0x80004001);
inline constexpr Status kNoInterface = code(0x80004002);
inline constexpr Status kPointer = code(0x80004003);
inline constexpr Status kFail = code(0x80004005);
inline constexpr Status kUnexpected = code(0x8000FFFF);
inline constexpr Status kOutOfMemory = code(0x8007000E);
inline constexpr Status kInvalidArgument = code(0x80070057);

inline constexpr Status kNoAggregation = code(0x80040110);
inline constexpr Status kClassNotAvailable = code(0x80040111);

// Dispatch calls.
inline constexpr Status kUnknownInterface = code(0x80020001);
inline constexpr Status kMemberNotFound = code(0x80020003);
inline constexpr Status kParameterNotFound = code(0x80020004);
inline constexpr Status kTypeMismatch = code(0x80020005);
inline constexpr Status kUnknownName = code(0x80020006);
inline constexpr Status kNoNamedArguments = code(0x80020007);
inline constexpr Status kBadVariantType = code(0x80020008);
/// The member failed; the exception information says how.
inline constexpr Status kException = code(0x80020009);
inline constexpr Status kOverflow = code(0x8002000A);
inline constexpr Status kBadIndex = code(0x8002000B);
inline constexpr Status kBadParameterCount = code(0x8002000E);
inline constexpr Status kElementNotFound = code(0x8002802B);

/// An apartment object was called on a thread other than the one that created it.
inline constexpr Status kWrongThread = code(0x8001010E);

}  // namespace status

/// The status that carries a runtime error number: the control facility, 0x800A0000 | number.
constexpr Status errorStatus(int32_t number) noexcept {
  return static_cast<Status>(0x800A0000u | (static_cast<uint32_t>(number) & 0xFFFFu));
}

/// True for a status made by errorStatus.
constexpr bool isErrorStatus(Status status) noexcept {
  return (static_cast<uint32_t>(status) & 0xFFFF0000u) == 0x800A0000u;
}

/// The runtime error number an error status carries.
constexpr int32_t errorNumberOf(Status status) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(status) & 0xFFFFu);
}

}  // namespace tessil::platform

// The Curvetta component: its dispatch and dual members, hosting calls and error source.
#include "control/server/curvetta_object.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "control/curvetta_control.h"
#include "control/curvetta_elements.h"
#include "control/member_table.h"
#include "control/server/curvetta_type_library.h"
#include "platform/component/apartment.h"
#include "platform/component/call_errors.h"
#include "platform/component/module_usage.h"
#include "platform/component/null_reference.h"
#include "platform/component/type_library.h"
#include "platform/component/variant_conversion.h"
#include "platform/runtime/runtime_error.h"
#include "tessil/component/control_hosting.h"
#include "tessil/component/error_source.h"
#include "tessil/curvetta.h"
#include "tessil/curvetta_members.h"

namespace tessil::control {

namespace {

using platform::ArrayValue;
using platform::ControlHosting;
using platform::ControlSite;
using platform::Dispatch;
using platform::DispatchId;
using platform::DispatchParameters;
using platform::ErrorSource;
using platform::ExceptionInfo;
using platform::Guid;
using platform::InterfacePtr;
using platform::RuntimeError;
using platform::Status;
using platform::Text;
using platform::TypeInfo;
using platform::Unknown;
using platform::Variant;
using platform::VariantValue;
namespace status = platform::status;
namespace tag = platform::variant_tag;

// Hands what the control tells its host services on to the host's site.
class SiteServices final : public platform::SurfaceObserver, public platform::MessageBoxService {
 public:
  // Until a site is set, drawing notices are dropped and message boxes go to standardError_. Every
  // method below tests site_ first for that reason.
  void setSite(ControlSite* site) noexcept { site_ = InterfacePtr<ControlSite>::share(site); }

  void cleared(const platform::PictureBox&) override {
    if (site_) site_->surfaceCleared();
  }
  void lineDrawn(const platform::PictureBox&, float x1, float y1, float x2, float y2) override {
    if (site_) site_->lineDrawn(x1, y1, x2, y2);
  }
  void refreshed(const platform::PictureBox&, platform::PixelRegion changed) override {
    if (site_) site_->surfaceRefreshed(changed.left, changed.top, changed.width, changed.height);
  }
  int32_t show(std::u16string_view text, int32_t style, std::u16string_view caption) override {
    if (!site_) return standardError_.show(text, style, caption);
    // A string view need not end in a null character, but the site takes bare pointers. The two
    // copies add the terminator and live until showMessage returns.
    const std::u16string terminatedText(text);
    const std::u16string terminatedCaption(caption);
    return site_->showMessage(terminatedText.c_str(), style, terminatedCaption.c_str());
  }

 private:
  InterfacePtr<ControlSite> site_;
  platform::StandardErrorMessageBox standardError_;
};

// The newest interface's type information lists every member row in slot order, as the
// member table does, and answers names as below; a call by name is resolved from the rows,
// so that a host which never asks for type information never has the type library read.
bool sameNameIgnoringCase(std::u16string_view asked, std::string_view row) noexcept {
  // Only A to Z are folded. An accented letter matches only its exact self.
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  // The sizes are compared first because std::equal is given no end for the row and would
  // otherwise read past it.
  return asked.size() == row.size() && std::equal(asked.begin(), asked.end(), row.begin(), [&](char16_t a, char r) {
           return fold(a) == fold(static_cast<char16_t>(static_cast<unsigned char>(r)));
         });
}

// Rows are searched in table order and the first match wins. A null name is looked up as an empty
// one, and no match gives null.
const Member* memberNamed(const char16_t* name) {
  const std::u16string_view asked = name != nullptr ? name : u"";
  for (const Member& member : memberTable())
    if (sameNameIgnoringCase(asked, member.name)) return &member;
  return nullptr;
}

// The identifier of `member` and of the parameters names[1..count) name; an unknown name is
// kUnknownDispatchId and makes the answer kUnknownName.
Status idsOfMember(const Member* member, const char16_t* const* names, uint32_t count, DispatchId* ids) noexcept {
  // Every entry starts as unknown, so the array is filled even when the member is not found, and
  // the loop below can tell which names matched nothing.
  std::fill(ids, ids + count, platform::kUnknownDispatchId);
  if (member == nullptr) return status::kUnknownName;
  // This needs count to be at least 1; getIdsOfNames returns before the call when it is 0.
  ids[0] = member->dispatchId;
  Status result = status::kOk;
  // A parameter's identifier is its zero-based position in the row: for parameters (a, b), the
  // name b gives 1.
  for (uint32_t i = 1; i < count; ++i) {
    const std::u16string_view asked = names[i] != nullptr ? names[i] : u"";
    for (std::size_t p = 0; p < member->parameters.size(); ++p)
      if (sameNameIgnoringCase(asked, member->parameters[p].name)) ids[i] = static_cast<DispatchId>(p);
    // The loop goes on after an unknown name, so the remaining names still get their identifiers
    // although the answer is already a failure.
    if (ids[i] == platform::kUnknownDispatchId) result = status::kUnknownName;
  }
  return result;
}

// By-reference views of a dual member's parameters, so both ways of calling a member share
// one conversion.
VariantValue reference(int32_t* value) {
  // The pointer type a slot declares picks the overload and so the tag. Only the pointer is
  // stored, not what it points to, so a null one can be wrapped here and is refused later by
  // callDual.
  VariantValue v{};
  v.tag = tag::kLong | tag::kByReference;
  v.longReference = value;
  return v;
}
VariantValue reference(int16_t* value) {
  VariantValue v{};
  v.tag = tag::kInteger | tag::kByReference;
  v.integerReference = value;
  return v;
}
VariantValue reference(double* value) {
  VariantValue v{};
  v.tag = tag::kDouble | tag::kByReference;
  v.realReference = value;
  return v;
}
VariantValue reference(Text* value) {
  VariantValue v{};
  v.tag = tag::kText | tag::kByReference;
  v.textReference = value;
  return v;
}
VariantValue reference(Dispatch** value) {
  VariantValue v{};
  v.tag = tag::kDispatch | tag::kByReference;
  v.dispatchReference = value;
  return v;
}
VariantValue reference(ArrayValue** value) {
  // The tag joins three parts: an array, of doubles, held by reference.
  VariantValue v{};
  v.tag = tag::kArray | tag::kDouble | tag::kByReference;
  v.arrayReference = value;
  return v;
}

// Where a dual member's result goes: nowhere (a property put), a variant or a double.
struct Delivery {
  VariantValue* variant = nullptr;
  double* number = nullptr;
  // Tells a member without a result from a caller who passed a null result pointer. Both leave the
  // two pointers null, but only the second is an error.
  bool wanted = false;
};

// Each dual interface extends the one before it, so one function table answers them all.
bool isDualInterface(const Guid& id) {
// Each interface row adds one more "|| id == ..." term. The leading false gives the first of them
// a left-hand side.
#define TESSIL_OBJECT_INTERFACE(TAG, name, Class, ...) || id == Class::kId
  return false TESSIL_CURVETTA_INTERFACES(TESSIL_OBJECT_INTERFACE);
#undef TESSIL_OBJECT_INTERFACE
}

// The flags are bits and may be combined: a request with both kMethod and kPropertyGet set reaches
// a method or a property get, but not a property put.
bool acceptsInvocation(const Member& member, uint16_t flags) {
  if (member.kind == MemberKind::PropertyPut) return (flags & platform::invoke_flag::kPropertyPut) != 0;
  if (member.kind == MemberKind::PropertyGet) return (flags & platform::invoke_flag::kPropertyGet) != 0;
  return (flags & (platform::invoke_flag::kMethod | platform::invoke_flag::kPropertyGet)) != 0;
}

// The status that names a failed argument conversion, or 0 for an error that is reported
// as the member's exception.
Status conversionStatus(const RuntimeError& error) {
  // Only these two error numbers have a status of their own; for any other, invoke falls through
  // to kException.
  if (error.number() == static_cast<int32_t>(platform::ErrorNumber::TypeMismatch)) return status::kTypeMismatch;
  if (error.number() == static_cast<int32_t>(platform::ErrorNumber::Overflow)) return status::kOverflow;
  return 0;
}

// A dual slot forwards its by-reference parameters to callDual. The parameters come as a
// sequence (TYPE, name)(TYPE, name)...() read twice, for the signature and for the call:
// each _A and _B step takes one element and hands on to the other, and the empty () ends.
#define TESSIL_OBJECT_PARAMETER(TYPE, name) (TYPE, name)
// The comma leads because a parameter list may not end in one. For (SHORT, a)(DOUBLE, b) the text
// starts with a comma, which TESSIL_OBJECT_DROP_FIRST removes.
#define TESSIL_OBJECT_SIGNATURE(TYPE, name) , tessil::detail::CppParameter##TYPE* name
// Two alternating names are needed because the preprocessor does not expand a macro again inside
// its own expansion. On the empty () __VA_OPT__ yields nothing, so no macro name is left over.
#define TESSIL_OBJECT_SIGNATURE_A(...) __VA_OPT__(TESSIL_OBJECT_SIGNATURE(__VA_ARGS__) TESSIL_OBJECT_SIGNATURE_B)
#define TESSIL_OBJECT_SIGNATURE_B(...) __VA_OPT__(TESSIL_OBJECT_SIGNATURE(__VA_ARGS__) TESSIL_OBJECT_SIGNATURE_A)
// Here the comma may trail, since a braced list allows one after its last element.
#define TESSIL_OBJECT_REFERENCE(TYPE, name) reference(name),
#define TESSIL_OBJECT_REFERENCES_A(...) __VA_OPT__(TESSIL_OBJECT_REFERENCE(__VA_ARGS__) TESSIL_OBJECT_REFERENCES_B)
#define TESSIL_OBJECT_REFERENCES_B(...) __VA_OPT__(TESSIL_OBJECT_REFERENCE(__VA_ARGS__) TESSIL_OBJECT_REFERENCES_A)
#define TESSIL_OBJECT_RESULT_NONE
// The result pointer comes last in the signature, after the member's own parameters, and is always
// called result, the name the delivery macros use.
#define TESSIL_OBJECT_RESULT_VARIANT , VariantValue* result
#define TESSIL_OBJECT_RESULT_DOUBLE , double* result
#define TESSIL_OBJECT_DELIVERY_NONE \
  Delivery {}
#define TESSIL_OBJECT_DELIVERY_VARIANT \
  Delivery { result, nullptr, true }
#define TESSIL_OBJECT_DELIVERY_DOUBLE \
  Delivery { nullptr, result, true }
// The extra step lets the argument expand into its comma-separated pieces before the first, empty
// piece is split off. With no parameters and no result, nothing remains and the slot takes no
// arguments.
#define TESSIL_OBJECT_DROP_FIRST(...) TESSIL_OBJECT_DROP_FIRST_(__VA_ARGS__)
#define TESSIL_OBJECT_DROP_FIRST_(nothing, ...) __VA_ARGS__
// Writes one virtual function for a member row. As each is an override, a row whose parameters or
// result differ from the interface's declaration does not compile.
#define TESSIL_OBJECT_SLOT(context, TAG, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters)             \
  Status name(TESSIL_OBJECT_DROP_FIRST(TESSIL_OBJECT_SIGNATURE_A parameters()                                     \
                                           TESSIL_OBJECT_RESULT_##RESULT)) noexcept override {                    \
    return callDual(dispid::k##Name, {TESSIL_OBJECT_REFERENCES_A parameters()}, TESSIL_OBJECT_DELIVERY_##RESULT); \
  }

// One control behind four interface bases. Calls through invoke and through the dual slots both
// end in invokeMember on control_, and errors kept in errors_ wait there for takeErrorInfo. Apart
// from interface queries and reference counting, each entry point first checks that it runs on the
// object's own thread; elsewhere it answers kWrongThread, or null from elementTree, without
// touching the control.
class CurvettaObject final : public NewestCurvettaInterface,
                             public ControlHosting,
                             public ErrorSource,
                             public CurvettaElements,
                             platform::CountedObject {
 public:
  // hostServices hands the control pointers to services_, which is already built because it is
  // declared before control_.
  CurvettaObject() : control_(hostServices()) {}

  // Unknown. Interface queries and reference counting answer on any thread.
  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (out == nullptr) return status::kPointer;
    // The reference may stand for a null pointer passed across the binary interface. The comma
    // expression clears *out first and then returns the status.
    if (platform::isNullArgument(id)) return *out = nullptr, status::kPointer;
    // Unknown, Dispatch and every dual interface give the same pointer, as component identity
    // requires of Unknown. Each cast matters: *out is untyped, so it must hold the address of the
    // right base.
    if (id == Unknown::kId || id == Dispatch::kId || isDualInterface(id))
      *out = static_cast<NewestCurvettaInterface*>(this);
    else if (id == ControlHosting::kId)
      *out = static_cast<ControlHosting*>(this);
    else if (id == ErrorSource::kId)
      *out = static_cast<ErrorSource*>(this);
    else if (id == CurvettaElements::kId)
      *out = static_cast<CurvettaElements*>(this);
    else
      return *out = nullptr, status::kNoInterface;
    // Reached only when an interface was handed out; the refusals above leave the count alone.
    addReference();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return addReference(); }
  uint32_t release() noexcept override { return dropReference(); }

  // Dispatch.
  Status getTypeInfoCount(uint32_t* count) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    if (count == nullptr) return status::kPointer;
    *count = 1;
    return status::kOk;
  }

  Status getTypeInfo(uint32_t index, uint32_t, TypeInfo** info) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    if (info == nullptr) return status::kPointer;
    *info = nullptr;
    // Index 0 is the only one, in keeping with the count of 1 above. *info is already null, so
    // every failure from here on leaves it so.
    if (index != 0) return status::kBadIndex;
    InterfacePtr<TypeInfo> type;
    // dispatchType can throw, which must not leave a noexcept method, so it runs inside
    // guardedCall.
    const Status loaded = guardedCall(errors_, [&] { type = dispatchType(); });
    if (platform::failed(loaded)) return loaded;
    *info = type.detach();
    // detach has passed the reference on to the caller, who must release it.
    return status::kOk;
  }

  Status getIdsOfNames(const Guid& reserved, const char16_t* const* names, uint32_t count, uint32_t,
                       DispatchId* ids) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    if (platform::isNullArgument(reserved)) return status::kPointer;
    if (reserved != platform::kNullGuid) return status::kUnknownInterface;
    // Asking for no names succeeds before the arrays are looked at, so both may be null here.
    if (count == 0) return status::kOk;
    if (names == nullptr || ids == nullptr) return status::kPointer;
    const Member* member = nullptr;
    // An unknown name is no failure at this point: member stays null and idsOfMember answers
    // kUnknownName.
    const Status found = guardedCall(errors_, [&] { member = memberNamed(names[0]); });
    if (platform::failed(found)) return found;
    return idsOfMember(member, names, count, ids);
  }

  // Everything about the call's shape is checked before the member runs: thread, arrays, member,
  // flags, named arguments and count. Only then are arguments converted.
  Status invoke(DispatchId id, const Guid& reserved, uint32_t, uint16_t flags, DispatchParameters* parameters,
                VariantValue* result, ExceptionInfo* exception, uint32_t* argumentError) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    if (platform::isNullArgument(reserved)) return status::kPointer;
    if (reserved != platform::kNullGuid) return status::kUnknownInterface;
    // A null parameter block counts as a call without arguments.
    const DispatchParameters none{};
    const DispatchParameters& p = parameters != nullptr ? *parameters : none;
    if ((p.argumentCount != 0 && p.arguments == nullptr) ||
        (p.namedArgumentCount != 0 && p.namedArgumentIds == nullptr))
      return status::kInvalidArgument;
    const Member* member = findMember(id);
    if (member == nullptr || !acceptsInvocation(*member, flags)) return status::kMemberNotFound;
    // A property put may name its value with kPropertyPutArgument, and that is the only named
    // argument accepted. The count is tested before element 0 is read.
    const bool propertyValueOnly = member->kind == MemberKind::PropertyPut && p.namedArgumentCount == 1 &&
                                   p.namedArgumentIds[0] == platform::kPropertyPutArgument;
    if (p.namedArgumentCount != 0 && !propertyValueOnly) return status::kNoNamedArguments;
    // The count must match exactly; no parameter can be left out.
    if (p.argumentCount != member->parameters.size()) return status::kBadParameterCount;
    // Starts one past the last index, meaning that no argument failed. The handler below treats a
    // smaller value as the position of the argument whose conversion failed.
    std::size_t failed = p.argumentCount;
    try {
      // Arguments come last one first.
      const auto argumentAt = [&](std::size_t i) {
        // With three arguments, parameter 0 is read from arguments[2] and parameter 2 from
        // arguments[0].
        return platform::argumentOfVariantValue(p.arguments[p.argumentCount - 1 - i]);
      };
      const Variant value = invokeMember(control_, id, p.argumentCount, argumentAt, &failed);
      // For a member without a result the caller's variant is left untouched.
      if (result != nullptr && member->result != ResultType::None) *result = platform::toVariantValue(value);
      return status::kOk;
    } catch (const RuntimeError& error) {
      // An argument of the wrong type or out of range is named by its own status and position.
      if (const Status named = conversionStatus(error); failed < p.argumentCount && named != 0) {
        // Turns the declared position back into the caller's reversed one: with three arguments, a
        // failure at parameter 0 is reported as 2.
        if (argumentError != nullptr) *argumentError = p.argumentCount - 1 - static_cast<uint32_t>(failed);
        errors_.keep(error);
        return named;
      }
      // Reached by errors of the member itself and by conversion errors without a status of their
      // own.
      platform::fillExceptionInfo(error, exception);
      errors_.keep(error);
      return status::kException;
    } catch (const std::bad_alloc&) {
      return status::kOutOfMemory;
    } catch (...) {
      // An exception leaving a noexcept function would end the process, so anything else becomes a
      // status.
      return status::kUnexpected;
    }
  }

  // The dual interfaces: the same members, parameters typed, one slot for each member row.
  TESSIL_MEMBERS(TESSIL_OBJECT_SLOT, TESSIL_OBJECT_PARAMETER, ~)

  // Hosting.
  Status setSite(ControlSite* site) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    // Replaces the earlier site; the control itself is not told, as it only knows services_.
    services_.setSite(site);
    return status::kOk;
  }
  Status resize(float width, float height) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    return guardedCall(errors_, [&] { control_.resize(width, height); });
  }
  Status show() noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    return guardedCall(errors_, [&] { control_.show(); });
  }
  Status setDecimalSeparator(char16_t separator) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    control_.setDecimalSeparator(separator);
    return status::kOk;
  }

  // Error source.
  Status takeErrorInfo(ExceptionInfo* info) noexcept override {
    if (!apartment_.isCurrent()) return status::kWrongThread;
    return errors_.take(info);
  }

  // Element access for hosts built with the library.
  Curvetta* elementTree() noexcept override { return apartment_.isCurrent() ? &control_ : nullptr; }

 private:
  // Called while control_ is still being constructed, so it may use only members declared before
  // it. The control keeps working through services_, whichever site is set.
  HostServices hostServices() noexcept {
    HostServices services;
    services.messageBox = &services_;
    services.surfaceObserver = &services_;
    return services;
  }

  InterfacePtr<TypeInfo> dispatchType() {
    // Loaded on the first request and kept for later ones.
    if (!typeLibrary_) typeLibrary_ = platform::loadTypeLibrary(typeLibraryDescription());
    InterfacePtr<TypeInfo> type;
    const Status found = typeLibrary_->getTypeInfoOfId(NewestCurvettaInterface::kId, type.put());
    // Raised rather than returned, so that guardedCall in getTypeInfo turns it into the status.
    if (platform::failed(found)) platform::raiseStatus(found);
    return type;
  }

  // Converts the by-reference parameters of a dual member as invoke converts its arguments,
  // calls the member and delivers its result.
  Status callDual(DispatchId id, std::initializer_list<VariantValue> parameters, Delivery delivery = {}) noexcept {
    // Each generated slot ends here. The values point at the caller's own variables, which are
    // read only during this call.
    if (!apartment_.isCurrent()) return status::kWrongThread;
    // Reads every pointer through variantReference, whichever field reference() filled, so it
    // relies on those fields sharing storage.
    for (const VariantValue& parameter : parameters)
      if (parameter.variantReference == nullptr) return status::kPointer;
    // Checked before the call, so a missing result pointer is refused without the member having
    // run.
    if (delivery.wanted && delivery.variant == nullptr && delivery.number == nullptr) return status::kPointer;
    return guardedCall(errors_, [&] {
      const VariantValue* values = parameters.begin();
      // Arguments are in declared order here, not reversed as in invoke, and no failed position is
      // asked for.
      const Variant value = invokeMember(control_, id, parameters.size(), [values](std::size_t i) {
        return platform::argumentOfVariantValue(values[i]);
      });
      if (delivery.number != nullptr) *delivery.number = platform::toDouble(value);
      if (delivery.variant != nullptr) *delivery.variant = platform::toVariantValue(value);
    });
  }

  // The order of these members matters: control_ comes last, so it is built after services_ and
  // destroyed before it, and its pointers to services_ hold throughout its life.
  platform::Apartment apartment_;
  platform::ErrorRecord errors_;
  SiteServices services_;
  InterfacePtr<platform::TypeLibrary> typeLibrary_;
  Curvetta control_;
};

}  // namespace

InterfacePtr<Unknown> createCurvettaObject() {
  // The cast names the same base that queryInterface answers for Unknown. adopt takes over the new
  // object's first reference instead of adding another.
  return InterfacePtr<Unknown>::adopt(static_cast<NewestCurvettaInterface*>(new CurvettaObject()));
}

}  // namespace tessil::control

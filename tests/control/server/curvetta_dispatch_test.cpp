// Curvetta through its type information, its dispatch interface and its dual function table.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "control/curvetta_control.h"
#include "control/curvetta_elements.h"
#include "control/member_table.h"
#include "host/script/control_dump.h"
#include "platform/component/module_usage.h"
#include "platform/component/object_dispatch.h"
#include "platform/component/type_library.h"
#include "platform/recordsets/memory_recordset.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"
#include "tessil/component/error_source.h"
#include "tessil/curvetta.h"
#include "tests/control/server/server_fixture.h"

namespace tessil::testing {
namespace {

using namespace platform;
namespace tag = variant_tag;

// Marks a parameter as passed by address. It is combined with a base tag, so kLong | kRef is the
// address of a long.
constexpr VariantTag kRef = tag::kByReference;

// One parameter as the type information has to show it. typeName is empty for a type without a
// name of its own, which matches what view makes of a null name.
struct ExpectedParameter {
  std::u16string_view name;
  VariantTag tag;
  std::u16string_view typeName;
};

// One function of the interface as it has to be described. kind is a single invoke flag, and the
// length of parameters is also the expected parameter count, with the value of a property put
// counted as a parameter.
struct ExpectedMember {
  std::u16string_view name;
  DispatchId id;
  uint16_t kind;
  std::vector<ExpectedParameter> parameters;
  VariantTag result;
};

// Colours travel as longs but are declared through a named type, so both the tag and the name are
// checked. Sizes are plain 16-bit integers without a type name.
const ExpectedParameter kColor{u"color", tag::kLong | kRef, u"OleColor"};
const ExpectedParameter kSize{u"size", tag::kInteger | kRef, u""};

// The member table of `_Curvetta`, in interface order.
const std::vector<ExpectedMember>& expectedMembers() {
  constexpr uint16_t put = invoke_flag::kPropertyPut;
  constexpr uint16_t method = invoke_flag::kMethod;
  // Built once, on the first call, and then shared. Positions matter as well as contents: the test
  // of the type information compares entry i here with function i of the interface, so a new entry
  // cannot be slipped in at just any place.
  static const std::vector<ExpectedMember> members = {
      {u"setGraphBackColor", dispid::kSetGraphBackColor, put, {kColor}, tag::kVoid},
      {u"setGraphForeColor", dispid::kSetGraphForeColor, put, {kColor}, tag::kVoid},
      {u"setXAxeColor", dispid::kSetXAxeColor, put, {kColor}, tag::kVoid},
      {u"setYAxeColor", dispid::kSetYAxeColor, put, {kColor}, tag::kVoid},
      {u"setAxesFontSize", dispid::kSetAxesFontSize, put, {kSize}, tag::kVoid},
      {u"setTitle", dispid::kSetTitle, put, {{u"title", tag::kText | kRef, u""}}, tag::kVoid},
      {u"setTitleForecolor", dispid::kSetTitleForecolor, put, {kColor}, tag::kVoid},
      {u"setTitleFontSize", dispid::kSetTitleFontSize, put, {kSize}, tag::kVoid},
      {u"drawFromRecordset",
       dispid::kDrawFromRecordset,
       method,
       {{u"records", tag::kDispatch | kRef, u"Recordset"}, {u"col", tag::kInteger | kRef, u""}},
       tag::kVariant},
      {u"drawPolynomial",
       dispid::kDrawPolynomial,
       method,
       {{u"coef", tag::kDouble | tag::kArray | kRef, u""},
        {u"a", tag::kDouble | kRef, u""},
        {u"b", tag::kDouble | kRef, u""},
        {u"h", tag::kDouble | kRef, u""},
        {u"mx", tag::kInteger | kRef, u""}},
       tag::kVariant},
      {u"drawLinear",
       dispid::kDrawLinear,
       method,
       {{u"tabla", tag::kDouble | tag::kArray | kRef, u""}, {u"col", tag::kInteger | kRef, u""}},
       tag::kVariant},
      {u"getMaxX", dispid::kGetMaxX, method, {}, tag::kDouble},
      {u"getMaxY", dispid::kGetMaxY, method, {}, tag::kDouble},
      {u"getMinX", dispid::kGetMinX, method, {}, tag::kDouble},
      {u"getMinY", dispid::kGetMinY, method, {}, tag::kDouble},
      {u"saveGraph", dispid::kSaveGraph, method, {{u"path", tag::kText | kRef, u""}}, tag::kVariant},
  };
  return members;
}

// A string view must not be built from a null pointer, and the descriptions may hold null names,
// so null becomes an empty view that can be compared like the others.
std::u16string_view view(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Builds a two-dimensional array whose indices start at 1: {{1, 2, 3}, {4, 5, 6}} gives rows 1 to
// 2 and columns 1 to 3, with 4 at (2, 1). The column count is taken from the first row, so the
// list needs at least one row and the others should have the same length.
Variant table(std::initializer_list<std::initializer_list<double>> rows) {
  const auto rowCount = static_cast<int32_t>(rows.size());
  const auto columnCount = static_cast<int32_t>(rows.begin()->size());
  auto array = std::make_shared<DoubleArray>(std::vector<ArrayBound>{{1, rowCount}, {1, columnCount}});
  int32_t r = 1;
  for (const auto& row : rows) {
    int32_t c = 1;
    for (double value : row) array->at({r, c++}) = value;
    ++r;
  }
  return Variant::array(array);
}

// Gives each test a registered library and one hosted control, reached in three ways: control for
// calls by name and through dispatch, dual for the function table, and tree for looking at what a
// call changed. tree is a plain pointer into the control and is valid only while control lives.
class CurvettaDispatch : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // Creation looks the class up in the registry, so registration has to come first. The element
    // tree and the dual interface are then asked of the finished control.
    registerLibrary();
    control = createControl();
    // The interface pointer returned by query is gone at the end of this statement. The tree stays
    // usable because control keeps the object alive.
    tree = control->query<control::CurvettaElements>()->elementTree();
    dual = control->query<CurvettaInterface>();
    ASSERT_TRUE(dual);
  }

  // Asks for type information number 0, the one entry that getTypeInfoCount reports. The check is
  // an EXPECT because a fatal assertion can only be used in a function that returns void.
  InterfacePtr<TypeInfo> dispatchType() {
    InterfacePtr<TypeInfo> type;
    EXPECT_EQ(control->dispatch().getTypeInfo(0, 0, type.put()), status::kOk);
    return type;
  }

  // Members are destroyed in reverse order, so dual gives back its reference before control itself
  // is destroyed.
  std::unique_ptr<HostedControl> control;
  const control::Curvetta* tree = nullptr;
  InterfacePtr<CurvettaInterface> dual;
};

// Asks the control's own member table, so that a test can adapt or skip when a drawing member is
// not in it.
bool inMemberTable(DispatchId id) { return control::findMember(id) != nullptr; }

// _Curvetta's entry, found by its identifier: an interface that extends it and becomes the
// dispatch interface's type leaves it as it is.
TEST_F(CurvettaDispatch, TypeInformationDescribesTheSixteenMembersInOrder) {
  uint32_t count = 0;
  ASSERT_EQ(control->dispatch().getTypeInfoCount(&count), status::kOk);
  EXPECT_EQ(count, 1u);
  InterfacePtr<TypeLibrary> library;
  uint32_t index = 0;
  // Goes from the dispatch type up to its library and down again by identifier, because the type
  // that getTypeInfo returns may be the extending interface and not _Curvetta itself.
  ASSERT_EQ(dispatchType()->getContainingLibrary(library.put(), &index), status::kOk);
  InterfacePtr<TypeInfo> type;
  ASSERT_EQ(library->getTypeInfoOfId(CurvettaInterface::kId, type.put()), status::kOk);
  const TypeAttributes* a = nullptr;
  ASSERT_EQ(type->getAttributes(&a), status::kOk);
  EXPECT_EQ(view(a->name), u"_Curvetta");
  EXPECT_EQ(a->id, CurvettaInterface::kId);
  EXPECT_EQ(a->kind, TypeKind::Dispatch);
  EXPECT_EQ(a->flags, type_flag::kHidden | type_flag::kDual | type_flag::kNonExtensible | type_flag::kOleAutomation |
                          type_flag::kDispatchable);
  // Asserted and not merely expected: the loop below reads entries 0 to 15 of both the type and
  // the expected list.
  ASSERT_EQ(a->functionCount, 16);
  for (uint16_t i = 0; i < 16; ++i) {
    const ExpectedMember& expected = expectedMembers()[i];
    const FunctionDescription* f = nullptr;
    ASSERT_EQ(type->getFunction(i, &f), status::kOk);
    SCOPED_TRACE(std::string(expected.name.begin(), expected.name.end()));
    EXPECT_EQ(view(f->name), expected.name);
    EXPECT_EQ(f->id, expected.id);
    EXPECT_EQ(f->invokeKind, expected.kind);
    EXPECT_EQ(f->result.tag, expected.result);
    // The value of a put is counted, so setTitle has one parameter while getMaxX has none. A wrong
    // count stops the test before the parameter loop indexes the expected list.
    ASSERT_EQ(f->parameterCount, expected.parameters.size());
    for (uint16_t p = 0; p < f->parameterCount; ++p) {
      const ParameterDescription& parameter = f->parameters[p];
      EXPECT_EQ(view(parameter.name), expected.parameters[p].name);
      EXPECT_EQ(parameter.type.tag, expected.parameters[p].tag);  // every parameter by reference
      EXPECT_EQ(view(parameter.type.typeName), expected.parameters[p].typeName);
      EXPECT_EQ(parameter.flags, parameter_flag::kIn | parameter_flag::kOut);
    }
  }
}

TEST_F(CurvettaDispatch, TypeInformationDescribesTheLibraryTheClassAndTheSourceInterface) {
  InterfacePtr<TypeLibrary> library;
  uint32_t index = 0;
  ASSERT_EQ(dispatchType()->getContainingLibrary(library.put(), &index), status::kOk);
  const LibraryAttributes* l = nullptr;
  library->getAttributes(&l);
  EXPECT_EQ(view(l->name), u"tessil");
  EXPECT_EQ(view(l->helpString), u"tessil");
  EXPECT_EQ(l->id, kTessilTypeLibraryId);
  EXPECT_EQ(l->majorVersion, kTessilTypeLibraryMajorVersion);
  EXPECT_EQ(l->minorVersion, kTessilTypeLibraryMinorVersion);
  EXPECT_EQ(l->flags, library_flag::kControl);
  EXPECT_EQ(l->importCount, 3);

  InterfacePtr<TypeInfo> curvetta;
  ASSERT_EQ(library->getTypeInfoOfId(kCurvettaClassId, curvetta.put()), status::kOk);
  const TypeAttributes* c = nullptr;
  curvetta->getAttributes(&c);
  EXPECT_EQ(view(c->name), u"Curvetta");
  EXPECT_EQ(c->kind, TypeKind::Class);
  EXPECT_EQ(c->flags, type_flag::kControl);  // a control, and not creatable
  // _Curvetta, still implemented; _Curvetta2, which extends it, the default; the events.
  ASSERT_EQ(c->implementedTypeCount, 3);
  uint16_t flags = 0;
  InterfacePtr<TypeInfo> implemented;
  const TypeAttributes* i = nullptr;
  // The class is asked for its types by position, and i is fetched again after each change of
  // implemented. Without that, i would still describe the type of the step before.
  ASSERT_EQ(curvetta->getImplementedType(0, &flags, implemented.put()), status::kOk);
  implemented->getAttributes(&i);
  EXPECT_EQ(i->id, CurvettaInterface::kId);
  EXPECT_EQ(flags, 0);
  ASSERT_EQ(curvetta->getImplementedType(1, &flags, implemented.put()), status::kOk);
  implemented->getAttributes(&i);
  EXPECT_EQ(i->id, Curvetta2Interface::kId);
  EXPECT_EQ(flags, implemented_flag::kDefault);
  ASSERT_EQ(curvetta->getImplementedType(2, &flags, implemented.put()), status::kOk);
  implemented->getAttributes(&i);
  EXPECT_EQ(i->id, kCurvettaEventsId);
  EXPECT_EQ(view(i->name), u"__Curvetta");
  // Default appears twice in the class without conflict: once for the interface that callers use
  // and once, together with the source flag, for the interface the class raises events on.
  EXPECT_EQ(flags, implemented_flag::kDefault | implemented_flag::kSource);
  EXPECT_EQ(i->flags, type_flag::kHidden);
  EXPECT_EQ(i->functionCount, 0);
}

// The type library is data of its own; every member the control has must match it.
TEST_F(CurvettaDispatch, TypeInformationMatchesTheMemberTable) {
  // Uses the type the object itself hands out and not _Curvetta, because the member table also
  // holds what the extending interface adds.
  const auto type = dispatchType();
  using control::ParameterType;
  // Gives the tag without the by-reference flag, which is added where the tags are compared. The
  // switch has no default, so a compiler can warn about an enumerator without a case. The 0 after
  // it, combined with kRef, matches none of the tags listed here.
  const auto tagOf = [](ParameterType t) -> VariantTag {
    switch (t) {
      case ParameterType::Color:
        return tag::kLong;
      case ParameterType::Integer:
        return tag::kInteger;
      case ParameterType::Double:
        return tag::kDouble;
      case ParameterType::String:
        return tag::kText;
      case ParameterType::Recordset:
        return tag::kDispatch;
      case ParameterType::DoubleArray:
        return tag::kDouble | tag::kArray;
    }
    return 0;
  };
  // Any result other than None or Double is declared as a variant.
  const auto resultOf = [](control::ResultType r) -> VariantTag {
    return r == control::ResultType::None     ? tag::kVoid
           : r == control::ResultType::Double ? tag::kDouble
                                              : tag::kVariant;
  };
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(control::memberTable().empty());
  for (const control::Member& member : control::memberTable()) {
    SCOPED_TRACE(std::string(member.name));
    const uint16_t kind = member.kind == control::MemberKind::PropertyPut   ? invoke_flag::kPropertyPut
                          : member.kind == control::MemberKind::PropertyGet ? invoke_flag::kPropertyGet
                                                                            : invoke_flag::kMethod;
    // The kind is part of the search because the get and the put of one property can share an
    // identifier.
    const FunctionDescription* f = findFunction(*type, member.dispatchId, kind);
    ASSERT_NE(f, nullptr);
    // The table's name is widened character by character, which is right for ASCII names. The two
    // names may differ in case, but not in length, as the next check makes sure.
    EXPECT_TRUE(sameNameIgnoringCase(view(f->name), std::u16string(member.name.begin(), member.name.end())));
    EXPECT_EQ(view(f->name).size(), member.name.size());
    EXPECT_EQ(f->result.tag, resultOf(member.result));
    ASSERT_EQ(f->parameterCount, member.parameters.size());
    for (std::size_t p = 0; p < member.parameters.size(); ++p)
      EXPECT_EQ(f->parameters[p].type.tag, tagOf(member.parameters[p].type) | kRef);
  }
}

TEST_F(CurvettaDispatch, EveryIdentifierIsFoundByNameWithoutRegardToCase) {
  for (const ExpectedMember& member : expectedMembers()) {
    std::u16string upper(member.name), lower(member.name);
    // Converts only the letters a to z by their distance from A, so the result does not depend on
    // the locale of the machine running the test.
    for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    for (const std::u16string& name : {std::u16string(member.name), upper, lower}) {
      const char16_t* names[] = {name.c_str()};
      DispatchId id = 0;
      EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, names, 1, 0, &id), status::kOk);
      EXPECT_EQ(id, member.id);
    }
  }
  // The first name selects the member and the rest are its parameters, answered with their
  // declared positions. drawLinear declares tabla first and col second, so asking for Col and then
  // tabla gives 1 and 0.
  const char16_t* parameterNames[] = {u"DRAWLINEAR", u"Col", u"tabla"};
  DispatchId ids[3] = {};
  EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, parameterNames, 3, 0, ids), status::kOk);
  EXPECT_EQ(ids[0], dispid::kDrawLinear);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  const char16_t* unknown[] = {u"getMaxZ"};
  EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, unknown, 1, 0, ids), status::kUnknownName);
  EXPECT_EQ(ids[0], kUnknownDispatchId);
  // The name is unknown here as well, yet the answer is about the interface identifier, so that
  // check has to come before the names are looked at. Apart from the null identifier used above,
  // none is expected to be accepted.
  EXPECT_EQ(control->dispatch().getIdsOfNames(CurvettaInterface::kId, unknown, 1, 0, ids), status::kUnknownInterface);
}

// The object answers names without reading its type information; its answers must be the
// type information's own, for every function of every interface, the parameters' names and
// the names and pointers it refuses.
TEST_F(CurvettaDispatch, NamesAreAnsweredAsTheTypeInformationAnswersThem) {
  const auto type = dispatchType();
  const TypeAttributes* attributes = nullptr;
  ASSERT_EQ(type->getAttributes(&attributes), status::kOk);
  // A member added to the control's table or to the type library alone would show here as a
  // difference in the counts.
  ASSERT_EQ(attributes->functionCount, control::memberTable().size());
  // Puts one question to the object and to its type information and compares both the status and
  // the identifiers written. Both answer lists start out filled with 7, so a slot that one side
  // writes and the other leaves alone shows as a difference. The names are pointers into asked,
  // which lives until the lambda returns.
  const auto same = [&](std::vector<std::u16string> asked) {
    std::vector<const char16_t*> names;
    // The text "<null>" stands for a null pointer, since a list of strings cannot hold one.
    for (const auto& name : asked) names.push_back(name == u"<null>" ? nullptr : name.c_str());
    const auto count = static_cast<uint32_t>(names.size());
    std::vector<DispatchId> fromObject(count, 7), fromType(count, 7);
    EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, names.data(), count, 0, fromObject.data()),
              type->getIdsOfNames(names.data(), count, fromType.data()))
        << toUtf8(asked[0]);
    EXPECT_EQ(fromObject, fromType) << toUtf8(asked[0]);
  };
  for (uint16_t i = 0; i < attributes->functionCount; ++i) {
    const FunctionDescription* f = nullptr;
    ASSERT_EQ(type->getFunction(i, &f), status::kOk);
    std::u16string name(view(f->name)), upper(name);
    for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    std::vector<std::u16string> withParameters{upper};
    // Runs backwards without an unsigned index passing below zero: the comparison comes before the
    // decrement, so three parameters give 2, 1, 0 and none gives no pass at all. Asking in reverse
    // order also tells a declared position from a position in the question.
    for (uint16_t p = f->parameterCount; p-- > 0;) withParameters.emplace_back(view(f->parameters[p].name));
    withParameters.emplace_back(u"nosuchparameter");
    same(withParameters);
    // Near misses of a real member: a null in place of a parameter name, one letter too many, and
    // the first letter missing, as in "etTitle" for setTitle.
    same({name, u"<null>"});
    same({name + u"x"});
    same({name.substr(1)});
  }
  for (const std::u16string& name :
       {std::u16string(u""), std::u16string(u"<null>"), std::u16string(u"s\u00e9tTitle"), std::u16string(u"SETTITLE ")})
    same({name});
  // With a count of zero the call succeeds and writes nothing, so id keeps its 7. With a count of
  // one, a null list of names and a null place for the answer are both refused.
  DispatchId id = 7;
  const char16_t* names[] = {u"setTitle"};
  EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, names, 0, 0, &id), status::kOk);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, nullptr, 1, 0, &id), status::kPointer);
  EXPECT_EQ(control->dispatch().getIdsOfNames(kNullGuid, names, 1, 0, nullptr), status::kPointer);
}

// A property put passed by value or by reference lands in the element tree.
TEST_F(CurvettaDispatch, InvokeRunsEveryPropertyPutByValueAndByReference) {
  const struct {
    DispatchId id;
    // landed has to be false before the put and true after it, so each value must differ from what
    // a new control starts with. For the axes, one label stands for the whole row of them.
    Variant value;
    std::function<bool(const control::Curvetta&)> landed;
  } cases[] = {
      {dispid::kSetGraphBackColor, Variant::longInteger(0x0000FF),
       [](auto& c) { return c.grafico().backColor() == 0x0000FF; }},
      {dispid::kSetGraphForeColor, Variant::longInteger(0x00FF00),
       [](auto& c) { return c.grafico().foreColor() == 0x00FF00; }},
      {dispid::kSetXAxeColor, Variant::longInteger(0x00AA00),
       [](auto& c) { return c.ejex().item(2).foreColor() == 0x00AA00; }},
      {dispid::kSetYAxeColor, Variant::longInteger(0x0000AA),
       [](auto& c) { return c.ejey().item(4).foreColor() == 0x0000AA; }},
      {dispid::kSetAxesFontSize, Variant::integer(12), [](auto& c) { return c.ejey().item(0).fontSize() == 12.0f; }},
      {dispid::kSetTitle, Variant::string(u"Lecturas"), [](auto& c) { return c.titulo().caption() == u"Lecturas"; }},
      {dispid::kSetTitleForecolor, Variant::longInteger(0xAA0000),
       [](auto& c) { return c.titulo().foreColor() == 0xAA0000; }},
      {dispid::kSetTitleFontSize, Variant::integer(18), [](auto& c) { return c.titulo().fontSize() == 18.0f; }},
  };
  for (const Passing passing : {Passing::ByValue, Passing::ByReference}) {
    // Each way of passing gets its own control. On a shared one the values of the first pass would
    // still be there, and the check before each put would fail in the second.
    const auto fresh = createControl();
    const control::Curvetta& c = *fresh->query<control::CurvettaElements>()->elementTree();
    for (const auto& step : cases) {
      EXPECT_FALSE(step.landed(c)) << std::hex << step.id;
      const auto outcome = invoke(fresh->dispatch(), step.id, invoke_flag::kPropertyPut, {step.value}, passing);
      EXPECT_EQ(outcome->status, status::kOk) << std::hex << step.id;
      EXPECT_TRUE(step.landed(c)) << std::hex << step.id;
    }
  }
}

TEST_F(CurvettaDispatch, InvokeAnswersQueriesWithDoublesAndSaveGraphWithEmpty) {
  for (DispatchId id : {dispid::kGetMaxX, dispid::kGetMaxY, dispid::kGetMinX, dispid::kGetMinY}) {
    // A query has to answer whether the caller asks for a method, a property or either, because
    // some hosts cannot tell the two apart from the script text. Combining the flags yields an
    // int, so the cast brings it back to the type of the other list elements.
    for (uint16_t flags : {invoke_flag::kMethod, invoke_flag::kPropertyGet,
                           static_cast<uint16_t>(invoke_flag::kMethod | invoke_flag::kPropertyGet)}) {
      const auto outcome = invoke(control->dispatch(), id, flags, {});
      ASSERT_EQ(outcome->status, status::kOk);
      EXPECT_EQ(outcome->result.get().tag, tag::kDouble);
      EXPECT_EQ(outcome->result.get().real, 0.0);
    }
  }
  const std::string file = folder.file("graph.bmp");
  const auto saved = invoke(control->dispatch(), dispid::kSaveGraph, invoke_flag::kMethod,
                            {Variant::string(std::u16string(file.begin(), file.end()))}, Passing::ByReference);
  ASSERT_EQ(saved->status, status::kOk);
  // saveGraph is declared with a variant result but leaves it empty, so the file on disk is the
  // evidence that it ran.
  EXPECT_EQ(saved->result.get().tag, tag::kEmpty);
  EXPECT_TRUE(std::filesystem::exists(file));
}

// A host that knows a member's kind of call names it and skips the type information; the
// call must then do what the call that reads the kind from the type information does.
TEST_F(CurvettaDispatch, ACallByNameWithItsKindGivenDoesWhatTheCallReadingTheKindDoes) {
  // Both kinds at once, for a call whose syntax fits either. In this test it is the kind passed
  // for methods, while setTitle is passed as a put.
  constexpr uint16_t method = invoke_flag::kMethod | invoke_flag::kPropertyGet;
  control->call("SETTITLE", invoke_flag::kPropertyPut, std::vector<Variant>{Variant::string(u"dado")});
  EXPECT_EQ(tree->titulo().caption(), u"dado");
  // Gives the queries something to report, so that the two forms of the call are compared on
  // values that are not simply the initial zeros.
  control->call("drawLinear", method, std::vector<Variant>{table({{1, 2, 3}, {4, 5, 6}}), Variant::integer(2)});
  EXPECT_EQ(control->call("getMaxX", method, {}).asDouble(), control->call("getMaxX", {}).asDouble());
  EXPECT_EQ(control->call("getMaxY", method, {}).asDouble(), 16.0);
  // Reduces a call to its error number and text, or to 0 and "no error", so that two calls can be
  // compared whole.
  const auto errorOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const RuntimeError& e) {
      return std::make_pair(e.number(), std::string(e.what()));
    }
    return std::make_pair(0, std::string("no error"));
  };
  const std::vector<Variant> one{Variant::integer(2)};
  // Three names that match no member exactly, and one that does but is given an argument it does
  // not take. The comparison covers the text of the error as well as its number, so the shorter
  // route may not word its errors differently.
  for (const std::string_view name : {"getMaxZ", "", "setTitle ", "getMaxX"})
    EXPECT_EQ(errorOf([&] { control->call(name, method, one); }), errorOf([&] { control->call(name, one); })) << name;
  // The kind given is the kind called: a method is no property.
  EXPECT_NE(errorOf([&] { control->call("getMaxX", invoke_flag::kPropertyPut, one); }).first, 0);
}

TEST_F(CurvettaDispatch, InvokeRunsTheDrawingMembersWhereTheControlHasThem) {
  if (!inMemberTable(dispid::kDrawLinear)) GTEST_SKIP() << "drawLinear is not in the member table yet";
  // The first row holds 1 to 3, which come back as the x extremes. The second row holds 4 to 6:
  // the smallest y is expected as 4, but the largest as 16, so the top of the range is not simply
  // the largest entry.
  const auto drawn = invoke(control->dispatch(), dispid::kDrawLinear, invoke_flag::kMethod,
                            {table({{1, 2, 3}, {4, 5, 6}}), Variant::integer(2)}, Passing::ByReference);
  ASSERT_EQ(drawn->status, status::kOk);
  EXPECT_EQ(drawn->result.get().tag, tag::kEmpty);
  EXPECT_EQ(control->call("getMaxX", {}).asDouble(), 3.0);
  EXPECT_EQ(control->call("getMinX", {}).asDouble(), 1.0);
  EXPECT_EQ(control->call("getMaxY", {}).asDouble(), 16.0);
  EXPECT_EQ(control->call("getMinY", {}).asDouble(), 4.0);
  // The drawing reached the host as refresh notices.
  EXPECT_NE(std::find(site.events.begin(), site.events.end(), "cls"), site.events.end());
  EXPECT_NE(std::find(site.events.begin(), site.events.end(), "refresh"), site.events.end());
}

TEST_F(CurvettaDispatch, InvokeCoercesArgumentsToTheDeclaredTypes) {
  const struct {
    DispatchId id;
    Variant value;
    // The expected values fix the conversions: blanks around a number are ignored, 13.5 becomes 14
    // in a 16-bit size, a boolean turns into the word True, and an empty variant counts as 0 for a
    // colour.
    std::function<bool(const control::Curvetta&)> landed;
  } cases[] = {
      {dispid::kSetAxesFontSize, Variant::string(u" 12 "),
       [](auto& c) { return c.ejex().item(0).fontSize() == 12.0f; }},
      {dispid::kSetAxesFontSize, Variant::real(13.5), [](auto& c) { return c.ejex().item(0).fontSize() == 14.0f; }},
      {dispid::kSetAxesFontSize, Variant::longInteger(9), [](auto& c) { return c.ejex().item(0).fontSize() == 9.0f; }},
      {dispid::kSetTitle, Variant::real(3.5), [](auto& c) { return c.titulo().caption() == u"3.5"; }},
      {dispid::kSetTitle, Variant::boolean(true), [](auto& c) { return c.titulo().caption() == u"True"; }},
      {dispid::kSetTitle, Variant::integer(-7), [](auto& c) { return c.titulo().caption() == u"-7"; }},
      {dispid::kSetGraphBackColor, Variant::string(u"255"), [](auto& c) { return c.grafico().backColor() == 255; }},
      {dispid::kSetGraphBackColor, Variant::single(65280.0f), [](auto& c) { return c.grafico().backColor() == 65280; }},
      {dispid::kSetGraphBackColor, Variant(), [](auto& c) { return c.grafico().backColor() == 0; }},
  };
  // All steps share one control. Each expected value differs from the one the same property had
  // before, also where the second pass begins (a size of 9 then 12, a title of -7 then 3.5, a
  // colour of 0 then 255), so a put without effect cannot pass on the leftover of an earlier step.
  for (const Passing passing : {Passing::ByValue, Passing::ByReference})
    for (const auto& step : cases) {
      const auto outcome = invoke(control->dispatch(), step.id, invoke_flag::kPropertyPut, {step.value}, passing);
      EXPECT_EQ(outcome->status, status::kOk) << std::hex << step.id;
      EXPECT_TRUE(step.landed(*tree)) << std::hex << step.id;
    }
}

TEST_F(CurvettaDispatch, InvokeGivesEachFailureItsStatus) {
  constexpr uint16_t put = invoke_flag::kPropertyPut;
  constexpr uint16_t method = invoke_flag::kMethod;
  const auto array = table({{1.0}});
  const struct {
    const char* what;
    DispatchId id;
    uint16_t flags;
    std::vector<Variant> arguments;
    Status status;
    // Position of the argument at fault. Where the failure is not about one argument, such as a
    // wrong count or an unknown member, ~0u is expected.
    uint32_t argumentError;
  } cases[] = {
      {"unknown identifier", 0x60030099, method, {}, status::kMemberNotFound, ~0u},
      {"get of a write-only property", dispid::kSetTitle, invoke_flag::kPropertyGet, {}, status::kMemberNotFound, ~0u},
      {"property called as a method", dispid::kSetTitle, method, {Variant::string(u"x")}, status::kMemberNotFound, ~0u},
      {"method put as a property", dispid::kGetMaxX, put, {Variant::real(1)}, status::kMemberNotFound, ~0u},
      {"put without its value", dispid::kSetTitle, put, {}, status::kBadParameterCount, ~0u},
      {"put with two values",
       dispid::kSetTitle,
       put,
       {Variant::string(u"a"), Variant::string(u"b")},
       status::kBadParameterCount,
       ~0u},
      {"query with an argument", dispid::kGetMaxX, method, {Variant::real(1)}, status::kBadParameterCount, ~0u},
      {"text that is no number", dispid::kSetAxesFontSize, put, {Variant::string(u"doce")}, status::kTypeMismatch, 0},
      {"array for a text", dispid::kSaveGraph, method, {array}, status::kTypeMismatch, 0},
      {"object for a size", dispid::kSetTitleFontSize, put, {Variant::object(nullptr)}, status::kTypeMismatch, 0},
      {"size beyond 16 bits", dispid::kSetAxesFontSize, put, {Variant::longInteger(40000)}, status::kOverflow, 0},
      {"colour beyond 32 bits", dispid::kSetGraphBackColor, put, {Variant::real(1e10)}, status::kOverflow, 0},
  };
  // The last two cases are numbers of an acceptable kind that do not fit: 40000 is above 32767,
  // the most a signed 16-bit integer holds, and 1e10 is above the 32-bit limit of 2147483647. They
  // count as overflow, while "doce" or an array counts as a type mismatch.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Passing passing : {Passing::ByValue, Passing::ByReference}) {
      std::unique_ptr<InvokeOutcome> outcome;
      // The arguments are handed over as a braced list, whose length is fixed when the code is
      // compiled. Each argument count in the table therefore needs its own call, and none of the
      // cases has more than two.
      switch (c.arguments.size()) {
        case 0:
          outcome = invoke(control->dispatch(), c.id, c.flags, {}, passing);
          break;
        case 1:
          outcome = invoke(control->dispatch(), c.id, c.flags, {c.arguments[0]}, passing);
          break;
        default:
          outcome = invoke(control->dispatch(), c.id, c.flags, {c.arguments[0], c.arguments[1]}, passing);
      }
      EXPECT_EQ(outcome->status, c.status);
      EXPECT_EQ(outcome->argumentError, c.argumentError);
    }
  }
}

// The argument error counts in the order invoke receives the arguments: last one first.
TEST_F(CurvettaDispatch, InvokeNamesTheArgumentThatCannotBeConverted) {
  if (!inMemberTable(dispid::kDrawLinear)) GTEST_SKIP() << "drawLinear is not in the member table yet";
  // The table can be converted and the column cannot. col is the last of the two parameters, so it
  // is received first and the error names position 0.
  const auto badColumn = invoke(control->dispatch(), dispid::kDrawLinear, invoke_flag::kMethod,
                                {table({{1, 2}, {3, 4}}), Variant::string(u"x")});
  EXPECT_EQ(badColumn->status, status::kTypeMismatch);
  EXPECT_EQ(badColumn->argumentError, 0u);
  // The reverse case: the column is good, so the error has to name tabla, which was written first
  // and is received at position 1.
  const auto badTable = invoke(control->dispatch(), dispid::kDrawLinear, invoke_flag::kMethod,
                               {Variant::string(u"x"), Variant::integer(1)});
  EXPECT_EQ(badTable->status, status::kTypeMismatch);
  EXPECT_EQ(badTable->argumentError, 1u);
}

TEST_F(CurvettaDispatch, InvokeReportsARuntimeErrorAsAnException) {
  // These failures carry a number and a text, unlike the conversions that end in a status alone.
  // Null for a title belongs here, with 94, and is not reported as a type mismatch.
  const struct {
    DispatchId id;
    Variant value;
    int32_t number;
    std::string description;
  } cases[] = {
      {dispid::kSaveGraph, Variant::string(u"/nonexistent/folder/graph.bmp"), 76, "Path not found"},
      {dispid::kSetGraphBackColor, Variant::longInteger(0x7FFFFFFF), 380, "Invalid property value"},
      {dispid::kSetTitle, Variant::null(), 94, "Invalid use of Null"},
      {dispid::kSetAxesFontSize, Variant::integer(0), 380, "Invalid property value"},
  };
  for (const auto& c : cases) {
    // saveGraph is the one method among the cases, and the others are property puts. With the
    // wrong kind the call would end in kMemberNotFound and not reach the error under test.
    const uint16_t flags = c.id == dispid::kSaveGraph ? invoke_flag::kMethod : invoke_flag::kPropertyPut;
    const auto outcome = invoke(control->dispatch(), c.id, flags, {c.value});
    ASSERT_EQ(outcome->status, status::kException) << c.description;
    const ExceptionInfo& e = outcome->exception.info;
    EXPECT_EQ(e.number, c.number);
    // The number is given twice, plainly and encoded as a status, and the two have to agree.
    EXPECT_EQ(e.status, errorStatus(c.number));
    EXPECT_EQ(toUtf8(textView(e.description)), c.description);
    EXPECT_EQ(toUtf8(textView(e.source)), "tessil");
  }
}

TEST_F(CurvettaDispatch, InvokeRefusesMalformedCalls) {
  DispatchId named = 0;
  OwnedVariantValue value(Variant::string(u"x"));
  // One argument that is also declared as named. The members are the arguments, the named
  // identifiers and then the two counts, and a named count other than zero is what gets this call
  // refused.
  DispatchParameters withNamedArgument{&value.get(), &named, 1, 1};
  EXPECT_EQ(control->dispatch().invoke(dispid::kSaveGraph, kNullGuid, 0, invoke_flag::kMethod, &withNamedArgument,
                                       nullptr, nullptr, nullptr),
            status::kNoNamedArguments);
  DispatchParameters none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(control->dispatch().invoke(dispid::kGetMaxX, CurvettaInterface::kId, 0, invoke_flag::kMethod, &none,
                                       nullptr, nullptr, nullptr),
            status::kUnknownInterface);
  // Claims one argument but gives no place to read it from, so the pointer has to be checked
  // before the argument is touched.
  DispatchParameters missing{nullptr, nullptr, 1, 0};
  EXPECT_EQ(control->dispatch().invoke(dispid::kSaveGraph, kNullGuid, 0, invoke_flag::kMethod, &missing, nullptr,
                                       nullptr, nullptr),
            status::kInvalidArgument);
  // Without anywhere to put the result or the error the call still runs and reports.
  EXPECT_EQ(control->dispatch().invoke(dispid::kGetMaxX, kNullGuid, 0, invoke_flag::kMethod, nullptr, nullptr, nullptr,
                                       nullptr),
            status::kOk);
}

// Through the function table: the same effects, results and errors as through invoke.
TEST_F(CurvettaDispatch, TheDualInterfaceGivesWhatInvokeGives) {
  // The same steps run on two controls, the fixture's through the function table and this one
  // through invoke. Their element trees are compared afterwards, so a step added to one side needs
  // its counterpart on the other.
  const auto viaInvoke = createControl();
  const control::Curvetta& other = *viaInvoke->query<control::CurvettaElements>()->elementTree();

  int32_t color = 0x336699;
  int16_t size = 11;
  Text title = allocText(u"Lecturas");
  ASSERT_EQ(dual->setGraphBackColor(&color), status::kOk);
  ASSERT_EQ(dual->setGraphForeColor(&color), status::kOk);
  ASSERT_EQ(dual->setXAxeColor(&color), status::kOk);
  ASSERT_EQ(dual->setYAxeColor(&color), status::kOk);
  ASSERT_EQ(dual->setAxesFontSize(&size), status::kOk);
  ASSERT_EQ(dual->setTitle(&title), status::kOk);
  ASSERT_EQ(dual->setTitleForecolor(&color), status::kOk);
  ASSERT_EQ(dual->setTitleFontSize(&size), status::kOk);
  // The caller owns the text and frees it before the trees are compared, so the control must have
  // made its own copy of the title.
  freeText(title);
  for (DispatchId id : {dispid::kSetGraphBackColor, dispid::kSetGraphForeColor, dispid::kSetXAxeColor,
                        dispid::kSetYAxeColor, dispid::kSetTitleForecolor})
    ASSERT_EQ(invoke(viaInvoke->dispatch(), id, invoke_flag::kPropertyPut, {Variant::longInteger(color)})->status,
              status::kOk);
  for (DispatchId id : {dispid::kSetAxesFontSize, dispid::kSetTitleFontSize})
    ASSERT_EQ(invoke(viaInvoke->dispatch(), id, invoke_flag::kPropertyPut, {Variant::integer(size)})->status,
              status::kOk);
  ASSERT_EQ(invoke(viaInvoke->dispatch(), dispid::kSetTitle, invoke_flag::kPropertyPut, {Variant::string(u"Lecturas")})
                ->status,
            status::kOk);

  if (inMemberTable(dispid::kDrawLinear)) {
    // Each dimension is given as its count and then its lower bound: 2 rows and 3 columns, both
    // from 1. The data runs with the row index fastest, so 1, 4, 2, 5, 3, 6 are the columns (1,
    // 4), (2, 5) and (3, 6), the same table that invoke gets below as {{1, 2, 3}, {4, 5, 6}}.
    const ArrayDimension bounds[] = {{2, 1}, {3, 1}};
    ArrayValue* points = createDoubleArray(bounds, 2);
    const double values[] = {1, 4, 2, 5, 3, 6};
    std::copy(std::begin(values), std::end(values), static_cast<double*>(points->data));
    int16_t col = 2;
    OwnedVariantValue result;
    EXPECT_EQ(dual->drawLinear(&points, &col, &result.get()), status::kOk);
    EXPECT_EQ(result.get().tag, tag::kEmpty);
    // The array was lent by address and still belongs to the caller after the call, so it is
    // destroyed here.
    destroyArray(points);
    EXPECT_EQ(invoke(viaInvoke->dispatch(), dispid::kDrawLinear, invoke_flag::kMethod,
                     {table({{1, 2, 3}, {4, 5, 6}}), Variant::integer(2)})
                  ->status,
              status::kOk);
  } else {
    // For a control without drawLinear both routes have to give the same number. The function
    // table answers although the array pointer is null, so the missing member has to be noticed
    // before the arguments are.
    ArrayValue* nothing = nullptr;
    int16_t col = 2;
    OwnedVariantValue result;
    EXPECT_EQ(errorFromStatus(dual->drawLinear(&nothing, &col, &result.get())).number(), 438);
    EXPECT_EQ(
        errorFromStatus(invoke(viaInvoke->dispatch(), dispid::kDrawLinear, invoke_flag::kMethod, {})->status).number(),
        438);
  }
  // Compares everything the dump shows, so a route that changed more than its own property would
  // be noticed too.
  EXPECT_EQ(host::dumpControl(*tree), host::dumpControl(other));

  // Pairs each function of the table with the identifier that reaches the same query through
  // invoke, so a single loop can compare the two answers.
  for (const auto& [query, id] : std::initializer_list<std::pair<Status (CurvettaInterface::*)(double*), DispatchId>>{
           {&CurvettaInterface::getMaxX, dispid::kGetMaxX},
           {&CurvettaInterface::getMaxY, dispid::kGetMaxY},
           {&CurvettaInterface::getMinX, dispid::kGetMinX},
           {&CurvettaInterface::getMinY, dispid::kGetMinY}}) {
    // Starts at a value that none of the queries is expected to give, so a function that reports
    // success without writing its result is noticed.
    double direct = -1;
    ASSERT_EQ(((*dual).*query)(&direct), status::kOk);
    const auto invoked = invoke(viaInvoke->dispatch(), id, invoke_flag::kMethod, {});
    EXPECT_EQ(direct, invoked->result.get().real);
  }

  // Errors: the status carries the number, the error source the rest, once.
  Text badPath = allocText(u"/nonexistent/folder/graph.bmp");
  OwnedVariantValue result;
  EXPECT_EQ(dual->saveGraph(&badPath, &result.get()), errorStatus(76));
  freeText(badPath);
  // A function table call can return only a status, so the description and the source wait in the
  // control until someone takes them. Taking them clears them, and that is why the second call
  // answers kFalse.
  const auto errors = control->query<ErrorSource>();
  OwnedExceptionInfo info;
  ASSERT_EQ(errors->takeErrorInfo(&info.info), status::kOk);
  EXPECT_EQ(info.info.number, 76);
  EXPECT_EQ(toUtf8(textView(info.info.description)), "Path not found");
  EXPECT_EQ(toUtf8(textView(info.info.source)), "tessil");
  OwnedExceptionInfo again;
  EXPECT_EQ(errors->takeErrorInfo(&again.info), status::kFalse);
  // Through invoke the details come back with the call itself, so nothing has to be fetched
  // afterwards.
  const auto invoked = invoke(viaInvoke->dispatch(), dispid::kSaveGraph, invoke_flag::kMethod,
                              {Variant::string(u"/nonexistent/folder/graph.bmp")});
  EXPECT_EQ(invoked->exception.info.number, 76);

  int32_t invalid = 0x7FFFFFFF;
  EXPECT_EQ(dual->setGraphBackColor(&invalid), errorStatus(380));
  // Parameters are passed by address, so null is refused with a status of its own, for a value
  // going in as well as for a result coming out.
  EXPECT_EQ(dual->setGraphBackColor(nullptr), status::kPointer);
  EXPECT_EQ(dual->getMaxX(nullptr), status::kPointer);
  EXPECT_EQ(dual->saveGraph(&badPath, nullptr), status::kPointer);
}

// A dispatch pointer of another runtime, counting the references it is given.
class CountedForeignObject final : public Dispatch {
 public:
  // Knows two interfaces and hands out a counted reference for either, which the caller has to
  // release. For anything else it clears the output, so the caller is not left with an old
  // pointer.
  Status queryInterface(const Guid& id, void** out) noexcept override {
    if (id != Unknown::kId && id != Dispatch::kId) return *out = nullptr, status::kNoInterface;
    *out = static_cast<Dispatch*>(this);
    addRef();
    return status::kOk;
  }
  uint32_t addRef() noexcept override { return static_cast<uint32_t>(++references); }
  // The object lives on the test's stack, so release counts down and deletes nothing. The count
  // starts at 0 and not at 1, which means that balanced use brings it back to exactly 0.
  uint32_t release() noexcept override { return static_cast<uint32_t>(--references); }
  Status getTypeInfoCount(uint32_t* count) noexcept override { return *count = 0, status::kOk; }
  // Offers no type information, knows no names and runs no members, so a caller finds nothing in
  // it that resembles a recordset.
  Status getTypeInfo(uint32_t, uint32_t, TypeInfo**) noexcept override { return status::kBadIndex; }
  Status getIdsOfNames(const Guid&, const char16_t* const*, uint32_t, uint32_t, DispatchId*) noexcept override {
    return status::kUnknownName;
  }
  Status invoke(DispatchId, const Guid&, uint32_t, uint16_t, DispatchParameters*, VariantValue*, ExceptionInfo*,
                uint32_t*) noexcept override {
    return status::kMemberNotFound;
  }
  std::atomic<int> references{0};
};

// Every way a call with object arguments can fail gives back each reference the control
// took: to an object of another runtime, and to recordsets this program made.
TEST_F(CurvettaDispatch, ReferencesComeBackOnEveryErrorPath) {
  CountedForeignObject foreign;
  // The fixture's control and its interfaces are already counted, so the checks below look for a
  // return to this number and not to zero.
  const int64_t holdersBefore = moduleUsage().objects();
  const auto foreignObject = [&] {
    // Each call makes a new wrapper with its own hold on the foreign object. The hold ends when
    // the last variant that shares the wrapper is destroyed.
    return Variant::object(std::make_shared<DispatchObject>(InterfacePtr<Dispatch>::share(&foreign)));
  };
  const auto records = [](std::vector<MemoryRecordset::Row> rows) {
    return Variant::object(std::make_shared<MemoryRecordset>(2, std::move(rows)));
  };
  constexpr uint16_t method = invoke_flag::kMethod;
  constexpr uint16_t put = invoke_flag::kPropertyPut;
  const struct {
    const char* what;
    DispatchId id;
    uint16_t flags;
    // A function and not a ready list: arguments stored in this table would hold their references
    // through the checks and the counts could not return to the start.
    std::function<std::vector<Variant>()> arguments;
    Status status;
  } cases[] = {
      {"not a recordset", dispid::kDrawFromRecordset, method,
       [&] {
         return std::vector{foreignObject(), Variant::integer(1)};
       },
       status::kException},
      {"a column that is no number", dispid::kDrawFromRecordset, method,
       [&] {
         return std::vector{foreignObject(), Variant::string(u"y")};
       },
       status::kTypeMismatch},
      {"a recordset without records", dispid::kDrawFromRecordset, method,
       [&] {
         return std::vector{records({}), Variant::integer(1)};
       },
       status::kException},
      {"a column the records lack", dispid::kDrawFromRecordset, method,
       [&] {
         // Each row has two values, so column 5 lies beyond them. The number itself converts
         // without trouble, and the failure therefore comes while the member is running.
         return std::vector{records({{Variant::integer(1000), Variant::real(2)}}), Variant::integer(5)};
       },
       status::kException},
      {"one argument short", dispid::kDrawFromRecordset, method, [&] { return std::vector{foreignObject()}; },
       status::kBadParameterCount},
      {"an object for a title", dispid::kSetTitle, put, [&] { return std::vector{foreignObject()}; },
       status::kTypeMismatch},
      {"an object for a path", dispid::kSaveGraph, method, [&] { return std::vector{records({})}; },
       status::kTypeMismatch},
      {"an object for a table", dispid::kDrawLinear, method,
       [&] {
         return std::vector{foreignObject(), Variant::integer(1)};
       },
       status::kTypeMismatch},
      {"a recordset that draws", dispid::kDrawFromRecordset, method,
       [&] {
         // The one case that succeeds: a finished drawing has to give its references back just as
         // a failed one does.
         return std::vector{
             records({{Variant::integer(1000), Variant::real(2)}, {Variant::integer(2000), Variant::real(4)}}),
             Variant::integer(1)};
       },
       status::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Passing passing : {Passing::ByValue, Passing::ByReference}) {
      {
        // The arguments live in an inner block, which ends before the counts are checked. Held any
        // longer, they would count as references the control had kept.
        const std::vector<Variant> arguments = c.arguments();
        std::unique_ptr<InvokeOutcome> outcome;
        if (arguments.size() == 1)
          outcome = invoke(control->dispatch(), c.id, c.flags, {arguments[0]}, passing);
        else
          outcome = invoke(control->dispatch(), c.id, c.flags, {arguments[0], arguments[1]}, passing);
        EXPECT_EQ(outcome->status, c.status);
        // Refused from another thread before anything is read.
        std::thread([&] {
          const auto refused = arguments.size() == 1
                                   ? invoke(control->dispatch(), c.id, c.flags, {arguments[0]}, passing)
                                   : invoke(control->dispatch(), c.id, c.flags, {arguments[0], arguments[1]}, passing);
          EXPECT_EQ(refused->status, status::kWrongThread);
        }).join();
      }
      EXPECT_EQ(foreign.references, 0);
      EXPECT_EQ(moduleUsage().objects(), holdersBefore);
    }
  }
  // Through the function table too.
  Dispatch* pointer = &foreign;
  int16_t col = 1;
  OwnedVariantValue result;
  // The function table gives error 13 for an object that is no recordset. pointer is a plain
  // pointer without a reference of its own, so the count must be back at 0 right after the call.
  EXPECT_EQ(dual->drawFromRecordset(&pointer, &col, &result.get()), errorStatus(13));
  EXPECT_EQ(foreign.references, 0);
}

TEST_F(CurvettaDispatch, ACallFromAnotherThreadIsRefusedAndNotRun) {
  // Sets a known title on the control's own thread, so that a refused call which ran after all
  // would show as a changed caption.
  control->call("setTitle", std::vector<Variant>{Variant::string(u"antes")});
  const auto errors = control->query<ErrorSource>();
  const auto hosting = control->query<ControlHosting>();
  // Filled by the other thread and read here after the join, so it needs no lock.
  std::vector<Status> statuses;
  control::Curvetta* elementsElsewhere = nullptr;
  // The thread is joined at once, so nothing runs side by side. What is tested is which thread
  // makes the call and not a race between two.
  std::thread([&] {
    statuses.push_back(
        invoke(control->dispatch(), dispid::kSetTitle, invoke_flag::kPropertyPut, {Variant::string(u"después")})
            ->status);
    Text title = allocText(u"después");
    statuses.push_back(dual->setTitle(&title));
    freeText(title);
    double value = 0;
    statuses.push_back(dual->getMaxX(&value));
    uint32_t count = 0;
    statuses.push_back(control->dispatch().getTypeInfoCount(&count));
    InterfacePtr<TypeInfo> type;
    statuses.push_back(control->dispatch().getTypeInfo(0, 0, type.put()));
    const char16_t* names[] = {u"setTitle"};
    DispatchId id = 0;
    statuses.push_back(control->dispatch().getIdsOfNames(kNullGuid, names, 1, 0, &id));
    statuses.push_back(hosting->resize(100, 100));
    statuses.push_back(hosting->show());
    // If this call ran, the control would let go of its site, which the check of the reference
    // count at the end would reveal.
    statuses.push_back(hosting->setSite(nullptr));
    ExceptionInfo info{};
    statuses.push_back(errors->takeErrorInfo(&info));
    statuses.push_back(hosting->setDecimalSeparator(u','));
    ArrayValue* nothing = nullptr;
    int16_t col = 1;
    VariantValue result{};
    // The array pointer is null, yet the expected answer is still kWrongThread, so the thread has
    // to be checked before the arguments.
    statuses.push_back(dual->drawLinear(&nothing, &col, &result));
    // elementTree returns a pointer and has no status to refuse with, so null is its refusal.
    // Asking for the interface itself has to work from this thread, since its result is used
    // directly.
    elementsElsewhere = control->query<control::CurvettaElements>()->elementTree();
    // Counting references is allowed from anywhere.
    dual->addRef();
    dual->release();
  }).join();
  // The statuses are in call order, so the index in a failure message tells which of the calls
  // above was not refused.
  for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], status::kWrongThread) << "call " << i;
  EXPECT_EQ(elementsElsewhere, nullptr);  // the element tree is not handed to another thread
  EXPECT_EQ(tree->titulo().caption(), u"antes");
  // The width the control had before resize(100, 100) was refused. Together with the caption, the
  // separator and the site, it shows that the refused calls changed nothing before they returned.
  EXPECT_EQ(tree->userControl().width(), 6495.0f);
  EXPECT_NE(tree->decimalSeparator(), u',');
  EXPECT_GT(site.references, 0u);  // the site stayed
}

}  // namespace
}  // namespace tessil::testing

// Type libraries read from their description and served through the type information calls.
#include <gtest/gtest.h>

#include <string>

#include "platform/component/type_library.h"
#include "platform/runtime/runtime_error.h"

namespace tessil::platform {
namespace {

// The one description the tests below load, so its order and ids are part of what they check:
// "_Sample" is type 0 and "Sample" type 1, and within "_Sample" the function "setLabel" is 0 and
// "plot" is 1. The two function ids use both accepted notations on purpose. JSON has no
// hexadecimal numbers, so "0x68020001" is text, while 1610743809 is a plain number equal to
// 0x60020001.
constexpr std::string_view kLibrary = R"({
  "name": "sample", "id": "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD77}", "version": "2.3",
  "helpString": "a sample", "flags": ["control"], "imports": ["runtime"],
  "types": [
    {"name": "_Sample", "kind": "dispatch", "id": "{F174BC4F-C118-4F07-AB8A-67B2A70DD377}",
     "flags": ["dual", "hidden"],
     "functions": [
       {"name": "setLabel", "id": "0x68020001", "invoke": "propertyPut", "result": {"type": "void"},
        "parameters": [{"name": "text", "type": "text", "byReference": true, "flags": ["in", "out"]}]},
       {"name": "plot", "id": 1610743809, "invoke": "method", "result": {"type": "variant"},
        "parameters": [
          {"name": "table", "type": "double", "array": true, "byReference": true, "flags": ["in"]},
          {"name": "colour", "type": "long", "typeName": "OleColor", "library": "runtime"}]}
     ]},
    {"name": "Sample", "kind": "class", "id": "{A182CE30-9F18-4D4E-8013-70DBAE7F7F77}", "flags": ["control"],
     "implements": [{"type": "_Sample", "flags": ["default"]}]}
  ]
})";

TEST(TypeLibrary, ServesTheDescribedLibrary) {
  const auto library = loadTypeLibrary(kLibrary);
  const LibraryAttributes* a = nullptr;
  ASSERT_EQ(library->getAttributes(&a), status::kOk);
  EXPECT_EQ(std::u16string_view(a->name), u"sample");
  EXPECT_EQ(std::u16string_view(a->helpString), u"a sample");
  // The version text "2.3" is split at the dot into two numbers.
  EXPECT_EQ(a->majorVersion, 2);
  EXPECT_EQ(a->minorVersion, 3);
  EXPECT_EQ(a->flags, library_flag::kControl);
  ASSERT_EQ(a->importCount, 1);
  EXPECT_EQ(std::u16string_view(a->imports[0]), u"runtime");
  ASSERT_EQ(library->getTypeInfoCount(), 2u);

  InterfacePtr<TypeInfo> sample;
  // The lookup goes by the id of the class, not of the interface it implements, so it must arrive
  // at the second type in the description.
  ASSERT_EQ(library->getTypeInfoOfId(guid("{A182CE30-9F18-4D4E-8013-70DBAE7F7F77}"), sample.put()), status::kOk);
  const TypeAttributes* c = nullptr;
  sample->getAttributes(&c);
  EXPECT_EQ(c->kind, TypeKind::Class);
  EXPECT_EQ(c->flags, type_flag::kControl);
  EXPECT_EQ(c->majorVersion, 2);  // a type without a version of its own has the library's
  ASSERT_EQ(c->implementedTypeCount, 1);
  uint16_t flags = 0;
  InterfacePtr<TypeInfo> dual;
  // The description names the implemented type only as "_Sample". The call turns that name into
  // the type information of the interface, which the checks from here on use.
  ASSERT_EQ(sample->getImplementedType(0, &flags, dual.put()), status::kOk);
  EXPECT_EQ(flags, implemented_flag::kDefault);

  const TypeAttributes* d = nullptr;
  dual->getAttributes(&d);
  EXPECT_EQ(std::u16string_view(d->name), u"_Sample");
  EXPECT_EQ(d->flags, type_flag::kDual | type_flag::kHidden);
  ASSERT_EQ(d->functionCount, 2);
  const FunctionDescription* plot = nullptr;
  // The index is the position in the "functions" list, not the function's id.
  ASSERT_EQ(dual->getFunction(1, &plot), status::kOk);
  // The decimal 1610743809 of the description, read back in hexadecimal.
  EXPECT_EQ(plot->id, 0x60020001);
  EXPECT_EQ(plot->invokeKind, invoke_flag::kMethod);
  EXPECT_EQ(plot->result.tag, variant_tag::kVariant);
  ASSERT_EQ(plot->parameterCount, 2);
  // "array" and "byReference" do not replace the element type: each adds its bit to the tag of
  // "double".
  EXPECT_EQ(plot->parameters[0].type.tag, variant_tag::kDouble | variant_tag::kArray | variant_tag::kByReference);
  EXPECT_EQ(plot->parameters[0].flags, parameter_flag::kIn);
  EXPECT_EQ(plot->parameters[1].type.tag, variant_tag::kLong);
  EXPECT_EQ(std::u16string_view(plot->parameters[1].type.typeName), u"OleColor");
  EXPECT_EQ(std::u16string_view(plot->parameters[1].type.libraryName), u"runtime");
  // Two functions make 0 and 1 the valid indexes, so 2 is the first one past the end.
  EXPECT_EQ(dual->getFunction(2, &plot), status::kBadIndex);
  // A function is found by id and invoke kind together. The same id asked for as a method gives
  // null, because "setLabel" is described only as a property put.
  EXPECT_EQ(findFunction(*dual, 0x68020001, invoke_flag::kPropertyPut)->parameterCount, 1);
  EXPECT_EQ(findFunction(*dual, 0x68020001, invoke_flag::kMethod), nullptr);

  InterfacePtr<TypeLibrary> container;
  // Starts at a value no type here has, so the 0 checked below can only have been written by the
  // call.
  uint32_t index = 99;
  ASSERT_EQ(dual->getContainingLibrary(container.put(), &index), status::kOk);
  // The very same library object is expected, not an equal one loaded again.
  EXPECT_EQ(container.get(), library.get());
  EXPECT_EQ(index, 0u);
}

TEST(TypeLibrary, NamesAreFoundWithoutRegardToCase) {
  const auto library = loadTypeLibrary(kLibrary);
  InterfacePtr<TypeInfo> dual;
  library->getTypeInfo(0, dual.put());
  // The first name is the function and the others are its parameters, given out of order and in
  // another case than the description's.
  const char16_t* names[] = {u"PLOT", u"Colour", u"table", u"nothing"};
  DispatchId ids[4] = {};
  // A count of 3 leaves out "nothing", so every name passed is known.
  EXPECT_EQ(dual->getIdsOfNames(names, 3, ids), status::kOk);
  EXPECT_EQ(ids[0], 0x60020001);
  EXPECT_EQ(ids[1], 1);  // parameters by position
  EXPECT_EQ(ids[2], 0);
  // One unknown name fails the whole call, and its own slot says which one it was.
  EXPECT_EQ(dual->getIdsOfNames(names, 4, ids), status::kUnknownName);
  EXPECT_EQ(ids[3], kUnknownDispatchId);
  // Begins with the known name "plot", so matching by prefix would wrongly find it.
  const char16_t* unknown[] = {u"plotting"};
  EXPECT_EQ(dual->getIdsOfNames(unknown, 1, ids), status::kUnknownName);
  EXPECT_EQ(ids[0], kUnknownDispatchId);
}

TEST(TypeLibrary, ATypeKeepsItsLibraryAlive) {
  // Declared outside the block so that it outlives the test's own pointer to the library, which is
  // gone when the attributes are read.
  InterfacePtr<TypeInfo> dual;
  {
    const auto library = loadTypeLibrary(kLibrary);
    library->getTypeInfo(0, dual.put());
  }
  const TypeAttributes* a = nullptr;
  ASSERT_EQ(dual->getAttributes(&a), status::kOk);
  EXPECT_EQ(std::u16string_view(a->name), u"_Sample");
}

// Gives the error text for a description that must be refused. If loading succeeds it returns
// "accepted", which holds none of the expected phrases, so the caller's checks fail and show it.
std::string damagedBy(std::string_view description) {
  try {
    loadTypeLibrary(description);
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number(), 75);
    return error.description();
  }
  return "accepted";
}

TEST(TypeLibrary, ADamagedDescriptionSaysWhatIsWrong) {
  // Left open after its last comma: a case adds one more member and the closing brace, so only
  // that member can be at fault.
  const std::string base = R"({"name": "x", "id": "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD77}", "version": "1.0", )";
  // Closes both the list of types and the library object, so the argument is only the types
  // themselves.
  const auto withTypes = [&](const std::string& types) { return base + R"("types": [)" + types + "]}"; };
  // Also left open: the case supplies "functions" and the brace that ends the type.
  const std::string dual = R"({"name": "_X", "kind": "dispatch", "id": "{F174BC4F-C118-4F07-AB8A-67B2A70DD377}", )";
  const struct {
    std::string description;
    // A fragment of the expected message, not all of it.
    std::string says;
  } cases[] = {
      {"{", "not JSON"},
      {"[]", "not an object"},
      {R"({"id": "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD77}", "version": "1.0"})", "no \"name\""},
      {R"({"name": "x", "id": "4C851A1D", "version": "1.0"})", "not an identifier"},
      {R"({"name": "x", "id": "{4C851A1D-2A5F-41B6-97E6-C5B5D5CEAD77}", "version": "one"})", "MAJOR.MINOR"},
      {base + R"("flags": ["shiny"]})", "unknown flag"},
      {withTypes(R"({"name": "T", "kind": "module", "id": "{F174BC4F-C118-4F07-AB8A-67B2A70DD377}"})"), "unknown kind"},
      {withTypes(dual +
                 R"("functions": [{"name": "f", "id": "x12", "invoke": "method", "result": {"type": "void"}}]})"),
       "not a number"},
      {withTypes(dual + R"("functions": [{"name": "f", "id": 1, "invoke": "call", "result": {"type": "void"}}]})"),
       "unknown invoke kind"},
      {withTypes(dual +
                 R"("functions": [{"name": "f", "id": 1, "invoke": "method", "result": {"type": "quaternion"}}]})"),
       "unknown type"},
      {withTypes(dual +
                 R"("functions": [{"name": "f", "id": 1, "invoke": "propertyPut", "result": {"type": "void"}}]})"),
       "property put"},
      {withTypes(dual + R"("functions": [{"name": "f", "id": 1, "invoke": "method", "result": {"type": "void"}},
                                        {"name": "g", "id": 1, "invoke": "method", "result": {"type": "void"}}]})"),
       "used twice"},
      {withTypes(R"({"name": "C", "kind": "class", "id": "{A182CE30-9F18-4D4E-8013-70DBAE7F7F77}",
                     "implements": [{"type": "_Missing"}]})"),
       "not an interface here"},
      // Found by fuzzing: an unknown flag was printed into the message, and printing a
      // value nested this deep overflowed the stack.
      {base + R"("flags": [)" + std::string(300000, '[') + std::string(300000, ']') + "]}", "nests deeper than 64"},
  };
  // Each message must name the particular fault and also carry the phrase common to all damaged
  // libraries.
  for (const auto& c : cases) {
    const std::string said = damagedBy(c.description);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.description << "\n  said: " << said;
    EXPECT_NE(said.find("type library is damaged"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace tessil::platform

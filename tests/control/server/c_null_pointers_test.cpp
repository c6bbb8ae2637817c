// The C entry points and interface functions of libtessil.so, called through tessil/curvetta_c.h
// as a C host calls them, with a null pointer in each place one may be passed: every call
// answers with a status (TESSIL_E_POINTER where the pointer is required), never a crash.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tessil/curvetta_c.h"
#include "tests/control/server/server_fixture.h"

namespace tessil::testing {
namespace {

// Loads the shared library at run time and drives it only through looked-up functions and vtbl
// slots. The fixture gets a class factory, creates a control from it and queries that control for
// three further interfaces, so a test's interface calls all act on one object. Tests about
// interfaces list their calls as lambdas in a table; runCases runs them in order and compares
// statuses, and the test then looks at what the calls left in its shared locals. The helper test
// calls the exported functions directly. kZero serves as the reserved identifier wherever a call
// needs a non-null one.
const tessil_guid kZero{};

// The library as a C host finds it: the entry points and helpers by name.
class CNullPointers : public ServerTest {
 protected:
  // Each ASSERT leaves SetUp at the first failure, and the test body is then skipped, though
  // TearDown still runs. The steps build on each other: the library gives the functions,
  // getClassObject the factory, the factory the control.
  void SetUp() override {
    ServerTest::SetUp();
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails at this line
    // with a dlerror text and not in the middle of a test. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded later.
    handle = dlopen(tessilLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    getClassObject = reinterpret_cast<tessil_get_class_object_entry>(dlsym(handle, "DllGetClassObject"));
    // The cast takes its type from the field, so a helper's signature is written once, at the
    // field's declaration. dlsym knows nothing of types: a signature that differs from the export
    // would still compile.
    textAlloc = reinterpret_cast<decltype(textAlloc)>(dlsym(handle, "tessil_text_alloc"));
    textLength = reinterpret_cast<decltype(textLength)>(dlsym(handle, "tessil_text_length"));
    textFree = reinterpret_cast<decltype(textFree)>(dlsym(handle, "tessil_text_free"));
    arrayCreate = reinterpret_cast<decltype(arrayCreate)>(dlsym(handle, "tessil_array_create_double"));
    arrayDestroy = reinterpret_cast<decltype(arrayDestroy)>(dlsym(handle, "tessil_array_destroy"));
    variantClear = reinterpret_cast<decltype(variantClear)>(dlsym(handle, "tessil_variant_clear"));
    exceptionClear = reinterpret_cast<decltype(exceptionClear)>(dlsym(handle, "tessil_exception_info_clear"));
    // dlsym answers null for a name the library does not export, so all eight are checked before
    // the first is called.
    ASSERT_TRUE(getClassObject && textAlloc && textLength && textFree && arrayCreate && arrayDestroy && variantClear &&
                exceptionClear);
    ASSERT_EQ(getClassObject(&TESSIL_CLSID_CURVETTA, &TESSIL_IID_CLASS_FACTORY, reinterpret_cast<void**>(&factory)),
              TESSIL_S_OK);
    // The null second argument is the outer object: the control is created on its own, not as part
    // of another.
    ASSERT_EQ(
        factory->vtbl->create_instance(factory, nullptr, &TESSIL_IID_DISPATCH, reinterpret_cast<void**>(&dispatch)),
        TESSIL_S_OK);
    // This query and the two after it start from dispatch, so curvetta, hosting and errors are
    // further views of the same control. Each success adds a reference that TearDown has to give
    // back.
    ASSERT_EQ(dispatch->vtbl->query_interface(dispatch, &TESSIL_IID_CURVETTA, reinterpret_cast<void**>(&curvetta)),
              TESSIL_S_OK);
    ASSERT_EQ(
        dispatch->vtbl->query_interface(dispatch, &TESSIL_IID_CONTROL_HOSTING, reinterpret_cast<void**>(&hosting)),
        TESSIL_S_OK);
    ASSERT_EQ(dispatch->vtbl->query_interface(dispatch, &TESSIL_IID_ERROR_SOURCE, reinterpret_cast<void**>(&errors)),
              TESSIL_S_OK);
  }

  // Runs after a partial SetUp too, so each pointer is tested before use. References go back in
  // the reverse of the order they were taken.
  void TearDown() override {
    if (errors) errors->vtbl->release(errors);
    if (hosting) hosting->vtbl->release(hosting);
    if (curvetta) curvetta->vtbl->release(curvetta);
    if (dispatch) dispatch->vtbl->release(dispatch);
    if (factory) factory->vtbl->release(factory);
    // Must follow the releases: the vtbl functions they call are code inside the library, which
    // may be unmapped once its last handle is closed.
    if (handle) dlclose(handle);
    ServerTest::TearDown();
  }

  // The null defaults are what TearDown relies on to tell what SetUp reached.
  void* handle = nullptr;
  tessil_get_class_object_entry getClassObject = nullptr;
  tessil_text (*textAlloc)(const tessil_char16*, uint32_t) = nullptr;
  uint32_t (*textLength)(const tessil_char16*) = nullptr;
  void (*textFree)(tessil_text) = nullptr;
  tessil_array* (*arrayCreate)(const tessil_array_dimension*, uint16_t) = nullptr;
  void (*arrayDestroy)(tessil_array*) = nullptr;
  void (*variantClear)(tessil_variant*) = nullptr;
  void (*exceptionClear)(tessil_exception_info*) = nullptr;
  // From here on, each pointer holds one counted reference owned by the fixture. Tests borrow them
  // and must not release them.
  tessil_class_factory* factory = nullptr;
  tessil_dispatch* dispatch = nullptr;
  tessil_curvetta* curvetta = nullptr;
  tessil_control_hosting* hosting = nullptr;
  tessil_error_source* errors = nullptr;
};

// One row of a table: the label printed on failure, the call, and the status it must give. The
// call is wrapped in a function so that it runs inside runCases, not while the table is being
// built.
struct Case {
  const char* call;
  std::function<tessil_status()> run;
  tessil_status expected;
};

// Uses EXPECT, so a wrong status is reported with its label and the remaining rows still run. Rows
// run in the order listed, which matters because they share a control and the test's locals,
// captured by reference.
void runCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.call;
}

TEST_F(CNullPointers, EntryPointsAndTheClassFactory) {
  void* out = &out;  // not null, so a call that clears it shows
  runCases({
      {"DllGetClassObject(NULL, iid, &out)", [&] { return getClassObject(nullptr, &TESSIL_IID_CLASS_FACTORY, &out); },
       TESSIL_E_POINTER},
      {"DllGetClassObject(clsid, NULL, &out)", [&] { return getClassObject(&TESSIL_CLSID_CURVETTA, nullptr, &out); },
       TESSIL_E_POINTER},
      {"DllGetClassObject(clsid, iid, NULL)",
       [&] { return getClassObject(&TESSIL_CLSID_CURVETTA, &TESSIL_IID_CLASS_FACTORY, nullptr); }, TESSIL_E_POINTER},
      {"factory query_interface(NULL, &out)", [&] { return factory->vtbl->query_interface(factory, nullptr, &out); },
       TESSIL_E_POINTER},
      {"factory query_interface(iid, NULL)",
       [&] { return factory->vtbl->query_interface(factory, &TESSIL_IID_UNKNOWN, nullptr); }, TESSIL_E_POINTER},
      {"create_instance(NULL, NULL, &out)",
       [&] { return factory->vtbl->create_instance(factory, nullptr, nullptr, &out); }, TESSIL_E_POINTER},
      {"create_instance(NULL, iid, NULL)",
       [&] { return factory->vtbl->create_instance(factory, nullptr, &TESSIL_IID_DISPATCH, nullptr); },
       TESSIL_E_POINTER},
  });
  // The rows never reset out between them, so this looks at what the calls given &out left behind
  // together: it started non-null and must end null, with no object handed back by a refused call.
  EXPECT_EQ(out, nullptr);
}

TEST_F(CNullPointers, TheControlsInterfacesAndTypeInformation) {
  // Same device as in the factory test: its own address is a handy non-null value that a refused
  // call has to replace with null.
  void* out = &out;
  // Four of the rows repeat the null identifier query on different interfaces of the control,
  // because each interface has its own vtbl and so its own query_interface slot to check.
  runCases({
      {"query_interface(NULL, &out)", [&] { return dispatch->vtbl->query_interface(dispatch, nullptr, &out); },
       TESSIL_E_POINTER},
      {"query_interface(iid, NULL)",
       [&] { return dispatch->vtbl->query_interface(dispatch, &TESSIL_IID_DISPATCH, nullptr); }, TESSIL_E_POINTER},
      {"_Curvetta query_interface(NULL, &out)",
       [&] { return curvetta->vtbl->query_interface(curvetta, nullptr, &out); }, TESSIL_E_POINTER},
      {"hosting query_interface(NULL, &out)", [&] { return hosting->vtbl->query_interface(hosting, nullptr, &out); },
       TESSIL_E_POINTER},
      {"error source query_interface(NULL, &out)", [&] { return errors->vtbl->query_interface(errors, nullptr, &out); },
       TESSIL_E_POINTER},
      {"get_type_info_count(NULL)", [&] { return dispatch->vtbl->get_type_info_count(dispatch, nullptr); },
       TESSIL_E_POINTER},
      {"get_type_info(0, 0, NULL)", [&] { return dispatch->vtbl->get_type_info(dispatch, 0, 0, nullptr); },
       TESSIL_E_POINTER},
      {"take_error_info(NULL)", [&] { return errors->vtbl->take_error_info(errors, nullptr); }, TESSIL_E_POINTER},
      // A null site is allowed: it removes the site.
      {"set_site(NULL)", [&] { return hosting->vtbl->set_site(hosting, nullptr); }, TESSIL_S_OK},
  });
  EXPECT_EQ(out, nullptr);
}

TEST_F(CNullPointers, NamesAndInvoke) {
  // Spelled unit by unit with a closing zero: get_ids_of_names receives a count of names but no
  // lengths, so the terminator is what ends a name.
  const tessil_char16 getMaxY[] = {'g', 'e', 't', 'M', 'a', 'x', 'Y', 0};
  const tessil_char16* names[] = {getMaxY};
  const tessil_char16* nullName[] = {nullptr};
  tessil_dispatch_id id = 0;
  // Value-initialised, so the pointer inside is null; setting the tag alone then makes it a
  // by-reference text that refers to nothing.
  tessil_variant argument{};
  argument.tag = TESSIL_VT_TEXT | TESSIL_VT_BYREF;  // a reference to nothing
  tessil_dispatch_parameters nullReference{&argument, nullptr, 1, 0};
  // Claims one argument but has no argument array, unlike nullReference, whose array exists and
  // holds a bad element. The two must give different statuses.
  tessil_dispatch_parameters missingArguments{nullptr, nullptr, 1, 0};
  // 99 cannot be an index into a list of one argument, so finding 0 at the end shows that a call
  // wrote it.
  uint32_t argumentError = 99;
  // Leaves result and exception null and always passes &argumentError, so a row needing that
  // pointer null too has to call invoke itself.
  const auto call = [&](tessil_dispatch_id member, const tessil_guid* reserved, uint16_t flags,
                        tessil_dispatch_parameters* parameters) {
    return dispatch->vtbl->invoke(dispatch, member, reserved, 0, flags, parameters, nullptr, nullptr, &argumentError);
  };
  // The row pairs show which check comes first. setTitle with nullReference gives TESSIL_E_POINTER
  // when the reserved identifier is null, but TESSIL_DISP_E_TYPEMISMATCH with &kZero, so the
  // identifier is judged before the arguments.
  runCases({
      {"get_ids_of_names(NULL reserved)",
       [&] { return dispatch->vtbl->get_ids_of_names(dispatch, nullptr, names, 1, 0, &id); }, TESSIL_E_POINTER},
      {"get_ids_of_names(NULL names)",
       [&] { return dispatch->vtbl->get_ids_of_names(dispatch, &kZero, nullptr, 1, 0, &id); }, TESSIL_E_POINTER},
      {"get_ids_of_names(NULL ids)",
       [&] { return dispatch->vtbl->get_ids_of_names(dispatch, &kZero, names, 1, 0, nullptr); }, TESSIL_E_POINTER},
      {"get_ids_of_names({NULL})",
       [&] { return dispatch->vtbl->get_ids_of_names(dispatch, &kZero, nullName, 1, 0, &id); },
       TESSIL_DISP_E_UNKNOWNNAME},
      {"invoke(getMaxY, NULL reserved)",
       [&] { return call(TESSIL_DISPID_GET_MAX_Y, nullptr, TESSIL_INVOKE_METHOD, nullptr); }, TESSIL_E_POINTER},
      {"invoke(setTitle, NULL reserved)",
       [&] { return call(TESSIL_DISPID_SET_TITLE, nullptr, TESSIL_INVOKE_PROPERTYPUT, &nullReference); },
       TESSIL_E_POINTER},
      // NULL parameters, result, exception and argument error are allowed.
      {"invoke(getMaxY, every optional pointer NULL)",
       [&] {
         // getMaxY takes no arguments, so null parameters stand for an empty list. This also shows
         // that the same member's refusal above came from its null reserved identifier alone.
         return dispatch->vtbl->invoke(dispatch, TESSIL_DISPID_GET_MAX_Y, &kZero, 0, TESSIL_INVOKE_METHOD, nullptr,
                                       nullptr, nullptr, nullptr);
       },
       TESSIL_S_OK},
      {"invoke(setTitle, arguments NULL with a count)",
       [&] { return call(TESSIL_DISPID_SET_TITLE, &kZero, TESSIL_INVOKE_PROPERTYPUT, &missingArguments); },
       TESSIL_E_INVALIDARG},
      {"invoke(setTitle, a by-reference argument to NULL)",
       [&] { return call(TESSIL_DISPID_SET_TITLE, &kZero, TESSIL_INVOKE_PROPERTYPUT, &nullReference); },
       TESSIL_DISP_E_TYPEMISMATCH},
  });
  EXPECT_EQ(argumentError, 0u);  // the by-reference argument was named
  // The same call as the refused ones with no pointer null: it succeeds, so those refusals were
  // not due to the name or the count.
  EXPECT_EQ(dispatch->vtbl->get_ids_of_names(dispatch, &kZero, names, 1, 0, &id), TESSIL_S_OK);
  EXPECT_EQ(id, TESSIL_DISPID_GET_MAX_Y);
}

// Every slot of _Curvetta with each of its pointers NULL in turn, the others valid.
TEST_F(CNullPointers, EveryDualSlot) {
  tessil_curvetta* c = curvetta;
  const auto* v = c->vtbl;
  int32_t color = 0;
  int16_t size = 10, col = 2;
  double a = 0, b = 1, h = 0.5, extent = 0;
  tessil_text title = nullptr;  // the empty text
  tessil_dispatch* records = nullptr;
  // &array is a valid pointer to a null array. That passes the slot's pointer check, and only the
  // member itself can then object to it.
  tessil_array* array = nullptr;
  tessil_variant result{};
  // Pointers are checked before the values behind them: draw_linear(&array, &col, nullptr) answers
  // TESSIL_E_POINTER, while the same null array with a valid result pointer gets as far as the
  // member and answers TESSIL_ERROR_STATUS(9).
  runCases({
      {"set_graph_back_color(NULL)", [&] { return v->set_graph_back_color(c, nullptr); }, TESSIL_E_POINTER},
      {"set_graph_fore_color(NULL)", [&] { return v->set_graph_fore_color(c, nullptr); }, TESSIL_E_POINTER},
      {"set_x_axe_color(NULL)", [&] { return v->set_x_axe_color(c, nullptr); }, TESSIL_E_POINTER},
      {"set_y_axe_color(NULL)", [&] { return v->set_y_axe_color(c, nullptr); }, TESSIL_E_POINTER},
      {"set_axes_font_size(NULL)", [&] { return v->set_axes_font_size(c, nullptr); }, TESSIL_E_POINTER},
      {"set_title(NULL)", [&] { return v->set_title(c, nullptr); }, TESSIL_E_POINTER},
      {"set_title_forecolor(NULL)", [&] { return v->set_title_forecolor(c, nullptr); }, TESSIL_E_POINTER},
      {"set_title_font_size(NULL)", [&] { return v->set_title_font_size(c, nullptr); }, TESSIL_E_POINTER},
      {"draw_from_recordset(NULL, col, result)", [&] { return v->draw_from_recordset(c, nullptr, &col, &result); },
       TESSIL_E_POINTER},
      {"draw_from_recordset(records, NULL, result)",
       [&] { return v->draw_from_recordset(c, &records, nullptr, &result); }, TESSIL_E_POINTER},
      {"draw_from_recordset(records, col, NULL)", [&] { return v->draw_from_recordset(c, &records, &col, nullptr); },
       TESSIL_E_POINTER},
      {"draw_polynomial(NULL, ...)", [&] { return v->draw_polynomial(c, nullptr, &a, &b, &h, &size, &result); },
       TESSIL_E_POINTER},
      {"draw_polynomial(coef, NULL, ...)",
       [&] { return v->draw_polynomial(c, &array, nullptr, &b, &h, &size, &result); }, TESSIL_E_POINTER},
      {"draw_polynomial(..., NULL, h, mx, result)",
       [&] { return v->draw_polynomial(c, &array, &a, nullptr, &h, &size, &result); }, TESSIL_E_POINTER},
      {"draw_polynomial(..., NULL, mx, result)",
       [&] { return v->draw_polynomial(c, &array, &a, &b, nullptr, &size, &result); }, TESSIL_E_POINTER},
      {"draw_polynomial(..., NULL, result)",
       [&] { return v->draw_polynomial(c, &array, &a, &b, &h, nullptr, &result); }, TESSIL_E_POINTER},
      {"draw_polynomial(..., NULL)", [&] { return v->draw_polynomial(c, &array, &a, &b, &h, &size, nullptr); },
       TESSIL_E_POINTER},
      {"draw_linear(NULL, col, result)", [&] { return v->draw_linear(c, nullptr, &col, &result); }, TESSIL_E_POINTER},
      {"draw_linear(tabla, NULL, result)", [&] { return v->draw_linear(c, &array, nullptr, &result); },
       TESSIL_E_POINTER},
      {"draw_linear(tabla, col, NULL)", [&] { return v->draw_linear(c, &array, &col, nullptr); }, TESSIL_E_POINTER},
      {"get_max_x(NULL)", [&] { return v->get_max_x(c, nullptr); }, TESSIL_E_POINTER},
      {"get_max_y(NULL)", [&] { return v->get_max_y(c, nullptr); }, TESSIL_E_POINTER},
      {"get_min_x(NULL)", [&] { return v->get_min_x(c, nullptr); }, TESSIL_E_POINTER},
      {"get_min_y(NULL)", [&] { return v->get_min_y(c, nullptr); }, TESSIL_E_POINTER},
      {"save_graph(NULL, result)", [&] { return v->save_graph(c, nullptr, &result); }, TESSIL_E_POINTER},
      {"save_graph(path, NULL)", [&] { return v->save_graph(c, &title, nullptr); }, TESSIL_E_POINTER},
      // Values behind the pointers that stand for nothing are the member's to judge.
      {"set_title(&NULL text)", [&] { return v->set_title(c, &title); }, TESSIL_S_OK},
      {"draw_linear(&NULL array, col, result)", [&] { return v->draw_linear(c, &array, &col, &result); },
       TESSIL_ERROR_STATUS(9)},
  });
  // A slot refused for a null pointer did nothing; the last draw failed before any extent.
  ASSERT_EQ(v->set_graph_back_color(c, &color), TESSIL_S_OK);
  // Asking for an extent with no finished draw is not an error: the getter succeeds and reports 0.
  ASSERT_EQ(v->get_max_x(c, &extent), TESSIL_S_OK);
  EXPECT_EQ(extent, 0);
}

TEST_F(CNullPointers, TheHelpers) {
  // Null units with a length of 3 leave nothing to copy, so no text is made. With length 0 the
  // null is accepted and gives a real, empty text that the caller must free.
  EXPECT_EQ(textAlloc(nullptr, 3), nullptr);
  tessil_text empty = textAlloc(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(textLength(empty), 0u);
  textFree(empty);
  // A null text counts as empty, with length 0 like the allocated empty one, and freeing it does
  // nothing.
  EXPECT_EQ(textLength(nullptr), 0u);
  textFree(nullptr);
  EXPECT_EQ(arrayCreate(nullptr, 2), nullptr);
  // This and the two clears return nothing to compare, so the check is simply that each one comes
  // back from a null pointer.
  arrayDestroy(nullptr);
  variantClear(nullptr);
  exceptionClear(nullptr);
}

}  // namespace
}  // namespace tessil::testing

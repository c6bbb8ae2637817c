/* The binary interface of the Curvetta component in C (C99): identifiers, status codes, data
 * layouts, interfaces as tables of function pointers, entry points and the helpers that
 * libtessil.so exports, with who owns what in every call. */
#ifndef TESSIL_CURVETTA_C_H
#define TESSIL_CURVETTA_C_H

#include <stdint.h>

#include "tessil/curvetta_members.h"
#include "tessil/dispatch_ids.h"

#ifdef __cplusplus
#define TESSIL_C_BOOL bool
#define TESSIL_C_CONSTANT static constexpr
extern "C" {
#else
#define TESSIL_C_BOOL _Bool
#define TESSIL_C_CONSTANT static const
#endif

/* ---- How a host uses the component ---------------------------------------------------
 *
 * 1. Load libtessil.so (dlopen) and look up DllGetClassObject, or find the library through
 *    the registry by the programmatic identifier "tessil.Curvetta".
 * 2. DllGetClassObject(&TESSIL_CLSID_CURVETTA, &TESSIL_IID_CLASS_FACTORY, &factory), then
 *    factory->vtbl->create_instance(factory, NULL, &TESSIL_IID_DISPATCH, &object). Release
 *    the factory once the control is made.
 * 3. Optionally query TESSIL_IID_CONTROL_HOSTING and call set_site (a host that wants the
 *    warning box and the repaint notices; without a site the box is written to standard
 *    error and answered OK) and resize (twips, 15 a pixel; 6495 x 4710 gives a 368 x 220
 *    plot surface) and show. Neither is needed to draw and save: without a resize the
 *    elements keep the geometry they are created with.
 * 4. Call members: get_ids_of_names then invoke (late binding), or the entries of
 *    tessil_curvetta_vtbl (the dual interface, TESSIL_IID_CURVETTA).
 * 5. Release every interface pointer obtained; once DllCanUnloadNow returns TESSIL_S_OK
 *    the library may be unloaded (dlclose).
 *
 * Threads: a control belongs to the thread that created it. A call from another thread
 * returns TESSIL_RPC_E_WRONG_THREAD and does nothing.
 *
 * Null pointers: a pointer argument must not be NULL unless its function says it may be
 * ("may be NULL"). A required one that is NULL makes the call return TESSIL_E_POINTER and
 * do nothing else (an out pointer that is given is set to NULL, as on every failure).
 *
 * Interface pointers: each interface is a pointer to a struct whose first and only member
 * visible here, vtbl, points at its table of functions; every function takes the interface
 * pointer itself first. Every interface begins with the three functions of tessil_unknown.
 * A pointer handed out (query_interface, DllGetClassObject, create_instance, a variant's
 * dispatch member) carries one reference, which the receiver drops with release. */

/* ---- Identifiers ---------------------------------------------------------------------- */

/** A 128-bit identifier of a class, an interface or a type library. */
typedef struct tessil_guid {
  uint32_t data1;   /* the first 8 hex digits of the text form {XXXXXXXX-...} */
  uint16_t data2;   /* the next 4 */
  uint16_t data3;   /* the next 4 */
  uint8_t data4[8]; /* the last 16, two digits a byte, in order */
} tessil_guid;

/** The class Curvetta, the type library tessil and the interfaces of the component model. */
TESSIL_C_CONSTANT tessil_guid TESSIL_CLSID_CURVETTA = {
    0xA182CE30u, 0x9F18u, 0x4D4Eu, {0x80, 0x13, 0x70, 0xDB, 0xAE, 0x7F, 0x7F, 0x03}};
TESSIL_C_CONSTANT tessil_guid TESSIL_LIBID_TESSIL = {
    0x4C851A1Du, 0x2A5Fu, 0x41B6u, {0x97, 0xE6, 0xC5, 0xB5, 0xD5, 0xCE, 0xAD, 0xAF}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_CURVETTA_EVENTS = {
    0x93F379AFu, 0x9013u, 0x4C51u, {0x98, 0x80, 0x0C, 0xEE, 0x0C, 0xE2, 0xA1, 0x1C}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_UNKNOWN = {
    0x3261D4A3u, 0x52AAu, 0x4587u, {0x97, 0xEC, 0x72, 0x72, 0x74, 0xC6, 0xED, 0xCA}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_DISPATCH = {
    0x575D71ACu, 0x498Du, 0x40E1u, {0x88, 0x9A, 0x1D, 0x96, 0x91, 0x84, 0xE0, 0x3A}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_CLASS_FACTORY = {
    0x21240739u, 0xDED0u, 0x4C51u, {0x95, 0x22, 0x59, 0x31, 0x64, 0xBA, 0x48, 0x48}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_ERROR_SOURCE = {
    0xFE2B8F4Fu, 0xB8A2u, 0x48EFu, {0xA7, 0x4B, 0x12, 0x1B, 0x82, 0x9D, 0x76, 0x85}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_CONTROL_SITE = {
    0x377BCA09u, 0x1ECDu, 0x4435u, {0xA5, 0x95, 0x47, 0xF0, 0x3A, 0xE3, 0x2C, 0x73}};
TESSIL_C_CONSTANT tessil_guid TESSIL_IID_CONTROL_HOSTING = {
    0xD0F89466u, 0x02ABu, 0x4E20u, {0xBA, 0x16, 0x2B, 0x68, 0x8C, 0xD3, 0xF5, 0x56}};

/** The dual interfaces of tessil/curvetta_members.h: TESSIL_IID_CURVETTA for _Curvetta. */
#define TESSIL_C_INTERFACE_ID(TAG, name, Class, Base, c_struct, data1, data2, data3, data4) \
  TESSIL_C_CONSTANT tessil_guid TESSIL_IID_##TAG = {data1, data2, data3, {TESSIL_SCHEMA_OPEN data4}};
TESSIL_CURVETTA_INTERFACES(TESSIL_C_INTERFACE_ID)

/** The programmatic identifier of the class in the registry. */
#define TESSIL_CURVETTA_PROGID "tessil.Curvetta"

/* ---- Status codes --------------------------------------------------------------------- */

/** A call's result: zero or positive is success, negative a failure. */
typedef int32_t tessil_status;

/** True for a status that reports success, and for one that reports a failure. */
#define TESSIL_SUCCEEDED(status) ((tessil_status)(status) >= 0)
#define TESSIL_FAILED(status) ((tessil_status)(status) < 0)

/** The conventional status values of automation hosts. */
#define TESSIL_S_OK ((tessil_status)0)
/** Success with a negative answer (DllCanUnloadNow: not now; take_error_info: none kept). */
#define TESSIL_S_FALSE ((tessil_status)1)
#define TESSIL_E_NOTIMPL ((tessil_status)0x80004001u)
#define TESSIL_E_NOINTERFACE ((tessil_status)0x80004002u)
#define TESSIL_E_POINTER ((tessil_status)0x80004003u)
#define TESSIL_E_FAIL ((tessil_status)0x80004005u)
#define TESSIL_E_UNEXPECTED ((tessil_status)0x8000FFFFu)
#define TESSIL_E_OUTOFMEMORY ((tessil_status)0x8007000Eu)
#define TESSIL_E_INVALIDARG ((tessil_status)0x80070057u)
#define TESSIL_CLASS_E_NOAGGREGATION ((tessil_status)0x80040110u)
#define TESSIL_CLASS_E_CLASSNOTAVAILABLE ((tessil_status)0x80040111u)
#define TESSIL_DISP_E_UNKNOWNINTERFACE ((tessil_status)0x80020001u)
#define TESSIL_DISP_E_MEMBERNOTFOUND ((tessil_status)0x80020003u)
#define TESSIL_DISP_E_PARAMNOTFOUND ((tessil_status)0x80020004u)
#define TESSIL_DISP_E_TYPEMISMATCH ((tessil_status)0x80020005u)
#define TESSIL_DISP_E_UNKNOWNNAME ((tessil_status)0x80020006u)
#define TESSIL_DISP_E_NONAMEDARGS ((tessil_status)0x80020007u)
#define TESSIL_DISP_E_BADVARTYPE ((tessil_status)0x80020008u)
/** The member failed with a runtime error; the exception information describes it. */
#define TESSIL_DISP_E_EXCEPTION ((tessil_status)0x80020009u)
#define TESSIL_DISP_E_OVERFLOW ((tessil_status)0x8002000Au)
#define TESSIL_DISP_E_BADINDEX ((tessil_status)0x8002000Bu)
#define TESSIL_DISP_E_BADPARAMCOUNT ((tessil_status)0x8002000Eu)
#define TESSIL_RPC_E_WRONG_THREAD ((tessil_status)0x8001010Eu)

/** The status a dual-interface entry returns for runtime error `number` (6, 9, 11, 380...),
 *  and the number such a status carries. */
#define TESSIL_ERROR_STATUS(number) ((tessil_status)(0x800A0000u | ((uint32_t)(number)&0xFFFFu)))
#define TESSIL_IS_ERROR_STATUS(status) ((((uint32_t)(status)) & 0xFFFF0000u) == 0x800A0000u)
#define TESSIL_ERROR_NUMBER(status) ((int32_t)(((uint32_t)(status)) & 0xFFFFu))

/* ---- Texts ---------------------------------------------------------------------------- */

/** A UTF-16 code unit. */
typedef uint16_t tessil_char16;

/** A length-prefixed UTF-16 string: the pointer is to the first code unit; the length in
 *  bytes sits as a uint32_t just before it and a zero code unit follows the last one, so a
 *  text reads as a terminated string too. NULL is the empty string. Make texts only with
 *  tessil_text_alloc and free them with tessil_text_free (either side may free one the
 *  other made: both use the C allocator). */
typedef tessil_char16* tessil_text;

/** A new text holding `length` code units copied from `units`; NULL when memory runs out,
 *  or when `units` is NULL with a `length` (it may be NULL for an empty text). The caller
 *  owns it. */
tessil_text tessil_text_alloc(const tessil_char16* units, uint32_t length);
/** Frees a text made by tessil_text_alloc (or handed out by the component); NULL is ignored. */
void tessil_text_free(tessil_text text);
/** The number of code units of a text, read from its prefix; 0 for NULL. */
uint32_t tessil_text_length(const tessil_char16* text);

/* ---- Arrays --------------------------------------------------------------------------- */

/** One dimension of an array: its number of elements and the subscript of its first. */
typedef struct tessil_array_dimension {
  uint32_t element_count; /* elements in this dimension */
  int32_t lower_bound;    /* the subscript of the first */
} tessil_array_dimension;

/** An automation array of doubles (element_tag TESSIL_VT_R8). Elements lie in `data` with
 *  the first subscript varying fastest; dimensions[0] is dimension 1. The point table of
 *  drawLinear has two dimensions: subscript 1 of the first is x and 2 is y; the second
 *  dimension counts the points from its lower bound (points numbered below 1 are ignored).
 *  So with lower bounds 1 the x of point i is data[2 * (i - 1)] and its y the next double.
 *  The coefficients of drawPolynomial are a (degree + 1) x 1 array: element (j + 1, 1) is
 *  the coefficient of x to the power j. */
typedef struct tessil_array {
  uint16_t dimension_count;           /* 2 for a point table */
  uint16_t element_tag;               /* TESSIL_VT_R8 */
  uint32_t element_size;              /* sizeof(double) */
  uint32_t lock_count;                /* 0 */
  uint32_t reserved;                  /* 0 */
  void* data;                         /* the elements, first subscript fastest */
  tessil_array_dimension* dimensions; /* dimension_count entries */
} tessil_array;

/** A new array of doubles, all 0, with `dimension_count` dimensions copied from
 *  `dimensions`; NULL when memory runs out or the size cannot be represented, or when
 *  `dimensions` is NULL with a count (it may be NULL with none). The caller owns it (one
 *  allocation holds header, dimensions and elements). */
tessil_array* tessil_array_create_double(const tessil_array_dimension* dimensions, uint16_t dimension_count);
/** Frees an array made by tessil_array_create_double or handed out by the component; NULL
 *  is ignored. */
void tessil_array_destroy(tessil_array* array);

/* ---- Variants ------------------------------------------------------------------------- */

/** Variant tags, the conventional automation numbering. */
#define TESSIL_VT_EMPTY 0
#define TESSIL_VT_NULL 1
#define TESSIL_VT_I2 2 /* int16_t */
#define TESSIL_VT_I4 3 /* int32_t */
#define TESSIL_VT_R4 4 /* float */
#define TESSIL_VT_R8 5 /* double */
#define TESSIL_VT_TEXT 8
#define TESSIL_VT_DISPATCH 9
#define TESSIL_VT_ERROR 10
#define TESSIL_VT_BOOL 11    /* int16_t: 0 false, -1 true */
#define TESSIL_VT_VARIANT 12 /* only with TESSIL_VT_BYREF */
#define TESSIL_VT_UNKNOWN 13
/** Flags of a tag: an array of that element type; a pointer to a value of that type. */
#define TESSIL_VT_ARRAY 0x2000
#define TESSIL_VT_BYREF 0x4000

struct tessil_unknown;
struct tessil_dispatch;

/** A tagged value, 16 bytes. Without TESSIL_VT_BYREF in the tag the variant owns what it
 *  holds (a text, an array, a counted interface pointer) and tessil_variant_clear frees or
 *  releases it. With TESSIL_VT_BYREF the matching pointer member is used and the value
 *  belongs to whoever it points into; clearing such a variant frees nothing. */
typedef struct tessil_variant {
  uint16_t tag;         /* a TESSIL_VT_ value, with TESSIL_VT_ARRAY or TESSIL_VT_BYREF */
  uint16_t reserved[3]; /* 0 */
  union {
    int16_t integer;
    int32_t long_integer;
    float single;
    double real;
    int16_t boolean;
    tessil_status error;
    tessil_text text;
    struct tessil_dispatch* dispatch;
    struct tessil_unknown* unknown;
    tessil_array* array;
    int16_t* integer_reference;
    int32_t* long_reference;
    float* single_reference;
    double* real_reference;
    int16_t* boolean_reference;
    tessil_text* text_reference;
    struct tessil_dispatch** dispatch_reference;
    struct tessil_unknown** unknown_reference;
    tessil_array** array_reference;
    struct tessil_variant* variant_reference;
  } value;
} tessil_variant;

/** Frees (or releases) what the variant owns and leaves it Empty (tag 0); NULL is ignored. */
void tessil_variant_clear(tessil_variant* variant);

/* ---- Exception information ------------------------------------------------------------ */

/** What a member that failed with a runtime error reports. The texts belong to whoever the
 *  structure was filled for, who frees them with tessil_exception_info_clear. */
typedef struct tessil_exception_info {
  /** The runtime error number (6 "Overflow", 9 "Subscript out of range", 11 "Division by
   *  zero", 13 "Type mismatch", 380 "Invalid property value", the file errors...). */
  int32_t number;
  /** TESSIL_ERROR_STATUS(number): what the member's dual entry returns. */
  tessil_status status;
  /** The component that raised the error ("tessil"). */
  tessil_text source;
  /** What went wrong ("Division by zero", a file's name, a database's message). */
  tessil_text description;
} tessil_exception_info;

/** Frees the two texts and zeroes the structure; NULL is ignored. */
void tessil_exception_info_clear(tessil_exception_info* info);

/* ---- Interfaces ----------------------------------------------------------------------- */

/** A member's dispatch identifier. */
typedef int32_t tessil_dispatch_id;

/** The identifier get_ids_of_names gives a name it does not know. */
#define TESSIL_DISPID_UNKNOWN (-1)
/** The named argument that marks the value of a property put. */
#define TESSIL_DISPID_PROPERTYPUT (-3)

/* The dispatch identifiers of the members, TESSIL_DISPID_<MEMBER>, are in
 * tessil/dispatch_ids.h. */

/** How invoke calls a member: a method (or a method by name, TESSIL_INVOKE_METHOD |
 *  TESSIL_INVOKE_PROPERTYGET), or a property put, whose value is the one argument. */
#define TESSIL_INVOKE_METHOD 1
#define TESSIL_INVOKE_PROPERTYGET 2
#define TESSIL_INVOKE_PROPERTYPUT 4

/** The arguments of one invoke, LAST ARGUMENT FIRST: arguments[0] is the last parameter. A
 *  property put passes its value as the one argument, named TESSIL_DISPID_PROPERTYPUT or
 *  unnamed. */
typedef struct tessil_dispatch_parameters {
  tessil_variant* arguments;              /* argument_count variants, the last argument first */
  tessil_dispatch_id* named_argument_ids; /* NULL, or TESSIL_DISPID_PROPERTYPUT for a put */
  uint32_t argument_count;
  uint32_t named_argument_count; /* 0, or 1 for a property put's value */
} tessil_dispatch_parameters;

/** Type information is reachable through get_type_info; this header leaves its functions
 *  opaque (the dispatch identifiers above are all a host needs). */
typedef struct tessil_type_info tessil_type_info;

typedef struct tessil_unknown tessil_unknown;
typedef struct tessil_unknown_vtbl {
  /** Stores in *object the object's interface `id`, with a reference the caller releases,
   *  or NULL with TESSIL_E_NOINTERFACE. Neither `id` nor `object` may be NULL. */
  tessil_status (*query_interface)(tessil_unknown* self, const tessil_guid* id, void** object);
  /** Adds a reference; returns the new count (for diagnostics only). */
  uint32_t (*add_ref)(tessil_unknown* self);
  /** Drops a reference; the object goes with the last one. */
  uint32_t (*release)(tessil_unknown* self);
} tessil_unknown_vtbl;
struct tessil_unknown {
  const tessil_unknown_vtbl* vtbl;
};

typedef struct tessil_dispatch tessil_dispatch;
typedef struct tessil_dispatch_vtbl {
  /* tessil_unknown_vtbl's three functions first, then this interface's own. */
  tessil_status (*query_interface)(tessil_dispatch* self, const tessil_guid* id, void** object);
  uint32_t (*add_ref)(tessil_dispatch* self);
  uint32_t (*release)(tessil_dispatch* self);
  /** *count = 1: the control offers type information. `count` may not be NULL. */
  tessil_status (*get_type_info_count)(tessil_dispatch* self, uint32_t* count);
  /** The type information of the dispatch interface (index 0), counted; `info` may not be
   *  NULL. */
  tessil_status (*get_type_info)(tessil_dispatch* self, uint32_t index, uint32_t locale, tessil_type_info** info);
  /** The identifiers of a member name (names[0]) and its parameter names (the rest),
   *  compared without regard to case; TESSIL_DISP_E_UNKNOWNNAME with TESSIL_DISPID_UNKNOWN
   *  in place when any is not known (a NULL name is not known). `reserved` points at an
   *  all-zero identifier and may not be NULL; `names` and `ids` may be NULL only when
   *  `count` is 0. The names (terminated UTF-16) stay the caller's. */
  tessil_status (*get_ids_of_names)(tessil_dispatch* self, const tessil_guid* reserved,
                                    const tessil_char16* const* names, uint32_t count, uint32_t locale,
                                    tessil_dispatch_id* ids);
  /** Calls member `member`.
   *  - `reserved` points at an all-zero identifier and may not be NULL; `locale` is ignored.
   *  - `parameters` is only read: the arguments STAY THE CALLER'S. The member neither
   *    frees nor changes them, nor writes through by-reference ones; the caller clears
   *    them after the call, whatever it returned. May be NULL for no arguments; its
   *    `arguments` may be NULL only with no arguments and `named_argument_ids` only with
   *    no named ones (TESSIL_E_INVALIDARG otherwise). A by-reference argument whose
   *    pointer is NULL is one that cannot be converted (TESSIL_DISP_E_TYPEMISMATCH).
   *  - `result` (may be NULL): on success a member that has a result stores it there,
   *    overwriting what was there without freeing it (so pass an Empty variant), and the
   *    caller owns it (tessil_variant_clear). Otherwise, and on every failure, it is left
   *    as it was.
   *  - `exception` (may be NULL): on TESSIL_DISP_E_EXCEPTION it is overwritten (it need not
   *    be initialised) with the runtime error, and the caller frees its texts with
   *    tessil_exception_info_clear; on any other status it is left as it was.
   *  - `argument_error` (may be NULL): on TESSIL_DISP_E_TYPEMISMATCH and TESSIL_DISP_E_OVERFLOW
   *    the index in parameters->arguments of the argument that could not be converted.
   *  What the member did before a failure stays done. */
  tessil_status (*invoke)(tessil_dispatch* self, tessil_dispatch_id member, const tessil_guid* reserved,
                          uint32_t locale, uint16_t flags, tessil_dispatch_parameters* parameters,
                          tessil_variant* result, tessil_exception_info* exception, uint32_t* argument_error);
} tessil_dispatch_vtbl;
struct tessil_dispatch {
  const tessil_dispatch_vtbl* vtbl;
};

/** _Curvetta, the dual interface (TESSIL_IID_CURVETTA), and each interface that extends it:
 *  struct tessil_curvetta and its table tessil_curvetta_vtbl hold the functions of
 *  tessil_unknown_vtbl and of tessil_dispatch_vtbl, as there, then one slot for each member
 *  row of tessil/curvetta_members.h, in that order, named by the row's c_name:
 *    tessil_status (*c_name)(tessil_curvetta* self, TYPE* parameter..., RESULT* result);
 *  Every parameter is a pointer to a value the caller keeps and the member only reads:
 *  COLOR is an int32_t 0x00BBGGRR value (or a system colour 0x800000NN), SHORT an int16_t
 *  (font sizes in points), DOUBLE a double, TEXT a tessil_text (UTF-16), RECORDSET a
 *  tessil_dispatch* recordset object, DOUBLE_ARRAY a tessil_array* as described above. A
 *  result comes back in the last parameter as invoke's does: a tessil_variant (Empty for
 *  the drawing members and save_graph) or a double (the stored extents, which cannot
 *  fail). None of the pointers may be NULL: a NULL one gives TESSIL_E_POINTER and the
 *  member does nothing. A member that fails returns TESSIL_ERROR_STATUS(number); the
 *  control's error source (TESSIL_IID_ERROR_SOURCE) then holds the description. For
 *  _Curvetta the slots are:
 *    set_graph_back_color, set_graph_fore_color, set_x_axe_color, set_y_axe_color (COLOR),
 *    set_axes_font_size (SHORT), set_title (TEXT), set_title_forecolor (COLOR),
 *    set_title_font_size (SHORT), draw_from_recordset (RECORDSET records, SHORT col,
 *    VARIANT), draw_polynomial (DOUBLE_ARRAY coef, DOUBLE a, b, h, SHORT mx, VARIANT),
 *    draw_linear (DOUBLE_ARRAY tabla, SHORT col, VARIANT), get_max_x, get_max_y,
 *    get_min_x, get_min_y (DOUBLE), save_graph (TEXT path, VARIANT: a 24-bit BMP file). */
#define TESSIL_C_PARAMETER_COLOR int32_t
#define TESSIL_C_PARAMETER_SHORT int16_t
#define TESSIL_C_PARAMETER_DOUBLE double
#define TESSIL_C_PARAMETER_TEXT tessil_text
#define TESSIL_C_PARAMETER_RECORDSET tessil_dispatch*
#define TESSIL_C_PARAMETER_DOUBLE_ARRAY tessil_array*
#define TESSIL_C_PARAMETER(TYPE, name) , TESSIL_C_PARAMETER_##TYPE* name
#define TESSIL_C_RESULT_NONE
#define TESSIL_C_RESULT_VARIANT , tessil_variant* result
#define TESSIL_C_RESULT_DOUBLE , double* result
#define TESSIL_C_SLOT(Self, tag, name, Name, NAME, c_name, id, KIND, RESULT, doc, parameters) \
  tessil_status (*c_name)(Self * self parameters TESSIL_C_RESULT_##RESULT);
#define TESSIL_C_INTERFACE(TAG, name, Class, Base, c_struct, data1, data2, data3, data4)                               \
  typedef struct c_struct c_struct;                                                                                    \
  typedef struct c_struct##_vtbl {                                                                                     \
    tessil_status (*query_interface)(c_struct * self, const tessil_guid* id, void** object);                           \
    uint32_t (*add_ref)(c_struct * self);                                                                              \
    uint32_t (*release)(c_struct * self);                                                                              \
    tessil_status (*get_type_info_count)(c_struct * self, uint32_t* count);                                            \
    tessil_status (*get_type_info)(c_struct * self, uint32_t index, uint32_t locale, tessil_type_info** info);         \
    tessil_status (*get_ids_of_names)(c_struct * self, const tessil_guid* reserved, const tessil_char16* const* names, \
                                      uint32_t count, uint32_t locale, tessil_dispatch_id* ids);                       \
    tessil_status (*invoke)(c_struct * self, tessil_dispatch_id member, const tessil_guid* reserved, uint32_t locale,  \
                            uint16_t flags, tessil_dispatch_parameters* parameters, tessil_variant* result,            \
                            tessil_exception_info* exception, uint32_t* argument_error);                               \
    TESSIL_##TAG##_ALL_MEMBERS(TESSIL_C_SLOT, TESSIL_C_PARAMETER, c_struct)                                            \
  } c_struct##_vtbl;                                                                                                   \
  struct c_struct {                                                                                                    \
    const c_struct##_vtbl* vtbl;                                                                                       \
  };
/* TESSIL_C_INTERFACE(...) expands one row of TESSIL_CURVETTA_INTERFACES into its structure
 * and table; it stays defined, as do the slot and parameter expansions it uses. */
TESSIL_CURVETTA_INTERFACES(TESSIL_C_INTERFACE)

/** Creates instances of Curvetta. */
typedef struct tessil_class_factory tessil_class_factory;
typedef struct tessil_class_factory_vtbl {
  /* tessil_unknown_vtbl's three functions first, then this interface's own. */
  tessil_status (*query_interface)(tessil_class_factory* self, const tessil_guid* id, void** object);
  uint32_t (*add_ref)(tessil_class_factory* self);
  uint32_t (*release)(tessil_class_factory* self);
  /** A new control, queried for interface `id` (counted); `outer` must be NULL, `id` and
   *  `object` may not be. */
  tessil_status (*create_instance)(tessil_class_factory* self, tessil_unknown* outer, const tessil_guid* id,
                                   void** object);
  /** Keeps the library loaded while locked. */
  tessil_status (*lock_server)(tessil_class_factory* self, TESSIL_C_BOOL lock);
} tessil_class_factory_vtbl;
struct tessil_class_factory {
  const tessil_class_factory_vtbl* vtbl;
};

/** The description of the control's last failure through the dual interface. */
typedef struct tessil_error_source tessil_error_source;
typedef struct tessil_error_source_vtbl {
  /* tessil_unknown_vtbl's three functions first, then this interface's own. */
  tessil_status (*query_interface)(tessil_error_source* self, const tessil_guid* id, void** object);
  uint32_t (*add_ref)(tessil_error_source* self);
  uint32_t (*release)(tessil_error_source* self);
  /** Moves the last failure into *info, which the caller then frees with
   *  tessil_exception_info_clear; TESSIL_S_FALSE, leaving *info as it was, when none is kept.
   *  `info` may not be NULL. */
  tessil_status (*take_error_info)(tessil_error_source* self, tessil_exception_info* info);
} tessil_error_source_vtbl;
struct tessil_error_source {
  const tessil_error_source_vtbl* vtbl;
};

/** What a host may offer its control (TESSIL_IID_CONTROL_SITE): a host implements it as a
 *  struct whose first member points at such a table. The control keeps a reference while
 *  the site is set. The texts it passes are the control's, valid during the call only. */
typedef struct tessil_control_site tessil_control_site;
typedef struct tessil_control_site_vtbl {
  /* tessil_unknown_vtbl's three functions first, then this interface's own. */
  tessil_status (*query_interface)(tessil_control_site* self, const tessil_guid* id, void** object);
  uint32_t (*add_ref)(tessil_control_site* self);
  uint32_t (*release)(tessil_control_site* self);
  /** Shows a modal message box (terminated UTF-16); returns the button pressed (1 = OK). */
  int32_t (*show_message)(tessil_control_site* self, const tessil_char16* text, int32_t style,
                          const tessil_char16* caption);
  /** The plot surface was cleared. */
  void (*surface_cleared)(tessil_control_site* self);
  /** A segment was drawn on the plot surface, in its drawing units. */
  void (*line_drawn)(tessil_control_site* self, float x1, float y1, float x2, float y2);
  /** The plot surface repainted; the pixel rectangle of it that changed. */
  void (*surface_refreshed)(tessil_control_site* self, int32_t left, int32_t top, int32_t width, int32_t height);
} tessil_control_site_vtbl;
struct tessil_control_site {
  const tessil_control_site_vtbl* vtbl;
};

/** The host's side of an embedded control (TESSIL_IID_CONTROL_HOSTING). A failing call
 *  returns an error status; the error source describes it. */
typedef struct tessil_control_hosting tessil_control_hosting;
typedef struct tessil_control_hosting_vtbl {
  /* tessil_unknown_vtbl's three functions first, then this interface's own. */
  tessil_status (*query_interface)(tessil_control_hosting* self, const tessil_guid* id, void** object);
  uint32_t (*add_ref)(tessil_control_hosting* self);
  uint32_t (*release)(tessil_control_hosting* self);
  /** Installs the site (NULL removes it). */
  tessil_status (*set_site)(tessil_control_hosting* self, tessil_control_site* site);
  /** Gives the control its outer size in twips and runs its layout. */
  tessil_status (*resize)(tessil_control_hosting* self, float width, float height);
  /** The show event. */
  tessil_status (*show)(tessil_control_hosting* self);
  /** The decimal separator the control writes numbers with. */
  tessil_status (*set_decimal_separator)(tessil_control_hosting* self, tessil_char16 separator);
} tessil_control_hosting_vtbl;
struct tessil_control_hosting {
  const tessil_control_hosting_vtbl* vtbl;
};

/* ---- Entry points of libtessil.so ----------------------------------------------------- */

/** Writes the registration of the class and its type library into the registry. */
tessil_status DllRegisterServer(void);
/** Removes it. */
tessil_status DllUnregisterServer(void);
/** The class factory of `class_id` (TESSIL_CLSID_CURVETTA), queried for `interface_id`;
 *  TESSIL_CLASS_E_CLASSNOTAVAILABLE for any other class. None of the three may be NULL. */
tessil_status DllGetClassObject(const tessil_guid* class_id, const tessil_guid* interface_id, void** object);
/** TESSIL_S_OK when no control, factory or lock of the library is alive, TESSIL_S_FALSE
 *  otherwise. */
tessil_status DllCanUnloadNow(void);

/** The same, as pointer types for a host that looks them up with dlsym. */
typedef tessil_status (*tessil_register_server_entry)(void);
typedef tessil_status (*tessil_get_class_object_entry)(const tessil_guid* class_id, const tessil_guid* interface_id,
                                                       void** object);
typedef tessil_status (*tessil_can_unload_now_entry)(void);

#ifdef __cplusplus
}
#endif

#endif /* TESSIL_CURVETTA_C_H */

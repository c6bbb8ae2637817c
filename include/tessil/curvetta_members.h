/* The members of the Curvetta control, each written once. The dispatch identifiers
 * (tessil/dispatch_ids.h), the dual interfaces in C++ (tessil/curvetta.h) and in C
 * (tessil/curvetta_c.h), the type library, the member table and the component object's
 * slots are all expanded from these rows, so they cannot drift apart. C99 and C++ alike.
 *
 * TESSIL_CURVETTA_INTERFACES(INTERFACE) lists the dual interfaces, each extending the one
 * before it (the first extends the dispatch interface):
 *   INTERFACE(TAG, "name", CppClass, CppBase, c_struct, data1, data2, data3, (data4...))
 * TAG is what member rows name the interface by; the identifier's fields are those of
 * tessil_guid.
 *
 * TESSIL_<TAG>_MEMBERS(MEMBER, PARAMETER, CONTEXT) lists the members the interface TAG adds,
 * in slot order (which is also the type library's order), one row each:
 *   MEMBER(CONTEXT, TAG, name, Name, NAME, c_name, dispatch_id, KIND, RESULT, "doc",
 *          PARAMETER(TYPE, name)...)
 * - name is the member's name as hosts call it; Name, NAME and c_name spell it for
 *   tessil::dispid::kName, TESSIL_DISPID_NAME and the C slot c_name.
 * - KIND is METHOD, PROPERTY_PUT or PROPERTY_GET.
 * - RESULT is NONE (a property put), VARIANT or DOUBLE: what comes back in the slot's last
 *   parameter and from invoke.
 * - The parameters follow with no commas between them; TYPE is COLOR (a 32-bit colour
 *   value), SHORT (a 16-bit integer), DOUBLE, TEXT, RECORDSET (a recordset object) or
 *   DOUBLE_ARRAY. Every parameter is passed by reference.
 * - CONTEXT is handed to every MEMBER as it was given, for expansions that need to know
 *   where they are (the C structure a slot belongs to).
 *
 * TESSIL_<TAG>_ALL_MEMBERS lists the rows of TAG and of every interface it extends, in slot
 * order; TESSIL_MEMBERS lists every row.
 *
 * A further interface, say _Curvetta2, is four lines here: its INTERFACE row after the
 * last one (a fresh identifier, CppBase the class of the interface before it), its
 * TESSIL_CURVETTA2_MEMBERS rows, TESSIL_CURVETTA2_ALL_MEMBERS as the last interface's
 * ALL_MEMBERS followed by its own, and TESSIL_MEMBERS made TESSIL_CURVETTA2_ALL_MEMBERS.
 * The C structure tessil_curvetta2, TESSIL_IID_CURVETTA2, the C++ class, the component's
 * answer to the new identifier and the type library's entry then follow. Identifiers of an
 * interface's members are never reused, and rows are never moved or removed once
 * released: hosts are built against their slots. */
#ifndef TESSIL_CURVETTA_MEMBERS_H
#define TESSIL_CURVETTA_MEMBERS_H

#define TESSIL_CURVETTA_INTERFACES(INTERFACE)                                                                   \
  INTERFACE(CURVETTA, "_Curvetta", CurvettaInterface, platform::Dispatch, tessil_curvetta, 0xF174BC4Fu, 0xC118u, \
            0x4F07u, (0xAB, 0x8A, 0x67, 0xB2, 0xA7, 0x0D, 0xD3, 0x2B))

#define TESSIL_CURVETTA_MEMBERS(MEMBER, PARAMETER, CONTEXT)                                                               \
  MEMBER(CONTEXT, CURVETTA, setGraphBackColor, SetGraphBackColor, SET_GRAPH_BACK_COLOR, set_graph_back_color, 0x68030007,    \
         PROPERTY_PUT, NONE, "Sets the plot surface's background colour.", PARAMETER(COLOR, color))                  \
  MEMBER(CONTEXT, CURVETTA, setGraphForeColor, SetGraphForeColor, SET_GRAPH_FORE_COLOR, set_graph_fore_color, 0x68030006,    \
         PROPERTY_PUT, NONE, "Sets the colour the curve is drawn in.", PARAMETER(COLOR, color))                      \
  MEMBER(CONTEXT, CURVETTA, setXAxeColor, SetXAxeColor, SET_X_AXE_COLOR, set_x_axe_color, 0x68030005, PROPERTY_PUT, NONE,    \
         "Sets the colour of the x tick labels.", PARAMETER(COLOR, color))                                           \
  MEMBER(CONTEXT, CURVETTA, setYAxeColor, SetYAxeColor, SET_Y_AXE_COLOR, set_y_axe_color, 0x68030004, PROPERTY_PUT, NONE,    \
         "Sets the colour of the y tick labels.", PARAMETER(COLOR, color))                                           \
  MEMBER(CONTEXT, CURVETTA, setAxesFontSize, SetAxesFontSize, SET_AXES_FONT_SIZE, set_axes_font_size, 0x68030003,            \
         PROPERTY_PUT, NONE, "Sets the tick labels' font size in points.", PARAMETER(SHORT, size))                   \
  MEMBER(CONTEXT, CURVETTA, setTitle, SetTitle, SET_TITLE, set_title, 0x68030002, PROPERTY_PUT, NONE,                        \
         "Sets the chart's title.", PARAMETER(TEXT, title))                                                          \
  MEMBER(CONTEXT, CURVETTA, setTitleForecolor, SetTitleForecolor, SET_TITLE_FORECOLOR, set_title_forecolor, 0x68030001,      \
         PROPERTY_PUT, NONE, "Sets the title's colour.", PARAMETER(COLOR, color))                                    \
  MEMBER(CONTEXT, CURVETTA, setTitleFontSize, SetTitleFontSize, SET_TITLE_FONT_SIZE, set_title_font_size, 0x68030000,        \
         PROPERTY_PUT, NONE, "Sets the title's font size in points.", PARAMETER(SHORT, size))                        \
  MEMBER(CONTEXT, CURVETTA, drawFromRecordset, DrawFromRecordset, DRAW_FROM_RECORDSET, draw_from_recordset, 0x60030008,      \
         METHOD, VARIANT, "Draws column col of a recordset against its first column.",                               \
         PARAMETER(RECORDSET, records) PARAMETER(SHORT, col))                                                        \
  MEMBER(CONTEXT, CURVETTA, drawPolynomial, DrawPolynomial, DRAW_POLYNOMIAL, draw_polynomial, 0x60030009, METHOD, VARIANT,   \
         "Draws the polynomial of coefficients coef from a to b in steps of h.",                                     \
         PARAMETER(DOUBLE_ARRAY, coef) PARAMETER(DOUBLE, a) PARAMETER(DOUBLE, b) PARAMETER(DOUBLE, h)                \
             PARAMETER(SHORT, mx))                                                                                   \
  MEMBER(CONTEXT, CURVETTA, drawLinear, DrawLinear, DRAW_LINEAR, draw_linear, 0x6003000A, METHOD, VARIANT,                   \
         "Draws column col of a table of points against its first column.",                                          \
         PARAMETER(DOUBLE_ARRAY, tabla) PARAMETER(SHORT, col))                                                       \
  MEMBER(CONTEXT, CURVETTA, getMaxX, GetMaxX, GET_MAX_X, get_max_x, 0x6003000C, METHOD, DOUBLE,                              \
         "The largest x of the last drawing.", )                                                                     \
  MEMBER(CONTEXT, CURVETTA, getMaxY, GetMaxY, GET_MAX_Y, get_max_y, 0x6003000D, METHOD, DOUBLE,                              \
         "The largest y of the last drawing, with the headroom added.", )                                            \
  MEMBER(CONTEXT, CURVETTA, getMinX, GetMinX, GET_MIN_X, get_min_x, 0x6003000E, METHOD, DOUBLE,                              \
         "The smallest x of the last drawing.", )                                                                    \
  MEMBER(CONTEXT, CURVETTA, getMinY, GetMinY, GET_MIN_Y, get_min_y, 0x6003000F, METHOD, DOUBLE,                              \
         "The smallest y of the last drawing.", )                                                                    \
  MEMBER(CONTEXT, CURVETTA, saveGraph, SaveGraph, SAVE_GRAPH, save_graph, 0x60030012, METHOD, VARIANT,                       \
         "Saves the plot surface as a BMP file.", PARAMETER(TEXT, path))

#define TESSIL_CURVETTA_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_CURVETTA_MEMBERS(MEMBER, PARAMETER, CONTEXT)

#define TESSIL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_CURVETTA_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT)

/* Expansion helpers: a parameter or row left out, and a parenthesized list opened. */
#define TESSIL_SCHEMA_NOTHING(...)
#define TESSIL_SCHEMA_OPEN(...) __VA_ARGS__

#endif

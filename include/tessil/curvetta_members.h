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

/* The rows are a table, one member a row: the formatter leaves them as written. */
/* clang-format off */
#define TESSIL_CURVETTA_INTERFACES(INTERFACE)                                                                   \
  INTERFACE(CURVETTA, "_Curvetta", CurvettaInterface, platform::Dispatch, tessil_curvetta, 0xF174BC4Fu, 0xC118u, \
            0x4F07u, (0xAB, 0x8A, 0x67, 0xB2, 0xA7, 0x0D, 0xD3, 0x2B))                                          \
  INTERFACE(CURVETTA2, "_Curvetta2", Curvetta2Interface, CurvettaInterface, tessil_curvetta2, 0x21AEE65Fu, 0x9B0Du, \
            0x430Cu, (0x92, 0x47, 0x09, 0x7A, 0xA1, 0x54, 0x01, 0x5B))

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

/* _Curvetta2: the chart of several series, with axis titles, a legend, round, log and time
 * ticks, a grid, gaps and a view. Flags are SHORT (0 false, any other true). */
#define TESSIL_CURVETTA2_MEMBERS(MEMBER, PARAMETER, CONTEXT) \
  MEMBER(CONTEXT, CURVETTA2, addSeries, AddSeries, ADD_SERIES, add_series, 0x60030100, METHOD, VARIANT, "Draws one more series over the chart, named name.", PARAMETER(DOUBLE_ARRAY, tabla) PARAMETER(TEXT, name)) \
  MEMBER(CONTEXT, CURVETTA2, clearSeries, ClearSeries, CLEAR_SERIES, clear_series, 0x60030101, METHOD, VARIANT, "Removes every series, leaving the chart as after creation.", ) \
  MEMBER(CONTEXT, CURVETTA2, getSeriesCount, GetSeriesCount, GET_SERIES_COUNT, get_series_count, 0x60030102, METHOD, VARIANT, "The number of series drawn.", ) \
  MEMBER(CONTEXT, CURVETTA2, setSeriesColor, SetSeriesColor, SET_SERIES_COLOR, set_series_color, 0x60030103, METHOD, VARIANT, "Sets the colour of the series at index (from 0).", PARAMETER(SHORT, index) PARAMETER(COLOR, color)) \
  MEMBER(CONTEXT, CURVETTA2, getSeriesColor, GetSeriesColor, GET_SERIES_COLOR, get_series_color, 0x60030104, METHOD, VARIANT, "The colour the series at index (from 0) is drawn in.", PARAMETER(SHORT, index)) \
  MEMBER(CONTEXT, CURVETTA2, getSeriesName, GetSeriesName, GET_SERIES_NAME, get_series_name, 0x60030105, METHOD, VARIANT, "The name of the series at index (from 0).", PARAMETER(SHORT, index)) \
  MEMBER(CONTEXT, CURVETTA2, addSeriesFromRecordset, AddSeriesFromRecordset, ADD_SERIES_FROM_RECORDSET, add_series_from_recordset, 0x60030106, METHOD, VARIANT, "Draws column col of a recordset as one more series, named name.", PARAMETER(RECORDSET, records) PARAMETER(SHORT, col) PARAMETER(TEXT, name)) \
  MEMBER(CONTEXT, CURVETTA2, setXAxisTitle, SetXAxisTitle, SET_X_AXIS_TITLE, set_x_axis_title, 0x68030100, PROPERTY_PUT, NONE, "Sets the title under the x labels.", PARAMETER(TEXT, text)) \
  MEMBER(CONTEXT, CURVETTA2, getXAxisTitle, GetXAxisTitle, GET_X_AXIS_TITLE, get_x_axis_title, 0x60030107, METHOD, VARIANT, "The title under the x labels.", ) \
  MEMBER(CONTEXT, CURVETTA2, setYAxisTitle, SetYAxisTitle, SET_Y_AXIS_TITLE, set_y_axis_title, 0x68030101, PROPERTY_PUT, NONE, "Sets the title left of the y labels, read upwards.", PARAMETER(TEXT, text)) \
  MEMBER(CONTEXT, CURVETTA2, getYAxisTitle, GetYAxisTitle, GET_Y_AXIS_TITLE, get_y_axis_title, 0x60030108, METHOD, VARIANT, "The title left of the y labels.", ) \
  MEMBER(CONTEXT, CURVETTA2, setShowLegend, SetShowLegend, SET_SHOW_LEGEND, set_show_legend, 0x68030102, PROPERTY_PUT, NONE, "Shows (non-zero) or hides (0) the legend.", PARAMETER(SHORT, show)) \
  MEMBER(CONTEXT, CURVETTA2, getShowLegend, GetShowLegend, GET_SHOW_LEGEND, get_show_legend, 0x60030109, METHOD, VARIANT, "Whether the legend is shown.", ) \
  MEMBER(CONTEXT, CURVETTA2, setTickStyle, SetTickStyle, SET_TICK_STYLE, set_tick_style, 0x68030103, PROPERTY_PUT, NONE, "Sets the ticks: 0 the five fixed labels, 1 round numbers.", PARAMETER(SHORT, style)) \
  MEMBER(CONTEXT, CURVETTA2, getTickStyle, GetTickStyle, GET_TICK_STYLE, get_tick_style, 0x6003010A, METHOD, VARIANT, "The tick style, 0 or 1.", ) \
  MEMBER(CONTEXT, CURVETTA2, setShowGrid, SetShowGrid, SET_SHOW_GRID, set_show_grid, 0x68030104, PROPERTY_PUT, NONE, "Draws (non-zero) or leaves out (0) the grid.", PARAMETER(SHORT, show)) \
  MEMBER(CONTEXT, CURVETTA2, getShowGrid, GetShowGrid, GET_SHOW_GRID, get_show_grid, 0x6003010B, METHOD, VARIANT, "Whether the grid is drawn.", ) \
  MEMBER(CONTEXT, CURVETTA2, setYHeadroom, SetYHeadroom, SET_Y_HEADROOM, set_y_headroom, 0x68030105, PROPERTY_PUT, NONE, "Sets what the fixed ticks add to the largest y.", PARAMETER(DOUBLE, value)) \
  MEMBER(CONTEXT, CURVETTA2, getYHeadroom, GetYHeadroom, GET_Y_HEADROOM, get_y_headroom, 0x6003010C, METHOD, DOUBLE, "What the fixed ticks add to the largest y.", ) \
  MEMBER(CONTEXT, CURVETTA2, setXScale, SetXScale, SET_X_SCALE, set_x_scale, 0x68030106, PROPERTY_PUT, NONE, "Sets the x scale: 0 linear, 1 logarithmic.", PARAMETER(SHORT, scale)) \
  MEMBER(CONTEXT, CURVETTA2, getXScale, GetXScale, GET_X_SCALE, get_x_scale, 0x6003010D, METHOD, VARIANT, "The x scale, 0 or 1.", ) \
  MEMBER(CONTEXT, CURVETTA2, setYScale, SetYScale, SET_Y_SCALE, set_y_scale, 0x68030107, PROPERTY_PUT, NONE, "Sets the y scale: 0 linear, 1 logarithmic.", PARAMETER(SHORT, scale)) \
  MEMBER(CONTEXT, CURVETTA2, getYScale, GetYScale, GET_Y_SCALE, get_y_scale, 0x6003010E, METHOD, VARIANT, "The y scale, 0 or 1.", ) \
  MEMBER(CONTEXT, CURVETTA2, setXAxisKind, SetXAxisKind, SET_X_AXIS_KIND, set_x_axis_kind, 0x68030108, PROPERTY_PUT, NONE, "Sets what x holds: 0 numbers, 1 instants in seconds since 1970 UTC.", PARAMETER(SHORT, kind)) \
  MEMBER(CONTEXT, CURVETTA2, getXAxisKind, GetXAxisKind, GET_X_AXIS_KIND, get_x_axis_kind, 0x6003010F, METHOD, VARIANT, "What x holds, 0 or 1.", ) \
  MEMBER(CONTEXT, CURVETTA2, setTimeZone, SetTimeZone, SET_TIME_ZONE, set_time_zone, 0x68030109, PROPERTY_PUT, NONE, "Sets the zone a time axis shows: utc or local.", PARAMETER(TEXT, zone)) \
  MEMBER(CONTEXT, CURVETTA2, getTimeZone, GetTimeZone, GET_TIME_ZONE, get_time_zone, 0x60030110, METHOD, VARIANT, "The zone a time axis shows, utc or local.", ) \
  MEMBER(CONTEXT, CURVETTA2, setGaps, SetGaps, SET_GAPS, set_gaps, 0x6803010A, PROPERTY_PUT, NONE, "Makes (non-zero) a NaN or Null a gap in the line rather than an error.", PARAMETER(SHORT, on)) \
  MEMBER(CONTEXT, CURVETTA2, getGaps, GetGaps, GET_GAPS, get_gaps, 0x60030111, METHOD, VARIANT, "Whether a NaN or Null is a gap.", ) \
  MEMBER(CONTEXT, CURVETTA2, setView, SetView, SET_VIEW, set_view, 0x60030112, METHOD, VARIANT, "Maps the window xmin..xmax, ymin..ymax of the data onto the plot.", PARAMETER(DOUBLE, xmin) PARAMETER(DOUBLE, xmax) PARAMETER(DOUBLE, ymin) PARAMETER(DOUBLE, ymax)) \
  MEMBER(CONTEXT, CURVETTA2, autoView, AutoView, AUTO_VIEW, auto_view, 0x60030113, METHOD, VARIANT, "Maps the data's extents onto the plot again.", ) \
  MEMBER(CONTEXT, CURVETTA2, getViewMinX, GetViewMinX, GET_VIEW_MIN_X, get_view_min_x, 0x60030114, METHOD, DOUBLE, "The smallest x the plot shows.", ) \
  MEMBER(CONTEXT, CURVETTA2, getViewMaxX, GetViewMaxX, GET_VIEW_MAX_X, get_view_max_x, 0x60030115, METHOD, DOUBLE, "The largest x the plot shows.", ) \
  MEMBER(CONTEXT, CURVETTA2, getViewMinY, GetViewMinY, GET_VIEW_MIN_Y, get_view_min_y, 0x60030116, METHOD, DOUBLE, "The smallest y the plot shows.", ) \
  MEMBER(CONTEXT, CURVETTA2, getViewMaxY, GetViewMaxY, GET_VIEW_MAX_Y, get_view_max_y, 0x60030117, METHOD, DOUBLE, "The largest y the plot shows.", ) \
  MEMBER(CONTEXT, CURVETTA2, getNearestPoint, GetNearestPoint, GET_NEAREST_POINT, get_nearest_point, 0x60030118, METHOD, VARIANT, "The point drawn nearest to pixel (x, y) of the plot: its x, y, series index and point index.", PARAMETER(DOUBLE, x) PARAMETER(DOUBLE, y))

#define TESSIL_CURVETTA_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_CURVETTA_MEMBERS(MEMBER, PARAMETER, CONTEXT)
#define TESSIL_CURVETTA2_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) \
  TESSIL_CURVETTA_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_CURVETTA2_MEMBERS(MEMBER, PARAMETER, CONTEXT)

#define TESSIL_MEMBERS(MEMBER, PARAMETER, CONTEXT) TESSIL_CURVETTA2_ALL_MEMBERS(MEMBER, PARAMETER, CONTEXT)

/* Expansion helpers: a parameter or row left out, and a parenthesized list opened. */
#define TESSIL_SCHEMA_NOTHING(...)
#define TESSIL_SCHEMA_OPEN(...) __VA_ARGS__

/* clang-format on */

#endif

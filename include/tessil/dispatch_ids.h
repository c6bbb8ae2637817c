/* The dispatch identifiers of the 16 members of _Curvetta, each named after its member: what
 * a client passes to invoke, and what the type library declares. C99 and C++ alike;
 * tessil/curvetta.h names them tessil::dispid::k<Member>, tessil/curvetta_c.h uses them as
 * they are. */
#ifndef TESSIL_DISPATCH_IDS_H
#define TESSIL_DISPATCH_IDS_H

/* Property puts. */
#define TESSIL_DISPID_SET_GRAPH_BACK_COLOR 0x68030007
#define TESSIL_DISPID_SET_GRAPH_FORE_COLOR 0x68030006
#define TESSIL_DISPID_SET_X_AXE_COLOR 0x68030005
#define TESSIL_DISPID_SET_Y_AXE_COLOR 0x68030004
#define TESSIL_DISPID_SET_AXES_FONT_SIZE 0x68030003
#define TESSIL_DISPID_SET_TITLE 0x68030002
#define TESSIL_DISPID_SET_TITLE_FORECOLOR 0x68030001
#define TESSIL_DISPID_SET_TITLE_FONT_SIZE 0x68030000

/* Methods. */
#define TESSIL_DISPID_DRAW_FROM_RECORDSET 0x60030008
#define TESSIL_DISPID_DRAW_POLYNOMIAL 0x60030009
#define TESSIL_DISPID_DRAW_LINEAR 0x6003000A
#define TESSIL_DISPID_GET_MAX_X 0x6003000C
#define TESSIL_DISPID_GET_MAX_Y 0x6003000D
#define TESSIL_DISPID_GET_MIN_X 0x6003000E
#define TESSIL_DISPID_GET_MIN_Y 0x6003000F
#define TESSIL_DISPID_SAVE_GRAPH 0x60030012

#endif

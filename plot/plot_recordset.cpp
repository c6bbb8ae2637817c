// The recordset renderer: count, ends, extremes, clear, scale, then one segment per pair.
#include "plot/plot_recordset.h"

#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/runtime_error.h"
#include "plot/column_extremes.h"
#include "plot/record_values.h"
#include "plot/renderer_mapping.h"

namespace tessil::plot::funciones_graficas {

namespace {

constexpr char16_t kNoGraphText[] = u"Imposible construir el gr\u00E1fico.";
constexpr char16_t kNoRecordsCaption[] = u"No existen registros.";

struct Point {
  double x;
  double y;
};

Point recordPoint(const platform::Recordset& records, int16_t col) { return {recordX(records), recordY(records, col)}; }

}  // namespace

platform::Variant plotRecordset(const platform::RecordsetRef& records, int16_t col, platform::PictureBox& pic,
                                platform::MessageBoxService& messageBox) {
  const platform::RecordsetRef held = records;
  if (!held) platform::raiseError(platform::ErrorNumber::ObjectVariableNotSet);
  platform::Recordset& rs = *held;

  rs.moveFirst();
  const double firstX = recordX(rs);
  int16_t count = 0;
  while (!rs.eof()) {
    count = platform::addInt16(count, 1);
    rs.moveNext();
  }
  rs.moveLast(0);
  const double lastX = recordX(rs);
  const double largestY = busquedas::columnMax(held, col);
  const double smallestY = busquedas::columnMin(held, col);

  pic.cls();
  pic.setAutoRedraw(true);
  const double height = pic.scaleHeight();
  const double width = pic.scaleWidth();
  const auto mapping = RendererMapping::fromExtents(width, height, firstX, lastX, smallestY, largestY, kYHeadroom);

  if (count < 1) {
    messageBox.show(kNoGraphText, platform::kMessageBoxExclamation, kNoRecordsCaption);
    return {};
  }

  rs.moveFirst();
  Point previous = recordPoint(rs, col);
  rs.moveNext();
  while (!rs.eof()) {
    const Point current = recordPoint(rs, col);
    const double x1 = mapping.mapX(previous.x);
    const double y1 = mapping.mapY(previous.y);
    const double x2 = mapping.mapX(current.x);
    const double y2 = mapping.mapY(current.y);
    pic.line(platform::toSingle(x1), platform::toSingle(y1), platform::toSingle(x2), platform::toSingle(y2));
    pic.refresh();
    rs.moveNext();
    previous = current;
  }
  return {};
}

}  // namespace tessil::plot::funciones_graficas

// The recordset renderer: count, ends, extremes, clear, scale, then one segment per pair.
#include "plot/plot_recordset.h"

#include "platform/recordsets/record_pass.h"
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

Point recordPoint(platform::RecordPass& pass, int16_t col) { return {recordX(pass), recordY(pass, col)}; }

}  // namespace

platform::Variant plotRecordset(const platform::RecordsetRef& records, int16_t col, platform::PictureBox& pic,
                                platform::MessageBoxService& messageBox, std::vector<double>* drawnX,
                                std::vector<double>* drawnY) {
  const platform::RecordsetRef held = records;
  if (!held) platform::raiseError(platform::ErrorNumber::ObjectVariableNotSet);
  platform::Recordset& rs = *held;

  rs.moveFirst();
  const double firstX = recordX(rs);
  int16_t count = 0;
  {
    platform::RecordPass pass(rs);
    while (!pass.eof()) {
      count = platform::addInt16(count, 1);
      pass.moveNext();
    }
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
  platform::RecordPass pass(rs);
  const Point first = recordPoint(pass, col);
  pass.moveNext();
  // Each point is mapped once, as the far end of one segment and the near end of the next;
  // the first only once the second has been read, as every segment reads its far end first.
  float x1 = 0, y1 = 0;
  bool firstMapped = false;
  const auto segmentTo = [&](const Point& current) {
    if (!firstMapped) {
      x1 = platform::toSingle(mapping.mapX(first.x));
      y1 = platform::toSingle(mapping.mapY(first.y));
      firstMapped = true;
      if (drawnX) {
        drawnX->push_back(first.x);
        drawnY->push_back(first.y);
      }
    }
    const float x2 = platform::toSingle(mapping.mapX(current.x));
    const float y2 = platform::toSingle(mapping.mapY(current.y));
    pic.line(x1, y1, x2, y2);
    pic.refresh();
    if (drawnX) {
      drawnX->push_back(current.x);
      drawnY->push_back(current.y);
    }
    x1 = x2;
    y1 = y2;
  };
  while (!pass.eof()) {
    // Runs of numbers come straight from kept rows; any other record through recordPoint.
    pass.forEachNumbers<2>({0, col}, [&segmentTo](const std::array<double, 2>& xy) {
      segmentTo({xOfNumber(xy[0]), xy[1]});
    });
    if (pass.eof()) break;
    segmentTo(recordPoint(pass, col));
    pass.moveNext();
  }
  return {};
}

}  // namespace tessil::plot::funciones_graficas

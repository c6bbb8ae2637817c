// funciones_graficas: the recordset renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/message_box.h"
#include "platform/elements/picture_box.h"
#include "platform/recordsets/recordset.h"
#include "platform/runtime/variant.h"

namespace tessil::plot::funciones_graficas {

/// Draws the records on `pic` as a chain of segments in their own order: x is field 0
/// divided by 1000, y is field `col`. Counts the records (a 16-bit count: more than 32,767
/// is error 6, before anything is cleared), finds the first and last x and the extremes of
/// y, clears the surface, then scales the curve by the shared renderer mapping with 10
/// added to the y range, repainting after each segment. When the count is below 1 it shows
/// the warning through `messageBox` and draws nothing. Returns an empty variant; a failure
/// leaves what was drawn before it, and the recordset where it happened. Where `drawn` is
/// given, the x and y of each point drawn are appended to it in turn.
platform::Variant plotRecordset(const platform::RecordsetRef& records, int16_t col, platform::PictureBox& pic,
                                platform::MessageBoxService& messageBox, std::vector<double>* drawnX = nullptr,
                                std::vector<double>* drawnY = nullptr);

}  // namespace tessil::plot::funciones_graficas

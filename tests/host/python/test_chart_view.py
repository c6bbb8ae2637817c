"""tessil.Chart's view and its painting into a caller's buffer."""

import io
import sys

import numpy as np
import pytest
from PIL import Image

import tessil


def decoded(png):
    """An independent decoder's reading of PNG bytes, as rows of RGB pixels."""
    return np.asarray(Image.open(io.BytesIO(png)).convert("RGB"))


def rgb_of(argb):
    """0xAARRGGBB pixels (native order, as paint_into writes them) as rows of RGB, alpha checked opaque."""
    assert (argb >> 24 == 0xFF).all()
    return np.stack([(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF], axis=-1).astype(np.uint8)


@pytest.fixture
def chart():
    return tessil.Chart(300, 200).plot([0, 1, 2, 3], [0, 5, 2, 8])


def test_the_view_is_a_named_tuple_set_and_returned_to_the_extents(chart):
    chart.set_view(0.5, 2.5, -1, 4)
    assert chart.view == tessil.View(0.5, 2.5, -1.0, 4.0)
    assert (chart.view.min_x, chart.view.max_x, chart.view.min_y, chart.view.max_y) == (0.5, 2.5, -1.0, 4.0)
    assert chart.view._fields == ("min_x", "max_x", "min_y", "max_y")
    assert chart.auto_view() is chart
    extents = chart.extents
    assert chart.view == (extents.min_x, extents.max_x, extents.min_y, extents.max_y)


@pytest.mark.parametrize(
    "view, named",
    [((1, 1, 0, 1), "1 >= 1"), ((2, 1, 0, 1), "2 >= 1"), ((0, 1, 3, 3), "3 >= 3"), ((0, float("nan"), 0, 1), "not nan")],
)
def test_a_view_without_width_or_height_is_refused_and_the_view_kept(chart, view, named):
    chart.set_view(0, 3, 0, 10)
    with pytest.raises(tessil.InvalidPropertyValue) as raised:
        chart.set_view(*view)
    assert raised.value.number == 380
    assert named in raised.value.description
    assert chart.view == (0, 3, 0, 10)


def test_paint_into_writes_the_picture_the_png_holds(chart):
    chart.set_view(1, 2, 0, 6)
    for scale in (1, 2):
        width, height = 300 * scale, 200 * scale
        pixels = np.zeros((height, width), dtype=np.uint32)
        chart.paint_into(pixels, width, height, width * 4, scale)
        assert (rgb_of(pixels) == decoded(chart.to_png(scale))).all()


def test_paint_into_fills_a_wider_stride_and_a_smaller_buffer_with_the_top_left_part(chart):
    whole = decoded(chart.to_png())
    # 8 pixels of slack a row, which stay as they were.
    rows = np.full((200, 308), 0x12345678, dtype=np.uint32)
    chart.paint_into(rows, 300, 200, 308 * 4)
    assert (rgb_of(rows[:, :300]) == whole).all()
    assert (rows[:, 300:] == 0x12345678).all()
    corner = bytearray(40 * 30 * 4)
    chart.paint_into(corner, 40, 30, 40 * 4)
    argb = np.frombuffer(corner, dtype=np.uint32 if sys.byteorder == "little" else ">u4").reshape(30, 40)
    assert (rgb_of(argb) == whole[:30, :40]).all()


def test_paint_into_refuses_a_buffer_it_cannot_fill_and_writes_nothing(chart):
    untouched = bytes(300 * 200 * 4)
    too_small = bytearray(untouched[:-4])
    with pytest.raises(tessil.InvalidPropertyValue, match="239996 bytes is smaller than the 240000"):
        chart.paint_into(too_small, 300, 200, 1200)
    assert too_small == untouched[:-4]
    with pytest.raises(tessil.InvalidPropertyValue, match="stride"):
        chart.paint_into(bytearray(untouched), 300, 200, 1198)
    with pytest.raises(tessil.InvalidPropertyValue, match="4-byte boundary"):
        chart.paint_into(memoryview(bytearray(len(untouched) + 1))[1:], 300, 200, 1200)
    with pytest.raises(tessil.InvalidPropertyValue, match="contiguous"):
        chart.paint_into(np.zeros((200, 600), dtype=np.uint32)[:, ::2], 300, 200, 1200)
    with pytest.raises(BufferError):
        chart.paint_into(untouched, 300, 200, 1200)
    with pytest.raises(tessil.InvalidPropertyValue):
        chart.paint_into(bytearray(untouched), 300, 200, 1200, scale=5)

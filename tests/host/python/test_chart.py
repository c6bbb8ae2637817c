"""tessil.Chart: pixels, plots, extents, title, colours, font sizes and the pictures it writes."""

import io
import sqlite3

import numpy as np
import pytest
from PIL import Image

import tessil


def pixels(data):
    """An independent decoder's reading of a picture file's bytes: (size, RGB pixel set)."""
    image = Image.open(io.BytesIO(data)).convert("RGB")
    return image.size, set(image.getdata())


def test_a_chart_is_a_shown_control_of_its_size_in_pixels():
    chart = tessil.Chart(320, 200, title="Lecturas")
    dumped = chart.control.dump()["UserControl"]
    assert (dumped["width"], dumped["height"]) == (320 * 15, 200 * 15)
    assert chart.title == "Lecturas"
    assert chart.extents == tessil.Extents(0.0, 0.0, 0.0, 0.0)
    assert pixels(chart.to_png())[0] == (320, 200)


def test_plot_draws_points_and_stores_their_extents():
    chart = tessil.Chart()
    extents = chart.plot(np.array([0.0, 10, 20]), np.array([0.0, 5, 2])).extents
    assert extents == (20.0, 0.0, 15.0, 0.0)
    assert (extents.max_x, extents.min_x, extents.max_y, extents.min_y) == (20.0, 0.0, 15.0, 0.0)
    assert chart.plot([3, 1, 2]).extents == (2.0, 0.0, 13.0, 1.0)


def test_plot_refuses_x_and_y_of_other_lengths_or_shapes():
    chart = tessil.Chart()
    with pytest.raises(ValueError):
        chart.plot([0, 1, 2], [0, 1])
    with pytest.raises(ValueError):
        chart.plot(np.zeros((2, 2)), np.zeros((2, 2)))
    with pytest.raises(tessil.TypeMismatch):
        chart.plot(["a", "b"], [0, 1])
    with pytest.raises(tessil.DivisionByZero):
        chart.plot([1, 1], [0, 1])


def test_plot_polynomial_samples_and_leaves_the_extents():
    chart = tessil.Chart().plot([0, 10, 20], [0, 5, 2])
    chart.plot_polynomial([1, 0, 1], 0, 2, 0.5)
    assert chart.extents == (20.0, 0.0, 15.0, 0.0)
    y_labels = [label["caption"] for label in chart.control.dump()["ejey"]]
    assert y_labels == ["1.", "4.5", "8.", "11.5", "15."]
    with pytest.raises(tessil.Overflow):
        chart.plot_polynomial([1], 0, 1, 0)


def test_plot_query_takes_a_cursor_or_a_query(tmp_path):
    path = tmp_path / "readings.sqlite"
    with sqlite3.connect(path) as db:
        db.executescript("CREATE TABLE r (t, a, b); INSERT INTO r VALUES (0, 5, 1), (1000, 15, 2), (2000, 10, 9);")
        chart = tessil.Chart().plot_query(db.execute("SELECT * FROM r ORDER BY t"))
    db.close()
    assert chart.extents == (2.0, 0.0, 25.0, 5.0)
    chart.plot_query(tessil.SqliteQuery(str(path), "SELECT * FROM r ORDER BY t"), column=2)
    assert chart.extents == (2.0, 0.0, 19.0, 1.0)


def test_colours_read_back_as_the_name_they_were_set_by_or_as_hex():
    chart = tessil.Chart(200, 150)
    # The design colours are system colours: they read as what they paint.
    assert (chart.background, chart.line_color) == ("#FFFFFF", "#000000")
    chart.background = "#102030"
    chart.line_color = "red"
    chart.x_axis_color = 255
    chart.y_axis_color = "navy"
    chart.title_color = "#00ff00"
    assert (chart.background, chart.line_color, chart.x_axis_color, chart.y_axis_color, chart.title_color) == (
        "#102030", "red", "#FF0000", "navy", "#00ff00")
    chart.control.setYAxeColor(0x102030)  # set by the member: the name no longer holds
    assert chart.y_axis_color == "#302010"
    chart.plot([0, 1, 2], [0, 5, 1])
    size, colours = pixels(chart.to_png())
    assert size == (200, 150)
    assert {(0x10, 0x20, 0x30), (255, 0, 0)} <= colours
    with pytest.raises(ValueError):
        chart.background = "not a colour"
    assert chart.background == "#102030"


def test_font_sizes_set_every_label_and_the_title():
    chart = tessil.Chart()
    chart.axes_font_size = 12
    chart.title_font_size = 20
    assert (chart.axes_font_size, chart.title_font_size) == (12, 20)
    assert {label["fontSize"] for label in chart.control.dump()["ejey"]} == {12}
    with pytest.raises(tessil.InvalidPropertyValue):
        chart.title_font_size = 0


def test_save_writes_png_or_bmp_by_extension_with_the_same_pixels(tmp_path):
    chart = tessil.Chart(300, 200, title="Título").plot([0, 1, 2, 3], [1, 3, 2, 4])
    chart.save(tmp_path / "chart.png")
    chart.save(str(tmp_path / "chart.BMP"))
    png = (tmp_path / "chart.png").read_bytes()
    bmp = (tmp_path / "chart.BMP").read_bytes()
    assert png.startswith(b"\x89PNG") and bmp.startswith(b"BM")
    assert Image.open(io.BytesIO(png)).convert("RGB").tobytes() == Image.open(io.BytesIO(bmp)).convert("RGB").tobytes()
    assert png == chart.to_png() == chart._repr_png_()


def test_save_refuses_other_formats_and_reports_file_errors(tmp_path):
    chart = tessil.Chart()
    with pytest.raises(ValueError):
        chart.save(tmp_path / "chart.gif")
    with pytest.raises(tessil.FileError) as raised:
        chart.save(tmp_path / "missing" / "chart.png")
    assert raised.value.number == 76
    (tmp_path / "folder.png").mkdir()
    with pytest.raises(tessil.FileError) as raised:
        chart.save(tmp_path / "folder.png")
    assert raised.value.number == 75


def test_svg_and_pdf_are_drawings_with_the_text_as_text_and_scale_sharpens_the_png(tmp_path):
    import shutil
    import subprocess
    import xml.etree.ElementTree as ElementTree

    chart = tessil.Chart(300, 200, title="Título").plot([0, 1, 2, 3], [1, 3, 2, 4])
    chart.save(tmp_path / "chart.svg")
    chart.save(tmp_path / "chart.pdf")
    svg = ElementTree.parse(tmp_path / "chart.svg").getroot()
    assert svg.tag.endswith("svg")
    assert "Título" in "".join(svg.itertext())
    assert (tmp_path / "chart.pdf").read_bytes().startswith(b"%PDF")
    if shutil.which("pdftotext"):
        text = subprocess.run(["pdftotext", str(tmp_path / "chart.pdf"), "-"], capture_output=True, text=True, check=True)
        assert "Título" in text.stdout
    assert pixels(chart.to_png(scale=2))[0] == (600, 400)
    with pytest.raises(tessil.InvalidPropertyValue):
        chart.to_png(scale=5)


def test_labelled_plots_add_series_with_their_settings_read_back():
    chart = tessil.Chart(433, 314, xlabel="hora", ylabel="°C", legend=True, grid=True, ticks="round")
    x = np.arange(0.0, 24.0, 0.5)
    chart.plot(x, np.sin(x / 4), label="norte").plot(x, np.cos(x / 4) + 3, label="sur")
    assert chart.control.getSeriesCount() == 2
    assert chart.control.getSeriesName(1) == "sur"
    assert (chart.xlabel, chart.ylabel, chart.legend, chart.grid, chart.ticks) == ("hora", "°C", True, True, "round")
    chart.logy = False
    with pytest.raises(tessil.InvalidPropertyValue):
        chart.ticks = "pretty"
    with pytest.raises(TypeError):
        tessil.Chart(no_such_setting=1)
    size, colours = pixels(chart.to_png())
    assert size == (433, 314)
    # The second series in the palette's first colour (#0072B2), in its curve and its legend.
    assert (0x00, 0x72, 0xB2) in colours
    # A plot without a label still replaces the chart, as before.
    assert chart.plot([0, 1, 2], [1, 3, 2]).control.getSeriesCount() == 1


def test_a_data_frame_datetimes_and_missing_values():
    import datetime

    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"a": [1.0, 2.0, None, 4.0], "b": [4.0, 3.0, 2.0, 1.0]}, index=[0.0, 1.0, 2.0, 3.0])
    chart = tessil.Chart()
    # A missing value without gaps is the control's error, as a NaN in a table is.
    with pytest.raises(tessil.Error):
        chart.plot(frame)
    chart.gaps = True
    chart.clear().plot(frame)
    assert chart.control.getSeriesCount() == 2
    assert [chart.control.getSeriesName(i) for i in range(2)] == ["a", "b"]

    stamps = [datetime.datetime(2027, 1, 3, 14, 30, tzinfo=datetime.timezone.utc) + datetime.timedelta(minutes=m) for m in range(0, 61, 15)]
    timed = tessil.Chart(ticks="round").plot(stamps, [1, 2, 3, 2, 1], label="t")
    assert timed.control.getXAxisKind() == 1
    assert timed.extents.min_x == stamps[0].timestamp()
    labels = [label["caption"] for label in timed.control.dump()["ejex"]]
    assert labels[0].startswith("2027-01-03 ")
    moments = np.array(["2027-01-03T14:30", "2027-01-03T15:30"], dtype="datetime64[m]")
    assert tessil.Chart().plot(moments, np.ma.masked_array([1.0, 2.0], mask=[False, False]), label="m").extents.max_x == stamps[-1].timestamp()

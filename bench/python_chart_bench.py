"""32,767 points from numpy arrays to a PNG file: tessil.Chart against matplotlib, one warm process.

Run by bench/python_chart.sh (scripts/bench). Prints each one's median time, the ratio (the
target is at least 20), and how much memory converting the arrays takes beside them.
"""

import io
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

POINTS = 32767
WIDTH, HEIGHT = 600, 400
TARGET_RATIO = 20


def points():
    x = np.arange(POINTS) * 0.01
    return x, 100 + 50 * np.sin(x) + 8 * np.sin(x * 7.3)


def median_seconds(draw, repeats):
    draw()  # warm: imports, fonts and caches are in place before the clock starts
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        draw()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def conversion_memory():
    """Peak memory added by converting two arrays of 4 Mi doubles each, per byte of input."""
    code = (
        "import resource, numpy as np, tessil._tessil as t\n"
        "x = np.random.rand(1 << 22); y = np.random.rand(1 << 22)\n"
        "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "table = t.point_table(x, y)\n"
        "after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "print((after - before) * 1024 / (x.nbytes + y.nbytes))\n"
    )
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return float(run.stdout)


def main():
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    import tessil

    x, y = points()
    folder = tempfile.mkdtemp(prefix="tessil-bench.")
    tessil_png = os.path.join(folder, "tessil.png")
    matplotlib_png = os.path.join(folder, "matplotlib.png")

    def with_tessil():
        tessil.Chart(WIDTH, HEIGHT).plot(x, y).save(tessil_png)

    chart = tessil.Chart(WIDTH, HEIGHT)

    def with_tessil_reused():
        chart.plot(x, y).save(tessil_png)

    def with_tessil_in_memory():
        tessil.Chart(WIDTH, HEIGHT).plot(x, y).to_png()

    def with_matplotlib(target):
        figure = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
        figure.gca().plot(x, y)
        figure.savefig(target() if callable(target) else target, dpi=100, format="png")
        plt.close(figure)

    ours = median_seconds(with_tessil, 40)
    reused = median_seconds(with_tessil_reused, 40)
    ours_in_memory = median_seconds(with_tessil_in_memory, 40)
    theirs = median_seconds(lambda: with_matplotlib(matplotlib_png), 15)
    theirs_in_memory = median_seconds(lambda: with_matplotlib(io.BytesIO), 15)
    from PIL import Image

    sizes = {Image.open(tessil_png).size, Image.open(matplotlib_png).size}
    copies = conversion_memory()
    ratio = theirs / ours
    ratio_in_memory = theirs_in_memory / ours_in_memory
    print(f"{POINTS} points to a {WIDTH} x {HEIGHT} PNG, median of warm runs (new chart or figure each run)")
    print(f"  to a file:  tessil.Chart plot + save      {ours * 1000:8.2f} ms  (one chart reused: {reused * 1000:.2f} ms)")
    print(f"              matplotlib plot + savefig     {theirs * 1000:8.2f} ms  ratio {ratio:5.1f} x")
    print(f"  in memory:  tessil.Chart plot + to_png    {ours_in_memory * 1000:8.2f} ms")
    print(f"              matplotlib savefig(BytesIO)   {theirs_in_memory * 1000:8.2f} ms  ratio {ratio_in_memory:5.1f} x")
    print(f"  target: at least {TARGET_RATIO} x; tessil's save replaces the file atomically and flushes it to disk")
    print(f"  picture sizes: {' and '.join(f'{w} x {h}' for w, h in sorted(sizes))}")
    print(f"  converting the arrays: peak memory {copies:.2f} x their size (one copy is 1)")
    door, series = series_costs(tessil, x, y)
    print(f"  plot's own work beside the engine's drawLinear: {door:.3f} x (target: within 1.03 x)")
    print(f"  three labelled series against one, plot + to_png: {series:.2f} x (target: at most 2.5 x)")
    return 0 if min(ratio, ratio_in_memory) >= TARGET_RATIO and sizes == {(WIDTH, HEIGHT)} else 1


def series_costs(tessil, x, y):
    """What Chart.plot adds to the engine's draw (its settings read back per plot), and the
    cost of three labelled series against one; rounds interleaved so load drifts hit both."""
    chart = tessil.Chart(WIDTH, HEIGHT)
    rounds = [
        (median_seconds(lambda: (chart._chart.plot(x, y, False), chart.to_png()), 9),
         median_seconds(lambda: (chart.plot(x, y), chart.to_png()), 9))
        for _ in range(5)
    ]
    engine, plotted = (statistics.median(times) for times in zip(*rounds))

    def labelled(count):
        made = tessil.Chart(WIDTH, HEIGHT)
        for i in range(count):
            made.plot(x, y + i, label=str(i))
        made.to_png()

    one = median_seconds(lambda: labelled(1), 15)
    three = median_seconds(lambda: labelled(3), 15)
    return plotted / engine, three / one


if __name__ == "__main__":
    sys.exit(main())

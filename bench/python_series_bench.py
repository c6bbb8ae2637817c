"""Three labelled series of 32,767 points against one: tessil.Chart.plot(x, y, label=...) then
to_png, a new chart each time, in one warm process.

Two kinds of data: each series above the one before (every plot moves the mapping, so the
chart is drawn again), and each series inside the first one's range (the mapping stays, so
only the new series is drawn). Rounds of one and three alternate, so a change in the
machine's load falls on both. Prints the medians and their ratio (the target is at most 2.5).
Run by bench/python_series.sh (scripts/bench); bench/python_series.sh ROUNDS for another count.
"""

import statistics
import sys
import time

import numpy as np

import tessil

POINTS = 32767
WIDTH, HEIGHT = 600, 400
TARGET = 2.5


def series(count, shifted):
    x = np.arange(POINTS, dtype=float)
    wave = 100 * np.sin(x / 4000) + 20 * np.sin(x / 300)
    return x, [wave + 40 * s if shifted else wave / (1 + s) for s in range(count)]


def chart_of(x, ys):
    chart = tessil.Chart(WIDTH, HEIGHT)
    for i, y in enumerate(ys):
        chart.plot(x, y, label=f"series {i}")
    return chart.to_png()


def seconds(draw, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        draw()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 30
    print(f"{POINTS} points a series, {WIDTH} x {HEIGHT} PNG, best of 5 a round, median of {rounds} rounds")
    for shifted in (True, False):
        x, three = series(3, shifted)
        one = three[:1]
        chart_of(x, three)  # warm: the painter, its fonts and caches
        times = {1: [], 3: []}
        for _ in range(rounds):
            times[1].append(seconds(lambda: chart_of(x, one), 5))
            times[3].append(seconds(lambda: chart_of(x, three), 5))
        t1, t3 = statistics.median(times[1]), statistics.median(times[3])
        kind = "each above the one before (redrawn)" if shifted else "inside the first one's range"
        print(f"  {kind:38s} one {t1 * 1000:6.2f} ms, three {t3 * 1000:6.2f} ms: {t3 / t1:.2f} x (target {TARGET} x)")


if __name__ == "__main__":
    main()

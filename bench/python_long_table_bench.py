"""A table of 10^8 points through each Python door: the error, the time to it and the peak memory.

Each door runs in a child process of its own, so one's peak does not hide another's. Run
with PYTHONPATH naming a build's python folder (BUILD_DIR's, or an earlier build's to compare):
    TESSIL_REGISTRY=$(mktemp -d)/r.json PYTHONPATH=build/python /usr/bin/python3 bench/python_long_table_bench.py
"""

import subprocess
import sys

DOORS = {
    "Dispatch.drawLinear": "c = tessil.Dispatch('tessil.Curvetta'); c.resize(6495, 4710); c.show(); "
                           "c.drawLinear(np.broadcast_to(1.0, (2, 10**8)), 0)",
    "point_table": "tessil._tessil.point_table(np.broadcast_to(1.0, (10**8,)), np.broadcast_to(1.0, (10**8,)))",
    "Chart.plot": "tessil.Chart().plot(np.broadcast_to(1.0, (10**8,)), np.broadcast_to(1.0, (10**8,)))",
}

CHILD = """
import resource, time
import numpy as np
import tessil
start = time.perf_counter()
try:
    {call}
    outcome = "drawn"
except tessil.Error as error:
    outcome = "error %d" % error.number
except AttributeError as error:
    outcome = "no such door"
seconds = time.perf_counter() - start
print("%s\\t%.3f\\t%d" % (outcome, seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))
"""


def main():
    print("door\toutcome\tseconds\tpeak MiB")
    for door, call in DOORS.items():
        run = subprocess.run([sys.executable, "-c", CHILD.format(call=call)], capture_output=True, text=True)
        print(door + "\t" + (run.stdout.strip() or "crashed: " + run.stderr.strip().splitlines()[-1]))


if __name__ == "__main__":
    main()

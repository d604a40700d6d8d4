#!/usr/bin/env python3
"""The time morvelc-po reference takes for a template of many msgids that
share their first four words (each a name of its own: COULD_NOT_OPEN_THE,
COULD_NOT_OPEN_THE_2, ...), with no ids file and then with the one the first
run wrote. A benchmark: it measures and prints.

  bench/reference.py BUILD_DIR [COUNT...]   (default 1000 4000 16000 60000)
"""
import os
import subprocess
import sys
import tempfile
import time


def main():
    build = os.path.abspath(sys.argv[1])
    counts = [int(c) for c in sys.argv[2:]] or [1000, 4000, 16000, 60000]
    tool = os.path.join(build, "morvelc-po")
    print("%8s  %12s  %12s" % ("msgids", "first run s", "again s"))
    for count in counts:
        with tempfile.TemporaryDirectory(prefix="morvelc-bench-") as work:
            pot = os.path.join(work, "p.pot")
            with open(pot, "w") as out:
                out.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
                for i in range(count):
                    out.write('msgid "Could not open the file number %d"\nmsgstr ""\n\n' % i)
            times = []
            for _ in range(2):
                start = time.perf_counter()
                subprocess.run([tool, "--ids", os.path.join(work, "ids.txt"), "reference", "-o",
                                os.path.join(work, "P.EN"), pot], check=True, stdout=subprocess.DEVNULL)
                times.append(time.perf_counter() - start)
            print("%8d  %12.3f  %12.3f" % (count, times[0], times[1]))


if __name__ == "__main__":
    main()

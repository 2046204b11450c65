#!/usr/bin/env python3
"""Runs one unattended build and times its steps from its status lines as they appear.

Usage: build_steps.py QZPATCHSTD PROJECT [ARGS...]
Prints key=value words: total and peak memory of the whole build, the seconds of each step,
the packed delta's size and the build's exit status. The build log goes to PROJECT.log.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

# Status lines that begin a step, in build order.
STEPS = [
    ("checksums", "Erstelle Checksumme"),
    ("create", "Erstelle Patch ("),
    ("proof", "Prüfe Patch"),
    ("pack", "Komprimiere Patch"),
    ("write", None),  # from the first size line on: the patch program is written
    ("cleanup", "Aufräumen"),
]


def main():
    program, project, *args = sys.argv[1:]
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        start = time.monotonic()
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "-o", timing.name, "stdbuf", "-oL", program, project,
                                 *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        begun = {}
        packed = "-"
        log = []
        for raw in proc.stdout:
            now = time.monotonic() - start
            line = raw.decode("utf-8", "replace").rstrip()
            log.append("%.3f %s" % (now, line))
            for key, prefix in STEPS:
                if key in begun:
                    continue
                if prefix and line.startswith(prefix):
                    begun[key] = now
                elif key == "write" and "pack" in begun and re.match(r"^[0-9.]+ alte Datei", line):
                    begun[key] = now
            m = re.match(r"^([0-9.]+) gepackt", line)
            if m:
                packed = m.group(1).replace(".", "")
        status = proc.wait()
        end = time.monotonic() - start
        wall, rss = open(timing.name).read().split()[-2:]
    with open(project + ".log", "w") as f:
        f.write("\n".join(log) + "\n")
    words = {"status": status, "total": "%.2f" % float(wall), "rss_mib": int(rss) // 1024, "packed": packed}
    marks = [(k, begun[k]) for k, _ in STEPS if k in begun] + [("end", end)]
    words["start"] = "%.2f" % (marks[0][1] if marks else end)
    for (key, at), (_, following) in zip(marks, marks[1:]):
        words[key] = "%.2f" % (following - at)
    print(" ".join("%s=%s" % kv for kv in words.items()))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# Runs the test executables' moc and Qt's moc on one source with the same
# command line (the way the build runs them) and fails unless both write the
# same code and the short run was taken or not as expected.
# Usage: compare.py <test moc> <moc> <compiler> <short|full> <source> <include folder>...
import os
import subprocess
import sys
import tempfile

test_moc, moc, compiler, expected, source = sys.argv[1:6]
includes = ["-I" + d for d in sys.argv[6:]]
with tempfile.TemporaryDirectory() as work:
    predefs = os.path.join(work, "moc_predefs.h")
    with open(predefs, "w") as f:
        subprocess.run([compiler, "-dM", "-E", "-x", "c++", os.devnull], stdout=f, check=True)
    outputs = {}
    for name, tool in (("test", test_moc), ("qt", moc)):
        out = os.path.join(work, name + ".moc")
        dep = out + ".d"
        subprocess.run([tool, "-DQT_CORE_LIB", "-DQT_GUI_LIB", "-DQT_TESTLIB_LIB", "-DQT_QML_LIB"] + includes
                       + ["--include", predefs, "-o", out, "--output-dep-file", "--dep-file-path", dep, source],
                       check=True)
        with open(out) as f:
            outputs[name] = f.read()
        with open(dep) as f:
            outputs[name + ".d"] = f.read()
    taken = "short" if "qt_macros.h" in outputs["test.d"] else "full"
    if taken != expected:
        sys.exit(f"the test moc took the {taken} run, expected the {expected} one")
    if outputs["test"] != outputs["qt"]:
        sys.exit("the test moc wrote other code than Qt's moc")
    print(f"same code, {taken} run")

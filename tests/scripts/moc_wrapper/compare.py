#!/usr/bin/env python3
# Runs the project's moc wrapper and Qt's moc on one file with the same
# command line (the way the build runs them, once as a plain target's moc and
# once as a QML module's, which asks for the description with --output-json)
# and fails unless both write the same code and description and the short
# run was taken or not as expected.
# Usage: compare.py <moc wrapper> <moc> <compiler> <short|full> <source> <include folder>...
import os
import subprocess
import sys
import tempfile

wrapper, moc, compiler, expected, source = sys.argv[1:6]
includes = ["-I" + d for d in sys.argv[6:]]
with tempfile.TemporaryDirectory() as work:
    predefs = os.path.join(work, "moc_predefs.h")
    with open(predefs, "w") as f:
        subprocess.run([compiler, "-dM", "-E", "-x", "c++", os.devnull], stdout=f, check=True)
    for options in ([], ["--output-json"]):
        outputs = {}
        for name, tool in (("wrapper", wrapper), ("qt", moc)):
            out = os.path.join(work, name + ".moc")
            dep = out + ".d"
            description = out + ".json"
            if os.path.exists(description):
                os.remove(description)
            subprocess.run([tool, "-DQT_CORE_LIB", "-DQT_GUI_LIB", "-DQT_TESTLIB_LIB", "-DQT_QML_LIB"] + includes
                           + ["--include", predefs, "-o", out, "--output-dep-file", "--dep-file-path", dep]
                           + options + [source],
                           check=True)
            with open(out) as f:
                outputs[name] = f.read()
            with open(dep) as f:
                outputs[name + ".d"] = f.read()
            if os.path.exists(description):
                with open(description) as f:
                    outputs[name + ".json"] = f.read().replace(out, "<output>")
        taken = "short" if "qt_macros.h" in outputs["wrapper.d"] else "full"
        run = " ".join(["moc"] + options)
        if taken != expected:
            sys.exit(f"{run}: the wrapper took the {taken} run, expected the {expected} one")
        if outputs["wrapper"] != outputs["qt"]:
            sys.exit(f"{run}: the wrapper wrote other code than Qt's moc")
        if outputs.get("wrapper.json") != outputs.get("qt.json"):
            sys.exit(f"{run}: the wrapper left another description than Qt's moc")
        print(f"{run}: same code and description, {taken} run")

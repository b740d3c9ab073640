#!/usr/bin/env python3
"""Checks that the libraries are layered as the build says: the code of each library can include
the headers of its own folder and of the libraries below it, and fails to build with a header of a
library above it. Also that the table's code, which only makes bytes, includes no header of
streams, threads or descriptors. Compiles, for each pair of libraries, a file that includes a header of one with
the compile command of a source of the other, from BUILD's compile_commands.json (a build
configured with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON).

  scripts/check_layers.py BUILD
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# From the bottom up: each library links the one before it.
LAYERS = ["random", "table", "streams", "program", "exports"]

# What the table's code leaves to the streams: how its bytes are written.
NOT_IN_TABLE = ["<ostream>", "<istream>", "<iostream>", "<fstream>", "<sstream>", "<streambuf>",
                "<thread>", "<mutex>", "<condition_variable>", "<unistd.h>", "<fcntl.h>",
                "<pthread.h>", "<signal.h>", "<csignal>", "<io.h>"]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/check_layers.py BUILD")
    build = os.path.abspath(sys.argv[1])
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        commands = json.load(file)

    def command_of(layer):
        for entry in commands:
            path = os.path.relpath(entry["file"], source)
            if path.startswith(layer + os.sep) and not path.endswith("_test.cpp"):
                return entry
        sys.exit(f"no compile command for a source of {layer}/ in {build}")

    def header_of(layer):
        names = sorted(name for name in os.listdir(os.path.join(source, layer))
                       if name.endswith(".h"))
        if not names:
            sys.exit(f"{layer}/ has no header")
        return f"{layer}/{names[0]}"

    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        probe = os.path.join(folder, "probe.cpp")
        for user_index, user in enumerate(LAYERS):
            entry = command_of(user)
            arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            compiler, arguments = arguments[0], arguments[1:]
            kept = []
            skip = False
            for argument in arguments:
                if skip:
                    skip = False
                elif argument == "-o":
                    skip = True
                elif argument not in ("-c", entry["file"]) and not argument.endswith(
                        os.path.basename(entry["file"])):
                    kept.append(argument)
            for used_index, used in enumerate(LAYERS):
                header = header_of(used)
                with open(probe, "w", encoding="utf-8") as file:
                    file.write(f'#include "{header}"\n')
                built = subprocess.run([compiler, *kept, "-fsyntax-only", probe],
                                       cwd=entry["directory"], capture_output=True,
                                       check=False).returncode == 0
                allowed = used_index <= user_index
                if built != allowed:
                    failures += 1
                    print(f"FAIL {user}/ including {header}: "
                          f"{'builds' if built else 'fails'}, but should "
                          f"{'build' if allowed else 'fail'}")
    for name in sorted(os.listdir(os.path.join(source, "table"))):
        if name.endswith((".h", ".cpp")) and not name.endswith("_test.cpp"):
            with open(os.path.join(source, "table", name), encoding="utf-8") as file:
                for line in file:
                    words = line.split()
                    if len(words) >= 2 and words[0] == "#include" and words[1] in NOT_IN_TABLE:
                        failures += 1
                        print(f"FAIL table/{name} includes {words[1]}: the table only makes bytes")
    if failures:
        sys.exit(1)
    print(f"ok   the {len(LAYERS)} libraries see the headers of those below them and not above, "
          "and the table's code includes no stream, thread or descriptor")


main()

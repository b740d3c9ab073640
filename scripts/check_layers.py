#!/usr/bin/env python3
"""Checks that the libraries are layered as the build says: the code of each library can include
the headers of its own folder and of the libraries it links (directly or through another), and
never a header of any other library: not of one above it, nor of one beside it (the exports link
the table and the numbers, not the streams or the program). Every file of each library's folder is checked, found by listing the folder: its headers
and its sources, but not its tests (`*_test.cpp`), which may link more (a test of the streams
reads numbers with the numbers' reader). Three checks:

  - each file's includes of the project's headers (`#include "table/roll_table.h"`) name its own
    folder or a library it links;
  - the table's code, which only makes bytes, includes no header of streams, threads or
    descriptors;
  - each source's compile command, from BUILD's compile_commands.json (a build configured with
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON), builds a file that includes every header of its own
    library and of those it links, and fails to build one that includes the headers of any other
    library: so a new include of a library not linked fails to build. Every source of a library needs
    a compile command there; sources with the same command are checked once.

  scripts/check_layers.py BUILD [SOURCES]

SOURCES is the sources' top folder (by default the one this script is in).
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

# From the bottom up, each library and those it links, as CMakeLists.txt links them.
LINKS = {
    "random": [],
    "numbers": [],
    "table": ["random"],
    "streams": ["table"],
    "program": ["streams", "numbers"],
    "exports": ["table", "numbers"],
}
LAYERS = list(LINKS)


def below(layer):
    """The libraries that `layer` links, directly or through another."""
    found = set()
    waiting = list(LINKS[layer])
    while waiting:
        library = waiting.pop()
        if library not in found:
            found.add(library)
            waiting.extend(LINKS[library])
    return found

# What the table's code leaves to the streams: how its bytes are written.
NOT_IN_TABLE = ["<ostream>", "<istream>", "<iostream>", "<fstream>", "<sstream>", "<streambuf>",
                "<thread>", "<mutex>", "<condition_variable>", "<unistd.h>", "<fcntl.h>",
                "<pthread.h>", "<signal.h>", "<csignal>", "<io.h>"]


def files_of(source, layer):
    """The headers and sources of a library's folder, without its tests."""
    return sorted(name for name in os.listdir(os.path.join(source, layer))
                  if name.endswith((".h", ".cpp")) and not name.endswith("_test.cpp"))


def includes_of(path):
    """The (line number, included name) of each #include of a file, as written: "x" or <x>."""
    found = []
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            words = line.replace("#", "# ", 1).split() if line.lstrip().startswith("#") else []
            if len(words) >= 3 and words[0] == "#" and words[1] == "include":
                found.append((number, words[2]))
    return found


def compile_arguments(entry):
    """The compiler and its arguments, without the source, its object file and -c."""
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
        elif argument == "-o":
            skip = True
        elif argument not in ("-c", entry["file"]) and os.path.basename(argument) != os.path.basename(
                entry["file"]):
            kept.append(argument)
    return arguments[0], tuple(kept)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: scripts/check_layers.py BUILD [SOURCES]")
    build = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2]) if len(sys.argv) == 3 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        commands = json.load(file)
    failures = []
    files = {layer: files_of(source, layer) for layer in LAYERS}
    checked = sum(len(names) for names in files.values())

    # The includes of every file.
    for layer in LAYERS:
        for name in files[layer]:
            for number, included in includes_of(os.path.join(source, layer, name)):
                where = f"{layer}/{name}:{number}"
                if layer == "table" and included in NOT_IN_TABLE:
                    failures.append(f"{where} includes {included}: the table only makes bytes")
                folder = included.strip('"').split("/")[0]
                if (included.startswith('"') and folder in LAYERS and folder != layer
                        and folder not in below(layer)):
                    failures.append(f"{where} includes {included}, of {folder}/, a library that "
                                    f"{layer}/ does not link")

    # The compile commands of every source, each distinct one once.
    entries = {}
    for entry in commands:
        entries.setdefault(os.path.realpath(os.path.join(entry["directory"], entry["file"])),
                           []).append(entry)
    headers = {layer: [name for name in files[layer] if name.endswith(".h")] for layer in LAYERS}
    for layer in LAYERS:
        if not headers[layer]:
            failures.append(f"{layer}/ has no header")
    probes = 0
    with tempfile.TemporaryDirectory() as folder:
        for user in LAYERS:
            distinct = {}
            for name in files[user]:
                if not name.endswith(".cpp"):
                    continue
                found = entries.get(os.path.realpath(os.path.join(source, user, name)))
                if not found:
                    failures.append(f"{user}/{name} has no compile command in {build}")
                for entry in found or []:
                    distinct.setdefault((entry["directory"], *compile_arguments(entry)),
                                       f"{user}/{name}")
            for (directory, compiler, arguments), named in distinct.items():
                for used in LAYERS:
                    if not headers[used]:
                        continue
                    probe = os.path.join(folder, f"probe{probes}.cpp")
                    probes += 1
                    with open(probe, "w", encoding="utf-8") as file:
                        file.writelines(f'#include "{used}/{name}"\n' for name in headers[used])
                    built = subprocess.run([compiler, *arguments, "-fsyntax-only", probe],
                                           cwd=directory, capture_output=True,
                                           check=False).returncode == 0
                    allowed = used == user or used in below(user)
                    if built != allowed:
                        failures.append(f"the headers of {used}/ with the compile command of "
                                        f"{named}: {'build' if built else 'fail to build'}, but "
                                        f"should {'build' if allowed else 'fail'}")
    for failure in failures:
        print(f"FAIL {failure}")
    if failures:
        sys.exit(1)
    print(f"ok   the {checked} files of the {len(LAYERS)} libraries include the headers of their "
          "own and those they link, and their compile commands see no other; the table's "
          f"code includes no stream, thread or descriptor ({probes} builds tried)")


if __name__ == "__main__":
    main()

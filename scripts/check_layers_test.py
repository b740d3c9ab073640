#!/usr/bin/env python3
"""Tests scripts/check_layers.py on small trees made here, laid out as the check says the sources
are (a folder for each library, a header and a source in each, each header including those of the
libraries it links) with a build folder as CMake makes it: a compile command for each source that
sees its own library's folder and those of the libraries it links, each through a link to that one
folder. The tree passes as
made; each fault put in it fails the check, which names the file or command at fault.

  scripts/check_layers_test.py [COMPILER]   (by default c++)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import LAYERS, LINKS, below  # noqa: E402  pylint: disable=wrong-import-position

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")
COMPILER = sys.argv[1] if len(sys.argv) > 1 else "c++"

# Each case: what it is, the files it adds or replaces (path: text), the compile commands it adds
# (path of the source: libraries whose folders it sees), and what the check's output must hold
# (None: it passes).
CASES = [
    ("the tree as made", {}, {}, None),
    ("a test including a library above, as tests may",
     {"table/table_test.cpp": '#include "exports/exports.h"\n'}, {}, None),
    ("a source including a header of a library above",
     {"table/table.cpp": '#include "table/table.h"\n#include "streams/streams.h"\n'}, {},
     'table/table.cpp:2 includes "streams/streams.h", of streams/, a library that table/ does not '
     'link'),
    ("the exports including a header of the program, beside them",
     {"exports/exports.cpp": '#include "exports/exports.h"\n#include "program/program.h"\n'}, {},
     'exports/exports.cpp:2 includes "program/program.h", of program/, a library that exports/ '
     'does not link'),
    ("the generator including a header of the numbers, beside it",
     {"random/random.h": '#pragma once\n#include "numbers/numbers.h"\n'}, {},
     'random/random.h:2 includes "numbers/numbers.h", of numbers/, a library that random/ does '
     'not link'),
    ("a header including a header of a library above, which no source of its own includes",
     {"streams/unused.h": '#pragma once\n\n#include "program/program.h"\n'}, {},
     'streams/unused.h:3 includes "program/program.h", of program/, a library that streams/ does '
     'not link'),
    ("the table's source including <thread>",
     {"table/table.cpp": '#include <thread>\n#include "table/table.h"\n'}, {},
     "table/table.cpp:1 includes <thread>: the table only makes bytes"),
    ("the table's header including <ostream>",
     {"table/table.h": '#pragma once\n#include <ostream>\n#include "random/random.h"\n'}, {},
     "table/table.h:2 includes <ostream>: the table only makes bytes"),
    ("a source after the first whose compile command sees a library above",
     {"table/writer.cpp": '#include "table/table.h"\n'},
     {"table/writer.cpp": ["table", "random", "streams"]},
     "the headers of streams/ with the compile command of table/writer.cpp: build, but should fail"),
    ("the exports' compile command seeing the streams, which they do not link",
     {"exports/more.cpp": '#include "exports/exports.h"\n'},
     {"exports/more.cpp": ["exports", "table", "random", "numbers", "streams"]},
     "the headers of streams/ with the compile command of exports/more.cpp: build, but should "
     "fail"),
    ("a source whose compile command lacks the library below",
     {}, {"program/program.cpp": ["program", "streams"]},
     "the headers of table/ with the compile command of program/program.cpp: fail to build"),
    ("a source without a compile command",
     {"exports/more.cpp": '#include "exports/exports.h"\n'}, {},
     "exports/more.cpp has no compile command"),
]


def make_tree(top, files, commands):
    """The tree of the sources and its build folder in `top`; returns (build, sources)."""
    sources = os.path.join(top, "sources")
    build = os.path.join(top, "build")
    texts = {}
    for layer in LAYERS:
        include = "".join(f'#include "{linked}/{linked}.h"\n' for linked in LINKS[layer])
        value = "".join(f"{linked}_value() + " for linked in LINKS[layer]) + "1"
        texts[f"{layer}/{layer}.h"] = (f"#pragma once\n\n{include}\n"
                                       f"inline int {layer}_value() {{ return {value}; }}\n")
        texts[f"{layer}/{layer}.cpp"] = f'#include "{layer}/{layer}.h"\n'
    texts.update(files)
    for path, text in texts.items():
        os.makedirs(os.path.dirname(os.path.join(sources, path)), exist_ok=True)
        with open(os.path.join(sources, path), "w", encoding="utf-8") as file:
            file.write(text)
    for layer in LAYERS:
        os.makedirs(os.path.join(build, "layers", layer))
        os.symlink(os.path.join(sources, layer), os.path.join(build, "layers", layer, layer))
    seen = {f"{layer}/{layer}.cpp": [layer, *sorted(below(layer))] for layer in LAYERS}
    seen.update(commands)
    entries = []
    for path, libraries in seen.items():
        folders = [f"-I{os.path.join(build, 'layers', library)}" for library in libraries]
        entries.append({"directory": build, "file": os.path.join(sources, path),
                        "arguments": [COMPILER, "-std=c++17", "-Wall", "-Werror", *folders,
                                      "-o", f"{path}.o", "-c", os.path.join(sources, path)]})
    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as file:
        json.dump(entries, file)
    return build, sources


def main():
    failures = 0
    for what, files, commands, expected in CASES:
        with tempfile.TemporaryDirectory() as top:
            build, sources = make_tree(top, files, commands)
            run = subprocess.run([sys.executable, CHECK, build, sources], capture_output=True,
                                 text=True, check=False)
            output = run.stdout + run.stderr
            if expected is None and run.returncode != 0:
                failures += 1
                print(f"FAIL {what}: should pass, but:\n{output}")
            elif expected is not None and (run.returncode == 0 or expected not in output):
                failures += 1
                print(f"FAIL {what}: should fail saying \"{expected}\", but:\n{output}")
    if failures:
        sys.exit(1)
    print(f"ok   scripts/check_layers.py on {len(CASES)} trees: passes the sound ones, fails and "
          "names each fault")


main()

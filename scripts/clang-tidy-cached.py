#!/usr/bin/env python3
"""Runs clang-tidy over translation units, skipping those it already found clean.

A unit is skipped when its preprocessed text (comments kept, so NOLINT counts), its path in
the tree, clang-tidy's version and the tree's .clang-tidy are those of a run that found nothing.
The tests' and the benchmark's units are checked without the static analyzer, which doubles a
unit's time and follows paths through test code that no operator runs.
Only clean results are kept: a unit with findings runs again every time. The cache lives outside
the clone (~/.cache/quenvara/clang-tidy), so a fresh clone on the same machine starts warm.

    scripts/clang-tidy-cached.py BUILD_DIR UNIT...
Prints every finding; exits 1 if any unit had one."""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

GENERATED = re.compile(r"^\d+ warnings? (and \d+ errors? )?generated\.$")


def preprocess_command(entry, root):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and not arg.startswith("-o"):
            kept.append(arg)
    # __FILE__ without the clone's folder, so that clones in other folders share the cache.
    return kept + ["-E", "-P", "-C", f"-fmacro-prefix-map={root}/=", "-o", "-"]


def checks_for(unit):
    """Extra clang-tidy arguments for a unit: no analyzer for the tests' and the benchmark's."""
    return ["--checks=-clang-analyzer-*"] if unit.startswith(("tests/", "bench/")) else []


def key_of(unit, entry, root, salt):
    text = subprocess.run(preprocess_command(entry, root), cwd=entry["directory"], check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    # Nor the clone's folder in the build's own paths (QT_TESTCASE_BUILDDIR, the test programs'):
    # they name where the clone is, not what is checked.
    text = text.replace(str(root).encode() + b"/", b"")
    digest = hashlib.sha256(salt)
    digest.update(unit.encode() + b"\0" + " ".join(checks_for(unit)).encode() + b"\0")
    digest.update(text)
    return digest.hexdigest()


def check(unit, entry, build, root, salt, cache):
    try:
        key = key_of(unit, entry, root, salt)
    except subprocess.CalledProcessError:
        key = None  # clang-tidy names what does not compile
    if key and (cache / key).exists():
        return unit, True, "", True
    run = subprocess.run(["clang-tidy", "-p", build, "--quiet", *checks_for(unit), unit], cwd=root,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = "\n".join(line for line in run.stdout.splitlines() if not GENERATED.match(line))
    clean = run.returncode == 0 and not output.strip()
    if clean and key:
        (cache / key).touch()
    return unit, clean, output, False


def main():
    build, units = sys.argv[1], sys.argv[2:]
    root = Path.cwd()
    commands = {}
    for entry in json.loads((Path(build) / "compile_commands.json").read_text()):
        commands[str(Path(entry["directory"], entry["file"]).resolve())] = entry
    version = subprocess.run(["clang-tidy", "--version"], stdout=subprocess.PIPE, check=True).stdout
    salt = version + (root / ".clang-tidy").read_bytes()
    cache = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "quenvara" / "clang-tidy"
    cache.mkdir(parents=True, exist_ok=True)

    found = cached = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        jobs = [pool.submit(check, unit, commands[str((root / unit).resolve())], build, root, salt, cache)
                for unit in units]
        for job in jobs:
            unit, clean, output, known = job.result()
            if output.strip():
                print(output, flush=True)
            found += not clean
            cached += known
    print(f"clang-tidy: {len(units)} units ({cached} known clean from an earlier run), {found} with findings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs every command sample of the README and docs/ against the built program and compares
what it prints, line for line, with what the sample shows.

How a sample is marked (docs/testing.md, "Samples in the documentation"):

- A fenced block with the info string `console` is run. A line that begins with `$ ` is a
  command (a line ending in a backslash goes on on the next; a here-document `<<'EOF'` takes
  the lines through `EOF`); the lines after it, up to the next command, are what it prints,
  standard output and standard error together.
- In what a sample shows, a line `...` stands for any number of lines, and `…` within a line
  for any text on that line: the parts that differ from run to run (a real clock's times, a
  process id, a port).
- A block with the info string `text` is shown, not run: a session at a terminal, with an RCON
  client, or of `make`. Any other block whose first line is a command is an error here, so
  that no sample escapes the test by being left unmarked.

The blocks of one file run in order, in one scratch folder: a file one sample writes, the next
may read. `horolane-devserver` and `build/devserver/horolane-devserver` are the program under
test; `examples/` is the tree's. `/srv/` and `/tmp/` are folders of the scratch folder, laid
out from tests/docs/srv/. In what the program prints, the tree's path reads `~/horolane`, as
the docs write it. TZ is unset unless a command sets it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^( *)(`{3,})(.*)$")


def blocks(path):
    """(info string, first line number, lines) of each fenced block of a Markdown file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        # A block may be indented under a list item: its lines are, as deep.
        indent, fence, info, start = m.group(1), m.group(2), m.group(3).strip(), i + 1
        body = []
        i += 1
        while i < len(lines) and lines[i] != indent + fence:
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip(" "))
            i += 1
        yield info, start, body
        i += 1


def commands(body):
    """(command, expected lines) of a console block."""
    samples = []
    i = 0
    while i < len(body):
        line = body[i]
        if not line.startswith("$ "):
            raise ValueError(f"output before any command: {line!r}")
        command = line[2:]
        i += 1
        while command.endswith("\\") and i < len(body):
            command = command[:-1] + " " + body[i].strip()
            i += 1
        heredoc = re.search(r"<<-?'?(\w+)'?", command)
        if heredoc:
            end = heredoc.group(1)
            while i < len(body) and body[i] != end:
                command += "\n" + body[i]
                i += 1
            command += "\n" + end
            i += 1
        expected = []
        while i < len(body) and not body[i].startswith("$ "):
            expected.append(body[i])
            i += 1
        samples.append((command, expected))
    return samples


def line_matches(pattern, line):
    if "…" not in pattern:
        return pattern == line
    regex = ".*".join(re.escape(piece) for piece in pattern.split("…"))
    return re.fullmatch(regex, line) is not None


def matches(expected, actual):
    """Whether the lines of `actual` are those of `expected`, `...` standing for any lines."""
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and line_matches(expected[0], actual[0]) and matches(expected[1:], actual[1:])


def main():
    source, program, srv = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
    build = os.path.dirname(os.path.dirname(program))
    docs = ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    failures, run = 0, 0
    for doc in docs:
        scratch = tempfile.mkdtemp(prefix="doc-samples-")
        try:
            os.makedirs(os.path.join(scratch, "bin"))
            os.symlink(program, os.path.join(scratch, "bin", "horolane-devserver"))
            os.makedirs(os.path.join(scratch, "build", "devserver"))
            os.symlink(program, os.path.join(scratch, "build", "devserver", "horolane-devserver"))
            os.symlink(os.path.join(build, "plugin"), os.path.join(scratch, "build", "plugin"))
            os.symlink(os.path.join(source, "examples"), os.path.join(scratch, "examples"))
            shutil.copytree(srv, os.path.join(scratch, "srv"), symlinks=True)
            os.makedirs(os.path.join(scratch, "tmp"))
            env = {k: v for k, v in os.environ.items() if k not in ("TZ", "HOROLANE_RCON_PASSWORD")}
            env["PATH"] = os.path.join(scratch, "bin") + os.pathsep + env.get("PATH", "")
            env["LC_ALL"] = "C.UTF-8"
            status = 0
            for info, start, body in blocks(os.path.join(source, doc)):
                if info != "console":
                    if body and body[0].startswith("$ ") and info != "text":
                        print(f"{doc}:{start}: a command sample neither `console` (run) nor `text` (shown)")
                        failures += 1
                    continue
                for command, expected in commands(body):
                    run += 1
                    shell = re.sub(r"(?<![\w.~])/(srv|tmp)/", scratch + r"/\1/", command)
                    result = subprocess.run(
                        ["bash", "-c", f"(exit {status}); {shell}"], cwd=scratch, env=env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                        timeout=120)
                    status = result.returncode
                    text = result.stdout.decode("utf-8", "replace")
                    text = text.replace(os.path.join(scratch, "build"), "~/horolane/build")
                    text = text.replace(build, "~/horolane/build").replace(source, "~/horolane")
                    text = text.replace(scratch + "/", "/").replace(scratch, ".")
                    actual = text.split("\n")
                    if actual and actual[-1] == "":
                        actual.pop()
                    actual = [line.rstrip() for line in actual]
                    if not matches([line.rstrip() for line in expected], actual):
                        failures += 1
                        print(f"{doc}:{start}: $ {command}\n--- the doc shows:")
                        print("\n".join(expected))
                        print("--- the program printed:")
                        print("\n".join(actual))
                        print("---")
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"{run} samples run, {failures} differ")
    return 1 if failures or run == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

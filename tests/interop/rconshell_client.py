"""Drives Debian's rconshell (python3-rcon's interactive shell) on a pseudo-terminal, as a
person types at it: per round, a mistyped password, then the right one at the second prompt,
then day.set and an unknown command, then exit. Prints one JSON line of counts in the form the
other clients give; what went wrong goes to standard error."""

import json
import os
import pty
import re
import select
import signal
import sys
import tempfile
import time

from client_args import parse_client_args

DEBIAN_PYTHON = "/usr/bin/python3"
# The package installs the module without its console script: this is what that script runs.
RCONSHELL = "import sys; from rcon.rconshell import main; sys.exit(main())"


class Terminal:
    """A child on a pseudo-terminal, with every wait for its output bounded."""

    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(argv[0], argv, env)
        self.seen = ""

    def expect(self, pattern, timeout):
        """The output before `pattern`, which is taken too; None when it did not come in time."""
        deadline = time.monotonic() + timeout
        expression = re.compile(pattern)
        while True:
            match = expression.search(self.seen)
            if match:
                before, self.seen = self.seen[:match.start()], self.seen[match.end():]
                return before
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # the child has gone and the terminal with it
                return None
            if not chunk:
                return None
            self.seen += chunk.decode(errors="replace")

    def type(self, line):
        os.write(self.fd, (line + "\n").encode())

    def finish(self, timeout):
        """The exit status, once the child has ended; None after killing one that did not."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            self.expect(r"$^", 0.05)  # drain, so the child never blocks on a full terminal
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None


def round_trip(port, password, day, timeout, env, counts):
    shell = Terminal([DEBIAN_PYTHON, "-c", RCONSHELL, f"127.0.0.1:{port}"], env)
    prompt = re.escape(f"RCON 127.0.0.1:{port}> ")
    try:
        if shell.expect(r"Password: ", timeout) is None:
            return print("no password prompt", file=sys.stderr)
        shell.type("not-" + password)
        answer = shell.expect(r"Password: ", timeout)
        if answer is None or "Wrong password." not in answer:
            return print(f"a wrong password, then: {answer or shell.seen!r}", file=sys.stderr)
        counts["refusals"] += 1
        shell.type(password)
        if shell.expect(prompt, timeout) is None:
            return print(f"the right password, then: {shell.seen!r}", file=sys.stderr)
        counts["logins"] += 1
        shell.type(f"day.set {day}")
        answer = shell.expect(prompt, timeout)
        # The terminal echoes the line; an empty answer prints nothing more.
        if answer is not None and answer.replace(f"day.set {day}", "").strip() == "":
            counts["commands"] += 1
            counts["days"].append(day)
        else:
            print(f"day.set answered {answer or shell.seen!r}", file=sys.stderr)
        shell.type("listplayers")
        answer = shell.expect(prompt, timeout)
        if answer is not None and "unknown command: listplayers" in answer:
            counts["commands"] += 1
        else:
            print(f"listplayers answered {answer or shell.seen!r}", file=sys.stderr)
        shell.type("exit")
    finally:
        status = shell.finish(timeout)
        if status != 0:
            print(f"rconshell ended with {status}: {shell.seen!r}", file=sys.stderr)


def main():
    args, password = parse_client_args()
    counts = {"logins": 0, "commands": 0, "refusals": 0, "days": []}
    with tempfile.TemporaryDirectory(prefix="horolane-rconshell-") as home:
        # The shell keeps its history in the home folder: a scratch one, not the user's.
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "TERM": "dumb", "LANG": "C.UTF-8"}
        failed_rounds = 0
        for i in range(args.rounds):
            if failed_rounds > args.max_failed_rounds:
                break
            before = counts["logins"] + counts["commands"] + counts["refusals"]
            round_trip(args.port, password, args.first_day + i, args.timeout_ms / 1000, env,
                       counts)
            if counts["logins"] + counts["commands"] + counts["refusals"] - before < 4:
                failed_rounds += 1
    print(json.dumps(counts))


if __name__ == "__main__":
    main()

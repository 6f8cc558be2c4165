"""Real Source RCON clients that this project did not write, against the real development
server: each logs in, runs commands and is refused with a wrong password, many times over,
one client after another (so that one address never holds more than a couple of connections).
Debian's interactive rconshell is driven on a pseudo-terminal as a person types at it, with a
mistyped password before the right one. Every day.set that a client saw answered must also have
its line in the server's log."""

import argparse
import json
import os
import re
import secrets
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
CONFIG = """{"ForceDay": false, "DayToForce": 1, "FollowWeekCycle": false,
 "ResetWhenReachDay": false, "DayToReset": 365, "DayToSetWhenReset": 1}"""
DEBIAN_PYTHON = "/usr/bin/python3"
NPM_CLIENTS = ["rcon", "rcon-client", "rcon-srcds", "dathost-rcon-client"]


def version_of(client, modules):
    if client in ("python3-rcon", "rconshell"):
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-rcon"],
                              capture_output=True, text=True).stdout or "?"
    package = json.loads((Path(modules) / client / "package.json").read_text())
    return package["version"]


def start_server(args, server_dir, log_path, env):
    config = server_dir / "ArkApi" / "Plugins" / "Horolane" / "config.json"
    config.parent.mkdir(parents=True)
    config.write_text(CONFIG)
    log = open(log_path, "w")
    server = subprocess.Popen(
        [args.devserver, "--server-dir", str(server_dir), "--plugin", args.plugin,
         "--rcon-port", "0", "--run-for", "900", "--tick-ms", "1000"],
        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        text = log_path.read_text(errors="replace")
        port = re.search(r"RCON listening on 127\.0\.0\.1:(\d+)", text)
        if port and "loaded plugin" in text:
            return server, int(port.group(1))
        if server.poll() is not None:
            break
        time.sleep(0.05)
    server.kill()
    sys.exit(f"the development server did not come up:\n{log_path.read_text(errors='replace')}")


def drive(client, port, args, first_day, env):
    if client == "python3-rcon":
        # Debian's own interpreter, whose packages python3-rcon is installed into.
        command = [DEBIAN_PYTHON, str(HERE / "python_client.py")]
    elif client == "rconshell":
        command = [DEBIAN_PYTHON, str(HERE / "rconshell_client.py")]
    else:
        command = ["node", str(HERE / "node_client.mjs"), "--client", client,
                   "--modules-dir", args.modules]
    command += ["--port", str(port), "--rounds", str(args.rounds),
                "--max-failed-rounds", str(args.max_failed_rounds),
                "--first-day", str(first_day), "--timeout-ms", str(args.timeout_ms)]
    # Each round is bounded by the client's timeouts; this bounds the whole.
    limit = 30 + args.rounds * 5 * args.timeout_ms / 1000
    try:
        run = subprocess.run(command, capture_output=True, text=True, env=env, timeout=limit)
    except subprocess.TimeoutExpired:
        return None, f"{client} did not finish within {limit:.0f} s"
    lines = run.stdout.strip().splitlines()
    counts = json.loads(lines[-1]) if run.returncode == 0 and lines else None
    return counts, run.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--devserver", required=True)
    parser.add_argument("--plugin", required=True)
    parser.add_argument("--modules", required=True, help="the npm clients' node_modules folder")
    parser.add_argument("--clients",
                        default=",".join(["python3-rcon", "rconshell"] + NPM_CLIENTS))
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--timeout-ms", type=int, default=2000)
    parser.add_argument("--keep-going", action="store_true",
                        help="report every client's counts even after one has failed")
    parser.add_argument("--max-failed-rounds", type=int, default=5,
                        help="a client stops after more rounds than this have failed")
    args = parser.parse_args()
    args.modules = str(Path(args.modules).resolve())

    env = dict(os.environ)
    env["HOROLANE_RCON_PASSWORD"] = "interop-" + secrets.token_hex(8)
    env.pop("TZ", None)
    failed = False
    with tempfile.TemporaryDirectory(prefix="horolane-interop-") as scratch:
        log_path = Path(scratch) / "console.log"
        # The server's own state stays in the scratch folder, not the user's.
        env["XDG_STATE_HOME"] = str(Path(scratch) / "state")
        server, port = start_server(args, Path(scratch) / "server", log_path, env)
        results = []
        try:
            for index, client in enumerate(args.clients.split(",")):
                counts, errors = drive(client, port, args, 1000 * (index + 1), env)
                results.append((client, counts, errors))
                if counts is None and not args.keep_going:
                    break
        finally:
            server.send_signal(signal.SIGTERM)
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
        log = log_path.read_text(errors="replace")
        logged_days = set(int(day) for day in re.findall(r"\] day (-?\d+) by rcon", log, re.M))
        if env["HOROLANE_RCON_PASSWORD"] in log:
            print("the password appeared in the server's log")
            failed = True

    n = args.rounds
    passed = 0
    print(f"{'client':<22} {'version':<9} {'logins':>8} {'refused':>8} {'commands':>9} {'logged':>7}")
    for client, counts, errors in results:
        if counts is None:
            print(f"{client:<22} {version_of(client, args.modules):<9} did not report\n{errors}")
            continue
        logged = sum(1 for day in counts["days"] if day in logged_days)
        print(f"{client:<22} {version_of(client, args.modules):<9} {counts['logins']:>4}/{n:<3} "
              f"{counts['refusals']:>4}/{n:<3} {counts['commands']:>5}/{2 * n:<3} "
              f"{logged:>3}/{len(counts['days'])}")
        if (counts["logins"] == n and counts["refusals"] == n and counts["commands"] == 2 * n
                and logged == n and counts.get("status", True)):
            passed += 1
        else:
            first = errors.strip().splitlines()[:5]
            print("  first errors: " + ("; ".join(first) if first else "none reported"))
    clients = len(args.clients.split(","))
    print(f"interop: {passed} passed, {clients - passed} failed")
    sys.exit(1 if failed or passed < clients else 0)


if __name__ == "__main__":
    main()

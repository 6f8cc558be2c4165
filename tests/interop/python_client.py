"""Drives Debian's python3-rcon (its Source RCON client) against a running server: per round,
a login with the right password and two commands, then a login with a wrong password; in the
first round also the server's own status, which must read back the day just set. Prints one
JSON line of counts; what went wrong goes to standard error."""

import json
import sys

from client_args import parse_client_args
from rcon.exceptions import WrongPassword
from rcon.source import Client


def read_back(client, day, counts):
    answer = client.run("status")
    lines = answer.split("\n")
    if lines[0] == f"day number: {day}" and any(l.startswith("policies: ") for l in lines):
        counts["status"] = True
    else:
        print(f"status answered {answer!r}", file=sys.stderr)


def round_trip(port, password, day, timeout, counts, first):
    try:
        with Client("127.0.0.1", port, passwd=password, timeout=timeout) as client:
            counts["logins"] += 1
            answer = client.run("day.set", str(day))
            if answer == "":
                counts["commands"] += 1
                counts["days"].append(day)
            else:
                print(f"day.set answered {answer!r}", file=sys.stderr)
            if first:
                read_back(client, day, counts)
            unknown = client.run("listplayers")
            if unknown == "unknown command: listplayers":
                counts["commands"] += 1
            else:
                print(f"listplayers answered {unknown!r}", file=sys.stderr)
    except Exception as error:  # a client's failure is what is counted, whatever its kind
        print(f"login or command failed: {type(error).__name__}: {error}", file=sys.stderr)
    try:
        with Client("127.0.0.1", port, passwd="not-" + password, timeout=timeout):
            print("a wrong password was taken as a login", file=sys.stderr)
    except WrongPassword:
        counts["refusals"] += 1
    except Exception as error:
        print(f"wrong password: {type(error).__name__}: {error}", file=sys.stderr)


def main():
    args, password = parse_client_args()
    counts = {"logins": 0, "commands": 0, "refusals": 0, "days": [], "status": False}
    # A client that fails over and over has said what there is to say: stop rather than wait
    # out every round's time-outs.
    failed_rounds = 0
    for i in range(args.rounds):
        if failed_rounds > args.max_failed_rounds:
            break
        before = counts["logins"] + counts["commands"] + counts["refusals"]
        round_trip(args.port, password, args.first_day + i, args.timeout_ms / 1000, counts, i == 0)
        if counts["logins"] + counts["commands"] + counts["refusals"] - before < 4:
            failed_rounds += 1
    print(json.dumps(counts))


if __name__ == "__main__":
    main()

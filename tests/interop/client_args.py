"""What every Python client of the interop stage is told by interop.py, the same way."""

import argparse
import os


def parse_client_args():
    """The port, rounds and bounds from the command line; the password from the environment."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--first-day", type=int, default=1)
    parser.add_argument("--timeout-ms", type=int, default=2000)
    parser.add_argument("--max-failed-rounds", type=int, default=5)
    args = parser.parse_args()
    return args, os.environ["HOROLANE_RCON_PASSWORD"]

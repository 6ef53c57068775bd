#!/usr/bin/env python3
"""Serves a folder of the browser build (build-web by default) on
http://127.0.0.1:8000/, with the headers that make its pages cross-origin
isolated, which the engine's threads need (SharedArrayBuffer).

    scripts/serve-web.py [folder] [--port N]

Then open http://127.0.0.1:8000/demo/test.html."""

import argparse
import functools
import http.server
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import IsolatedHandler  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    handler = functools.partial(IsolatedHandler, directory=os.path.abspath(args.folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print("Serving %s on http://127.0.0.1:%d/ (Ctrl+C ends)" % (args.folder, args.port))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Runs the demo program from build folder $1 in demo-run/ and prints its log.
set -euo pipefail
build="${1:-build}"
mkdir -p demo-run
cd demo-run
"../$build/demo/test" || true
cat log.txt

#!/usr/bin/env bash
# Generates the API reference from the comments of include/brimel.h into
# build/docs/html/ (open build/docs/html/index.html). Installs doxygen when it
# is missing. Doxygen's warnings go to build/docs/warnings.txt and are shown;
# the exit status is non-zero when doxygen fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v doxygen >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends doxygen
fi
mkdir -p build/docs
doxygen Doxyfile
if [ -s build/docs/warnings.txt ]; then
  echo "doxygen warnings (build/docs/warnings.txt):"
  cat build/docs/warnings.txt
fi
echo "API reference: build/docs/html/index.html"

#!/usr/bin/env bash
# Builds the program and starts it. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh default
exec build/ui/tessmo "$@"

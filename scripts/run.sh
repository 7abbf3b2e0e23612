#!/usr/bin/env bash
# Sets up a fresh machine, builds, and starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/Stabwright_artefacts/Release/Standalone/Stabwright"

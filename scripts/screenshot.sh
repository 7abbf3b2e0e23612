#!/usr/bin/env bash
# Sets up, builds, and writes docs/screenshot.png: the standalone program's editor with
# a vocal loaded, on a virtual X display. The vocal is a voice recording from
# ../shared/fixtures/voice when that folder is there, else a generated one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
source "$root/tests/desktop/desktop-setup.sh"

build="$root/build"
make_scratch_home
choose_vocal "$root/../shared/fixtures/voice" "$build/tests/desktop/stabwright_vocal_reference"
mkdir -p "$root/docs"
on_display 120 1600x1024x24 bash "$root/tests/desktop/screenshot-session.sh" \
    "$build/Stabwright_artefacts/Release/Standalone/Stabwright" \
    "$build/tests/desktop/stabwright_file_drag_peer_artefacts/Release/StabwrightFileDragPeer" \
    "$vocal" "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"

#!/usr/bin/env bash
# Installs what is needed, builds, and starts RAVSET2 against the built-in
# simulated unit. Extra arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [ -x build/bin/ravset2 ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display found, starting the window under xvfb-run (a virtual X server)"
    exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/ravset2 --simulate "$@"
  fi
  exec build/bin/ravset2 --simulate "$@"
fi

# Until the window exists: show what the command-line tool can do.
exec build/bin/ravset2-cli help

#!/usr/bin/env bash
# Set up, then run the main job with the installed module.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
exec "$root/.venv/bin/python" "$root/examples/main_job.py" "$@"

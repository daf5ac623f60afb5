#!/usr/bin/env bash
# Builds the engine's and the processor's test suites with ThreadSanitizer in build/tsan and
# runs them: the check for any change to what crosses threads (the concurrency test among
# them). A cold build takes long on two cores, so it runs niced; later runs rebuild what changed.
#
#   scripts/tsan-tests.sh [extra ctest arguments, e.g. -R Concurrency]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

eval "$(scripts/setup.sh)"
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}

cmake --preset tsan -DNIMBRA_JUCE_DIR="$JUCE_DIR" -DNIMBRA_FONT_DIR="$FONT_DIR"
nice -n 10 cmake --build --preset tsan

# The suites give themselves a private HOME; the display is for the framework's GUI start-up.
xvfb-run -a -s "-screen 0 1920x1080x24" nice -n 10 ctest --preset tsan --timeout 1800 -j 2 "$@"

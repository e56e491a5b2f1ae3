# Shared by scripts/run, scripts/test and .ci/run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS from the environment caps the parallel build and test jobs (shared machines).
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Every clone on the machine shares the compiler cache: paths are hashed relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR=1

# Packages the build needs on a fresh Debian 12 machine.
BUILD_PACKAGES=(cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-dejavu-core libsdl2-dev xvfb xauth xfonts-base xdotool x11-apps libenet-dev
  libopenal-dev libavformat-dev libavcodec-dev libswresample-dev libswscale-dev)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs whichever of the named packages are missing (with sudo when not root).
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds the release tree and writes the demo data set into $ROOT/demo.
build_release_and_demo() {
  cd "$ROOT"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$JOBS"
  "$ROOT/build/release/tools/datakit/datakit" demo "$ROOT/demo"
}

# Runs one preset's tests. Tests that drive a real window on a virtual X screen get one more run
# when they alone failed: the leak checker's thread tracer can crash while a process that opened a
# window exits, after its test has passed, and on a loaded machine the screen can lag past a
# test's wait. A test that fails twice, or any other failure, stands.
run_test_preset() {
  local preset="$1"
  cd "$ROOT"
  if ctest --preset "$preset" -j "$JOBS"; then return 0; fi
  local failed="$ROOT/build/$preset/Testing/Temporary/LastTestsFailed.log"
  if [ -s "$failed" ] && ! grep -qvE '^[0-9]+:([A-Za-z]*RealWindow|WindowInput|StartupMessageWindow|Formats/GameWindow|MenuWalkWindow)\.' "$failed"; then
    ctest --preset "$preset" --rerun-failed --output-on-failure
  else
    return 1
  fi
}

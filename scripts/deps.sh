# Installs the Debian packages that building, running and testing need, when any is missing.
# Sourced by scripts/run, scripts/test, scripts/package and scripts/bench. The last line is what
# packaging and the package checks need (scripts/package, scripts/check-package).
QV_PACKAGES=(
  cmake g++ clang libclang-rt-dev clang-format make pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libglib2.0-dev libgtest-dev
  libarchive-dev zlib1g-dev libarchive-tools libudfread-dev xorriso genisoimage udftools
  shared-mime-info dbus-daemon
  fonts-liberation fonts-dejavu-core python3-pil
  dpkg-dev file desktop-file-utils appstream lintian groff-base strace
)

# What only the benchmarks need (scripts/bench): the FUSE library and tools of bench_media's drive
# model (bench_media mounts it; the test suite never does), and the X server of their own that the
# window benchmarks run on when no display is set.
QV_BENCH_PACKAGES=(libfuse3-dev fuse3 xvfb xauth)

# qv_install_deps [PACKAGE...]: the packages given, or QV_PACKAGES when none are.
qv_install_deps() {
  local wanted=("$@")
  if [ ${#wanted[@]} -eq 0 ]; then
    wanted=("${QV_PACKAGES[@]}")
  fi
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds one build folder: qv_build DIR [cmake options...]
qv_build() {
  local dir=$1
  shift
  cmake -S "$QV_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Shared by scripts/test and scripts/demo: the Debian packages that each configuration needs, their
# installation, and the number of build jobs. Sourced, not run.

# The packages of each configuration, without recommended ones.
OXAVC_PACKAGES_release="g++ cmake ninja-build libgtest-dev googletest libbenchmark-dev pkgconf libopenh264-dev"
OXAVC_PACKAGES_sanitize="clang cmake ninja-build libgtest-dev"
OXAVC_PACKAGES_windows="g++-mingw-w64-x86-64-posix cmake ninja-build googletest wine wine64"
OXAVC_PACKAGES_core2duo="qemu-user"
OXAVC_PACKAGES_fuzz="clang cmake ninja-build"
OXAVC_PACKAGES_lint="clang clang-format clang-tidy doxygen cmake ninja-build libgtest-dev"

# Build jobs: one for each processor, at most 8; OXAVC_JOBS overrides.
oxavc_jobs() {
  if [[ -n "${OXAVC_JOBS:-}" ]]; then
    echo "$OXAVC_JOBS"
  else
    local cores
    cores=$(nproc 2>/dev/null || echo 2)
    echo $((cores < 8 ? cores : 8))
  fi
}

# Where there is no package database, a package counts as present when what it ships is found.
oxavc_package_present() {
  case "$1" in
    g++) command -v g++ ;;
    cmake) command -v cmake ;;
    ninja-build) command -v ninja ;;
    libgtest-dev) [[ -e /usr/include/gtest/gtest.h ]] ;;
    googletest) [[ -d /usr/src/googletest ]] ;;
    libbenchmark-dev) [[ -e /usr/include/benchmark/benchmark.h ]] ;;
    pkgconf) command -v pkg-config ;;
    libopenh264-dev) [[ -e /usr/include/wels/codec_api.h ]] ;;
    clang) command -v clang++ ;;
    libclang-rt-*-dev) [[ -e "$(clang -print-file-name=libclang_rt.asan-x86_64.a 2>/dev/null)" ]] ;;
    g++-mingw-w64-x86-64-posix) command -v x86_64-w64-mingw32-g++-posix ;;
    wine) command -v wine ;;
    wine64) command -v wine64 || [[ -x /usr/lib/wine/wine64 ]] ;;
    qemu-user) command -v qemu-x86_64 ;;
    *) command -v "$1" ;;
  esac >/dev/null 2>&1
}

# Installs the packages that are missing: through apt-get (as root, or through sudo), after one
# update of the package lists. Elsewhere it names what is missing and stops.
oxavc_require() {
  local missing=() package
  for package in "$@"; do
    if command -v dpkg-query >/dev/null; then
      [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" == *" installed" ]] || missing+=("$package")
    else
      oxavc_package_present "$package" || missing+=("$package")
    fi
  done
  ((${#missing[@]} == 0)) && return 0

  local sudo=()
  if ((EUID != 0)) && command -v sudo >/dev/null; then sudo=(sudo); fi
  if ! command -v apt-get >/dev/null || { ((EUID != 0)) && ((${#sudo[@]} == 0)); }; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them (Debian's names; elsewhere their equivalents), then run this again." >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  if [[ -z "${OXAVC_APT_UPDATED:-}" ]]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    OXAVC_APT_UPDATED=1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
    </dev/null
}

# The sanitizers' and libFuzzer's run-time ship apart from clang: the package of clang's own version.
oxavc_require_clang_runtime() {
  local major
  major=$(clang -dumpversion | cut -d. -f1)
  oxavc_require "libclang-rt-${major}-dev"
}

# Installs the Debian packages the project needs, only when some are missing.
# Usage: ensure_packages [extra packages...]

KINLOOM_PACKAGES=(
  qt6-base-dev libgl-dev libsqlite3-dev libgtest-dev libgmock-dev
  cmake ninja-build g++ fontconfig fonts-dejavu-core
)

ensure_packages() {
  local wanted=("${KINLOOM_PACKAGES[@]}" "$@") missing=() pkg
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds one build folder: build_tree DIR [cmake options...]. With
# KINLOOM_WERROR=ON in the environment (continuous integration sets it), a warning in our own
# targets stops the build.
build_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DKINLOOM_WERROR="${KINLOOM_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

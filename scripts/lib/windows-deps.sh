# What the Windows build needs beyond the Debian packages: a Qt built for MinGW-w64 and SQLite's
# amalgamation. Both come from Debian's own source packages, so the Windows programs are built
# from the same sources as the Linux ones. Sourced by scripts/windows.

KINLOOM_QT_VERSION=6.4.2
KINLOOM_QT_SOURCE_VERSION=6.4.2+dfsg-10

# Makes sure a deb-src entry for the archive of the binary packages exists, so that
# `apt-get source` finds Debian 12's source packages.
ensure_deb_src() {
  if apt-get source --download-only -q --print-uris sqlite3 </dev/null 2>/dev/null | grep -q "'"; then
    return 0
  fi
  local uri
  uri=$(grep -h -m1 '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | awk '{print $2}')
  uri=${uri:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" >/etc/apt/sources.list.d/kinloom-deb-src.sources
  apt-get update -q
}

# sqlite3.c and sqlite3.h of the SQLite version the Linux build links against, made from Debian's
# source package (with Debian's patches) into $1.
make_sqlite_amalgamation() {
  local dest=$1
  local version
  version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
  if [ -f "$dest/sqlite3.c" ] && [ "$(cat "$dest/VERSION" 2>/dev/null)" = "$version" ]; then
    return 0
  fi
  ensure_deb_src
  local work
  work=$(mktemp -d)
  (
    cd "$work"
    apt-get source --download-only -q "sqlite3=$version" </dev/null >/dev/null
    dpkg-source -x ./*.dsc source >/dev/null
    mkdir build && cd build
    ../source/configure >/dev/null
    make sqlite3.c >/dev/null
  )
  mkdir -p "$dest"
  cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$dest/"
  echo "$version" >"$dest/VERSION"
  rm -rf "$work"
}

# Builds Qt (Core, Gui, Widgets, the windows platform plugin and style) for x86_64 Windows from
# Debian's qt6-base source package with Debian's MinGW-w64 into $1/qt, with the compiler settings
# in $1/toolchain-mingw.cmake. About 40-60 minutes on two cores; done once per cache folder.
build_qt_mingw() {
  local dest=$1
  local prefix=$dest/qt
  ensure_deb_src
  local work
  work=$(mktemp -d)
  mkdir -p "$dest"
  cat >"$dest/toolchain-mingw.cmake" <<'T'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
T
  (
    cd "$work"
    apt-get source --download-only -q "qt6-base=$KINLOOM_QT_SOURCE_VERSION" </dev/null >/dev/null
    tar xf "qt6-base_${KINLOOM_QT_VERSION}+dfsg.orig.tar.xz"
    local src=qtbase-everywhere-src-$KINLOOM_QT_VERSION
    # The Windows platform plugin uses an OpenGL-only type under dynamicgl, even without OpenGL.
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
      "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
    # Debian's source leaves out the tablet header (src/3rdparty/wintab): tablet events are off.
    # The bundled third-party libraries are used: the MinGW sysroot has none of them.
    cmake -G Ninja -S "$src" -B build \
      -DCMAKE_TOOLCHAIN_FILE="$dest/toolchain-mingw.cmake" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF \
      -DFEATURE_tabletevent=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
      -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_system_doubleconversion=OFF >/dev/null
    cmake --build build --parallel "$(nproc)"
    cmake --install build >/dev/null
  )
  rm -rf "$prefix/doc" "$work"
}

# The Qt for Windows to build with: $KINLOOM_QT_MINGW, else the machine's shared copy beside the
# repository, else one built once into the cache folder.
find_qt_mingw() {
  if [ -n "${KINLOOM_QT_MINGW:-}" ]; then
    echo "$KINLOOM_QT_MINGW"
  elif [ -f ../shared/qt-mingw/qt/lib/cmake/Qt6/Qt6Config.cmake ]; then
    (cd ../shared/qt-mingw/qt && pwd)
  else
    local cache=${XDG_CACHE_HOME:-$HOME/.cache}/kinloom-db-extract/qt-mingw-$KINLOOM_QT_VERSION
    if [ ! -f "$cache/qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
      echo "Building Qt $KINLOOM_QT_VERSION for Windows into $cache (once; 40-60 minutes)" >&2
      build_qt_mingw "$cache" >&2
    fi
    echo "$cache/qt"
  fi
}

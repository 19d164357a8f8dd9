#!/usr/bin/env bash
# Builds the libraries of the Windows desktop program (Qt Base, Qt SVG, Qt Charts, ICU, Abseil,
# Highway) for 64-bit Windows from Debian's own source packages, cross-compiled with MinGW-w64
# and cmake/MinGW-w64.cmake, into one SDK folder:
#
#   $QUORSEL_CACHE/windows-sdk-<versions>-<hash>/
#
# Each library is a stage with a key of its own (a hash of the stage's recipe below, the
# toolchain file, its sources and the keys of the stages it builds on). A stage unpacks, builds
# and installs into its own folder under $QUORSEL_CACHE/windows-sdk-stages/ and writes a stamp
# when done, so that an interrupted run continues where it stopped and a change to one stage
# rebuilds only that stage and those built on it. The last step copies the stages into
# <sdk>.partial, writes quorsel-sdk.manifest (versions, options, licences) and renames the
# folder: a folder of that name is complete, and any other is not an SDK.
#
# Sources come from Debian with `apt-get source` (the deb-src entries are added for the
# machine's own archive and suites when missing and run as root) and are checked by
# `dpkg-source -x` against their .dsc, whose signature must be valid. Where Debian's original
# tarball of Qt SVG or Qt Charts cannot be had, Qt's release tarball of the same version is taken
# from $QUORSEL_WINDOWS_SOURCES and checked against packaging/windows-sdk/SHA256SUMS.
#
#   build-sdk.sh           build what is missing, print the SDK folder
#   build-sdk.sh --path    print the SDK folder's path (exit status 1 when it is not complete)
#
# QUORSEL_CACHE (default ~/.cache/quorsel), QUORSEL_WINDOWS_SOURCES (no default),
# QUORSEL_SDK_JOBS (default 2) and QUORSEL_SDK_NICE (default 19) change where and how.
# QUORSEL_WINDOWS_SDK_ARCHIVES (no default) names a folder of ready SDKs: one whose name is the
# SDK folder's this recipe makes, with its SHA-256 in SHA256SUMS there, is unpacked instead of
# built (made with `tar -C CACHE -cJf windows-sdk-KEY.tar.xz windows-sdk-KEY`).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${QUORSEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorsel}
jobs=${QUORSEL_SDK_JOBS:-2}
niceness=${QUORSEL_SDK_NICE:-19}
windows_sources=${QUORSEL_WINDOWS_SOURCES:-}
sdk_archives=${QUORSEL_WINDOWS_SDK_ARCHIVES:-}
toolchain=$root/cmake/MinGW-w64.cmake
checksums=$here/SHA256SUMS
host=x86_64-w64-mingw32

# The Debian source packages, pinned: the host's Qt tools must be of the same Qt version, and
# a rebuild of the same recipe must read the same sources.
declare -A debian_version=(
  [qt6-base]=6.4.2+dfsg-10
  [qt6-svg]=6.4.2-2
  [qt6-charts]=6.4.2-3
  [icu]=72.1-3+deb12u1
  [abseil]=20220623.1-1+deb12u2
  [highway]=1.0.3-3+deb12u1
)
# Qt's release tarballs standing in for Debian's original tarballs that the archive may not serve.
declare -A qt_release_tarball=(
  [qt6-svg]=qtsvg-everywhere-src-6.4.2.tar.xz
  [qt6-charts]=qtcharts-everywhere-src-6.4.2.tar.xz
)
qt_version=6.4.2

die() {
  echo "build-sdk: $*" >&2
  exit 1
}
note() { echo "== $(date +%H:%M:%S) $*"; }

# A stage's failure ends the run inside the redirection that keeps its times: the message goes to
# the run's own standard error, kept on descriptor 4.
current_stage=
exec 4>&2
on_exit() {
  [[ $1 -eq 0 ]] ||
    echo "build-sdk: failed (status $1)${current_stage:+ in stage $current_stage}; no SDK folder was completed" >&4
}

# ---------------------------------------------------------------------------------------------
# Host tools and source access

host_packages=(g++-mingw-w64-x86-64-posix cmake ninja-build make dpkg-dev debian-keyring gpgv
               qt6-base-dev qt6-base-dev-tools python3)

install_host_packages() {
  local missing=() p
  for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return
  local sudo=
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  note "installing ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
}

# The host tools run Qt's code generators for the target: they must be the same Qt version.
check_host_qt() {
  local v
  v=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
  [[ ${v%%+*} == "$qt_version" || ${v%%-*} == "$qt_version" ]] ||
    die "qt6-base-dev-tools is $v, the sources are Qt $qt_version: host and target Qt must match"
}

# A deb-src entry for every archive and suite the machine installs from (deb822 stanzas and
# one-line entries), when `apt-get source` has none.
have_deb_src() { apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base$'; }

add_deb_src() {
  have_deb_src && return
  [[ $(id -u) -eq 0 ]] ||
    die "apt has no deb-src entry for qt6-base: add one for the archive and suites of your deb entries and run apt-get update (or run this as root)"
  local f out=/etc/apt/sources.list.d/quorsel-deb-src
  note "adding deb-src entries for the machine's archive"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e $f ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      { n = split($0, line, "\n"); out = ""; deb = 0
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^Types:/) {
            if ((" " substr(line[i], 7) " ") ~ /[ \t]deb[ \t]/) deb = 1
            line[i] = "Types: deb-src"
          }
          if (line[i] !~ /^#/) out = out line[i] "\n"
        }
        if (deb) printf "%s\n", out }' "$f"
  done >"$out.sources"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e $f ]] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done >"$out.list"
  [[ -s $out.list ]] || rm -f "$out.list"
  apt-get -o DPkg::Lock::Timeout=600 update -q
  have_deb_src || die "still no deb-src access after adding $out.sources and $out.list"
}

# ---------------------------------------------------------------------------------------------
# Sources: $cache/sources holds what was downloaded; each stage unpacks its own checked copy.

srcdir=$cache/sources

# Downloads the source package into $srcdir. Fails when any file of it cannot be had.
fetch_debian() {
  local pkg=$1 ver=${debian_version[$1]}
  mkdir -p "$srcdir"
  (cd "$srcdir" && apt-get -o DPkg::Lock::Timeout=600 source --download-only -q "$pkg=$ver")
}

# The identity of a stage's sources for its key: the .dsc (which names every file with its
# checksums) or the checksum of Qt's release tarball.
source_id() {
  local pkg=$1 dsc=$srcdir/${1}_${debian_version[$1]#*:}.dsc
  if [[ -f $srcdir/$pkg.use-qt-release ]]; then
    grep " ${qt_release_tarball[$pkg]}\$" "$checksums"
  else
    sha256sum <"$dsc"
  fi
}

# Unpacks a Debian source package into $2, checked against its .dsc and its signature.
unpack_debian() {
  local pkg=$1 dest=$2 ver=${debian_version[$1]}
  rm -rf "$dest"
  dpkg-source --require-valid-signature --require-strong-checksums -x \
    "$srcdir/${pkg}_${ver#*:}.dsc" "$dest"
}

# Checks a Qt release tarball against the checksum kept in the repository.
check_qt_release() {
  local name=$1 want got
  want=$(awk -v n="$name" '$2 == n { print $1 }' "$checksums")
  [[ -n $want ]] || die "no checksum for $name in $checksums"
  [[ -n $windows_sources ]] ||
    die "Debian's source of $name cannot be had; set QUORSEL_WINDOWS_SOURCES to a folder holding $name"
  [[ -f $windows_sources/$name ]] || die "$windows_sources/$name does not exist"
  got=$(sha256sum <"$windows_sources/$name" | cut -d' ' -f1)
  [[ $got == "$want" ]] || die "$windows_sources/$name: checksum $got, expected $want"
}

# Fetches every source first, so that a missing or damaged one stops the run before any build.
# Qt SVG and Qt Charts: Debian's package when the archive serves all of it, else Qt's release
# tarball of the same version.
fetch_sources() {
  local pkg
  for pkg in qt6-base icu abseil highway; do
    note "source $pkg ${debian_version[$pkg]}"
    fetch_debian "$pkg" || die "apt-get source $pkg=${debian_version[$pkg]} failed"
  done
  for pkg in qt6-svg qt6-charts; do
    note "source $pkg ${debian_version[$pkg]}"
    if fetch_debian "$pkg"; then
      rm -f "$srcdir/$pkg.use-qt-release"
    else
      echo "build-sdk: $pkg: Debian's source is incomplete; using ${qt_release_tarball[$pkg]}"
      check_qt_release "${qt_release_tarball[$pkg]}"
      touch "$srcdir/$pkg.use-qt-release"
    fi
  done
}

unpack_source() {
  local pkg=$1 dest=$2
  if [[ -f $srcdir/$pkg.use-qt-release ]]; then
    local name=${qt_release_tarball[$pkg]}
    check_qt_release "$name"
    rm -rf "$dest" && mkdir -p "$dest"
    tar -xJf "$windows_sources/$name" -C "$dest" --strip-components=1
  else
    unpack_debian "$pkg" "$dest"
  fi
}

# ---------------------------------------------------------------------------------------------
# Stages. Each stage function builds the library in $work/build from $work/src and installs it
# into $work/prefix; the variables it reads are set by run_stage. Its text is part of its key.

stages=$cache/windows-sdk-stages
declare -A stage_key stage_dir

# The copy of the toolchain file that the Qt stages are configured with: it is installed with
# them, so that Qt's own qt.toolchain.cmake keeps working in the SDK folder.
toolchain_copy() { echo "$1/lib/cmake/quorsel/MinGW-w64.cmake"; }

cmake_cross() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(toolchain_copy "$prefix")" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
}

# Qt Base: Core, Gui, Widgets, OpenGL and OpenGLWidgets (Qt Charts draws with them), Test, the
# windows platform plugin, the styles and the image and icon plugins. Qt's own copies of the
# third-party libraries, as Debian has none of them for MinGW-w64. No ICU (Windows' own text
# functions), D-Bus, SQL, network, printing, XML or concurrent module; no tablet events (the
# source has no Wintab headers).
stage_qtbase() {
  cmake_cross -S "$src" -B "$build" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON \
    -DFEATURE_opengl_desktop=ON -DFEATURE_opengl_dynamic=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_testlib=ON
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# Qt SVG and Qt Charts, built against the stage before them with Qt's own toolchain file, which
# finds Qt there and chains to the copy of cmake/MinGW-w64.cmake.
stage_qtsvg() {
  cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

stage_qtcharts() {
  cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# ICU's common and i18n libraries and its data, static (libsicuuc.a, libsicuin.a, libsicudt.a; a
# program that links them defines U_STATIC_IMPLEMENTATION), from the data archive of the source;
# the programs use the first and the last, ICU's build has no switch to leave i18n out. ICU's
# build is not CMake: the compilers are the toolchain file's, named here. Cross-building ICU
# needs its tools for the build machine: they are built first, from the same source, in
# build/native, and the cross build runs them from there.
stage_icu() {
  local common=(--disable-tests --disable-samples --disable-extras --disable-icuio
                --disable-layoutex)
  mkdir -p "$build/native" "$build/cross"
  if [[ ! -f $build/native/config.status ]]; then
    (cd "$build/native" && "$src/source/configure" "${common[@]}")
  fi
  make -C "$build/native" -j "$jobs"
  if [[ ! -f $build/cross/config.status ]]; then
    (cd "$build/cross" && "$src/source/configure" --host=$host --prefix="$prefix" \
      --with-cross-build="$build/native" --enable-static --disable-shared --disable-tools \
      "${common[@]}" CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O2 CXXFLAGS=-O2)
  fi
  make -C "$build/cross" -j "$jobs"
  # For a Windows host ICU installs its data library beside the DLLs, in bin/, even when it is
  # static: it goes to lib/ with the other two, under the name of theirs.
  mkdir -p "$prefix/bin"
  make -C "$build/cross" install
  mv "$prefix/bin/sicudt.a" "$prefix/lib/libsicudt.a"
}

# Abseil, static, compiled as C++20 like the program, with Debian's options (its own types, not
# aliases of the std ones, in an inline namespace).
stage_abseil() {
  cmake_cross -S "$src" -B "$build" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_STANDARD=20 \
    -DABSL_PROPAGATE_CXX_STD=ON -DABSL_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# Highway, static: the library with the run-time dispatch, without contrib, tests or examples.
stage_highway() {
  cmake_cross -S "$src" -B "$build" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# ---------------------------------------------------------------------------------------------
# Running a stage

# The user and system seconds of the processes this shell has waited for: fields 16 and 17 of
# its /proc stat, in clock ticks (the command name, field 2, has no spaces here).
children_seconds() {
  awk -v tick="$(getconf CLK_TCK)" '{ print $16 / tick, $17 / tick }' "/proc/$$/stat"
}

# run_stage NAME PACKAGE [BASE]: builds stage NAME from source PACKAGE. A stage with a BASE
# starts from a copy of that stage's installed folder (Qt's modules install beside Qt Base).
run_stage() {
  local name=$1 pkg=$2 base=${3:-} key work
  key=$({
    declare -f "stage_$name" cmake_cross toolchain_copy
    cat "$toolchain"
    source_id "$pkg"
    [[ -z $base ]] || echo "$base ${stage_key[$base]}"
  } | sha256sum | cut -c1-16)
  work=$stages/$name-$key
  stage_key[$name]=$key
  stage_dir[$name]=$work
  [[ $mode == build ]] || return 0
  if [[ -f $work/done ]]; then
    note "$name: built before ($work)"
    return
  fi
  note "$name: building in $work"
  current_stage=$name
  mkdir -p "$work"
  if [[ ! -f $work/src.done ]]; then
    unpack_source "$pkg" "$work/src"
    touch "$work/src.done"
  fi
  if [[ ! -f $work/prefix.done ]]; then
    rm -rf "$work/prefix"
    if [[ -n $base ]]; then
      cp -a "${stage_dir[$base]}/prefix" "$work/prefix"
    else
      mkdir -p "$work/prefix"
    fi
    install -D -m 644 "$toolchain" "$(toolchain_copy "$work/prefix")"
    touch "$work/prefix.done"
  fi
  # The stage runs in a subshell of its own; its wall and processor time (of the processes it
  # ran) are kept, one line per run that ended (an interrupted stage has several).
  local started=$EPOCHREALTIME before after
  before=$(children_seconds)
  (
    src=$work/src build=$work/build prefix=$work/prefix
    mkdir -p "$build"
    "stage_$name"
  )
  after=$(children_seconds)
  awk -v s="$started" -v e="$EPOCHREALTIME" -v b="$before" -v a="$after" 'BEGIN {
    split(b, x, " "); split(a, y, " ")
    printf "%.1f %.1f %.1f\n", e - s, y[1] - x[1], y[2] - x[2] }' >>"$work/times"
  touch "$work/done"
  current_stage=
  note "$name: done"
}

# ---------------------------------------------------------------------------------------------
# The SDK folder: the stages' folders in one, the manifest, the rename that makes it complete.

declare -A stage_package=(
  [qtbase]=qt6-base [qtsvg]=qt6-svg [qtcharts]=qt6-charts [icu]=icu [abseil]=abseil
  [highway]=highway
)
declare -A stage_licence=(
  [qtbase]="LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only; bundled: zlib (Zlib), PCRE2 (BSD-3-Clause), HarfBuzz (MIT), FreeType (FTL), libpng (libpng-2.0), libjpeg-turbo (IJG AND BSD-3-Clause), double-conversion (BSD-3-Clause)"
  [qtsvg]="LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only"
  [qtcharts]="GPL-3.0-only"
  [icu]="Unicode-DFS-2016 (ICU licence)"
  [abseil]="Apache-2.0"
  [highway]="Apache-2.0"
)
stage_order=(qtbase qtsvg qtcharts icu abseil highway)

# Every text file that names a stage's folder names the SDK folder instead (pkg-config files,
# Qt's toolchain file and its link to the copy of cmake/MinGW-w64.cmake).
relocate() {
  local from=$1 to=$2 dir=$3
  grep -rlIZF -- "$from" "$dir" | xargs -0 -r sed -i "s|$from|$to|g"
}

write_manifest() {
  local out=$1 name pkg
  {
    echo "Quorsel Windows SDK: $(basename "$sdk")"
    echo "Built: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo "Target: 64-bit Windows, $($host-g++-posix --version | head -n 1), posix threads"
    echo "Toolchain: lib/cmake/quorsel/MinGW-w64.cmake (cmake/MinGW-w64.cmake)"
    echo "Host Qt tools: qt6-base-dev-tools $(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
    echo "Build type: Release; Qt shared, ICU, Abseil and Highway static"
    for name in "${stage_order[@]}"; do
      pkg=${stage_package[$name]}
      echo
      echo "[$name]"
      if [[ -f $srcdir/$pkg.use-qt-release ]]; then
        echo "Source: ${qt_release_tarball[$pkg]} (Qt's release; Debian's $pkg ${debian_version[$pkg]} is incomplete in the archive)"
        echo "SHA256: $(awk -v n="${qt_release_tarball[$pkg]}" '$2 == n { print $1 }' "$checksums")"
      else
        echo "Source: Debian $pkg ${debian_version[$pkg]}"
        echo "DSC SHA256: $(sha256sum <"$srcdir/${pkg}_${debian_version[$pkg]}.dsc" | cut -d' ' -f1)"
      fi
      echo "Licence: ${stage_licence[$name]} (share/licenses/$name/)"
      echo "Stage: $(basename "${stage_dir[$name]}")"
      echo "Time (s, wall user system, one line per run that ended; a stopped run is not counted):"
      sed 's/^/  /' "${stage_dir[$name]}/times"
      echo "Recipe:"
      declare -f "stage_$name" | sed '1,2d;$d'
    done
  } >"$out"
}

assemble() {
  local partial=$sdk.partial name dir lic
  note "assembling $sdk"
  rm -rf "$partial" "$sdk"
  mkdir -p "$partial"
  for name in "${stage_order[@]}"; do
    cp -a "${stage_dir[$name]}/prefix/." "$partial/"
  done
  for name in "${stage_order[@]}"; do
    relocate "${stage_dir[$name]}/prefix" "$sdk" "$partial"
    lic=$partial/share/licenses/$name
    mkdir -p "$lic"
    for dir in "${stage_dir[$name]}/src" "${stage_dir[$name]}/src/source"; do
      [[ -d $dir ]] || continue
      find "$dir" -maxdepth 1 \( -name 'LICENSE*' -o -name 'COPYING*' -o -name 'license.html' \) \
        -exec cp -a {} "$lic/" \;
    done
    [[ ! -f ${stage_dir[$name]}/src/debian/copyright ]] ||
      cp "${stage_dir[$name]}/src/debian/copyright" "$lic/debian-copyright"
  done
  write_manifest "$partial/quorsel-sdk.manifest.tmp"
  mv "$partial/quorsel-sdk.manifest.tmp" "$partial/quorsel-sdk.manifest"
  mv -T "$partial" "$sdk"
  note "complete: $sdk ($(du -sh "$sdk" | cut -f1))"
}

# The stages' keys (and in build mode the stages themselves), then the SDK folder's name.
find_sdk() {
  run_stage qtbase qt6-base
  run_stage qtsvg qt6-svg qtbase
  run_stage qtcharts qt6-charts qtsvg
  run_stage icu icu
  run_stage abseil abseil
  run_stage highway highway

  versions=qt${qt_version}-icu${debian_version[icu]%%-*}-absl${debian_version[abseil]%%-*}
  versions+=-hwy${debian_version[highway]%%-*}
  sdk_hash=$({
    for name in "${!stage_key[@]}"; do echo "$name ${stage_key[$name]}"; done | sort
    declare -f assemble write_manifest
  } | sha256sum | cut -c1-12)
  sdk=$cache/windows-sdk-$versions-$sdk_hash
}

# An SDK built before from the same recipe, archived with one tar of its folder, stands in for a
# build: $QUORSEL_WINDOWS_SDK_ARCHIVES/<SDK folder's name>.tar.xz, whose SHA-256 SHA256SUMS beside
# it must hold. The folder's name is the hash of the recipe, so an archive of another recipe is
# never taken. False, with the reason, when there is none to take.
unpack_archive() {
  [[ -n $sdk_archives ]] || return 1
  local name archive want got partial old
  name=$(basename "$sdk")
  archive=$sdk_archives/$name.tar.xz
  if [[ ! -f $archive ]]; then
    note "no archive $name.tar.xz in $sdk_archives: building"
    return 1
  fi
  want=$(awk -v n="$name.tar.xz" '$2 == n || $2 == "*" n { print $1 }' "$sdk_archives/SHA256SUMS" 2>/dev/null)
  if [[ -z $want ]]; then
    note "$sdk_archives/SHA256SUMS has no checksum of $name.tar.xz: building"
    return 1
  fi
  got=$(sha256sum <"$archive" | cut -d' ' -f1)
  if [[ $got != "$want" ]]; then
    echo "build-sdk: $archive: checksum $got, expected $want; not used, building" >&2
    return 1
  fi
  note "unpacking $archive"
  partial=$sdk.partial
  rm -rf "$partial" && mkdir -p "$partial"
  tar -xJf "$archive" -C "$partial" --strip-components=1 --no-same-owner
  if [[ ! -f $partial/quorsel-sdk.manifest ]]; then
    rm -rf "$partial"
    echo "build-sdk: $archive holds no complete SDK folder; building" >&2
    return 1
  fi
  # Its text files name the folder it was built in, which may be another cache's.
  old=$(grep -o "[^\"]*/$name" "$partial/lib/cmake/Qt6/qt.toolchain.cmake" | head -n 1)
  [[ -z $old || $old == "$sdk" ]] || relocate "$old" "$sdk" "$partial"
  mv -T "$partial" "$sdk"
  note "complete: $sdk (from $archive)"
}

# ---------------------------------------------------------------------------------------------

# The whole run is one function, called on the file's last line: bash has then read all of it,
# and editing the file cannot change a run under way.
main() {
  mode=build
  case ${1:-} in
    --path) mode=path ;;
    "") ;;
    *) die "usage: build-sdk.sh [--path]" ;;
  esac

  if [[ $mode == build ]]; then
    trap 'on_exit $?' EXIT
    renice -n "$niceness" -p $$ >/dev/null
    # One run at a time per cache: a second clone or CI waits, then finds the stages built.
    mkdir -p "$cache"
    exec 9>"$cache/windows-sdk.lock"
    if ! flock -n 9; then
      note "waiting for the run that holds $cache/windows-sdk.lock"
      flock 9
    fi
    install_host_packages
    check_host_qt
    add_deb_src
    fetch_sources
  fi

  # The keys and the SDK's name first, without building: a ready archive may stand in.
  local wanted=$mode
  mode=keys
  find_sdk
  if [[ $wanted == path ]]; then
    echo "$sdk"
    [[ -f $sdk/quorsel-sdk.manifest ]]
    exit
  fi
  if [[ -f $sdk/quorsel-sdk.manifest ]]; then
    note "complete before: $sdk"
  elif ! unpack_archive; then
    mode=build
    find_sdk
    assemble
  fi
  echo "$sdk"
}

main "$@"; exit

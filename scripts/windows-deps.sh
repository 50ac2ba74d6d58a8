#!/usr/bin/env bash
# Builds what the updater links for 64-bit Windows (zstd, libsodium, nghttp2,
# libcurl with Schannel and SSPI, Qt 5 qtbase, OpenSSL's libcrypto, all as
# shared DLLs) from Debian's own source packages with the MinGW-w64 "-posix"
# compilers.
#
# The result lands in a cache outside the checkout, by default
# ~/.cache/kelvo-windows-deps (WINDOWS_DEPS_CACHE sets another):
#   packages/NAME-KEY/   one package, installed; KEY hashes the source
#                        version, the package's recipe below and the keys of
#                        what it links, so that editing one recipe rebuilds
#                        that package (and what links it) only
#   windows-KEY/         every package merged (hard links): the prefix the
#                        updater's Windows build uses
# Each is written under a temporary name and renamed into place when
# complete; an interrupted build leaves nothing that looks complete.
#
#   scripts/windows-deps.sh                 builds what is missing, prints
#                                           the prefix on the last line
#   scripts/windows-deps.sh --print-prefix  prints the prefix of the current
#                                           sources if it is built, fails
#                                           otherwise (no network)
# JOBS sets the parallel jobs (default: all processors).
set -euo pipefail

triplet=x86_64-w64-mingw32
cache=${WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvo-windows-deps}
jobs=${JOBS:-$(nproc)}
# Built in this order: a package's dependencies come before it; Qt, the
# long one (half an hour on two processors), first.
packages=(qtbase zstd libsodium nghttp2 curl openssl)
declare -A source_package=([zstd]=libzstd [libsodium]=libsodium [nghttp2]=nghttp2
    [curl]=curl [qtbase]=qtbase-opensource-src [openssl]=openssl)
declare -A links=([curl]=nghttp2)

fail() {
    echo "windows-deps: $*" >&2
    exit 1
}

# --- Debian's source packages, through an apt configuration of our own -----

apt_options() {
    echo -o "Dir::Etc::SourceList=$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache"
}

update_source_lists() {
    mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
    write_source_list
    # shellcheck disable=SC2046
    if ! apt-get $(apt_options) -qq update >"$cache/apt/update.log" 2>&1; then
        compgen -G "$cache/apt/lists/*Sources*" >/dev/null ||
            fail "cannot reach Debian's source packages (apt-get update failed, see $cache/apt/update.log)"
        echo "windows-deps: cannot reach Debian's source packages; taking the lists fetched before"
    fi
}

# The deb-src entries mirror the machine's binary entries (same addresses,
# suites and keys), read from its deb822 source files; one line per suite.
write_source_list() {
    local files=(/etc/apt/sources.list.d/*.sources)
    [ -e "${files[0]}" ] || fail "no /etc/apt/sources.list.d/*.sources to take the source addresses from"
    awk '
        function flush(   i, n, s) {
            if (uris != "" && types ~ /(^| )deb( |$)/) {
                n = split(suites, s, " ")
                for (i = 1; i <= n; i++)
                    print "deb-src" (key != "" ? " [signed-by=" key "]" : "") " " uris " " s[i] " " comps
            }
            types = uris = suites = comps = key = ""
        }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { types = substr($0, 8) }
        /^URIs:/ { uris = $2 }
        /^Suites:/ { suites = substr($0, 9) }
        /^Components:/ { comps = substr($0, 13) }
        /^Signed-By:/ { key = $2 }
        END { flush() }' "${files[@]}" >"$cache/apt/sources.list"
}

# The versions of a source package in our lists, newest first.
source_versions() {
    # shellcheck disable=SC2046
    apt-cache $(apt_options) showsrc "$1" 2>/dev/null |
        awk '/^Version:/ { print $2 }' | sort -rV | uniq
}

dsc_file() { echo "$cache/sources/${1}_${2#*:}.dsc"; }

# The newest version of source package $1 that is in the cache or, unless
# $2 is "offline", can be fetched into it (a suite's index may list a
# version its pool does not serve); apt checks the files against the signed
# index.
fetch_source() {
    local name=$1 mode=$2 version
    mkdir -p "$cache/sources"
    for version in $(source_versions "$name"); do
        if [ -e "$(dsc_file "$name" "$version")" ]; then
            echo "$version"
            return
        fi
        [ "$mode" = offline ] && continue
        # shellcheck disable=SC2046
        if (cd "$cache/sources" && apt-get $(apt_options) -qq source --download-only "$name=$version") \
            >>"$cache/sources/$name.log" 2>&1; then
            echo "$version"
            return
        fi
    done
    [ "$mode" = offline ] && fail "source package $name was never fetched: run scripts/windows-deps.sh"
    fail "cannot fetch source package $name (see $cache/sources/$name.log)"
}

# Unpacks source package $1 at version $2 into folder $3.
unpack_source() {
    dpkg-source --no-check -x "$(dsc_file "$1" "$2")" "$3" >/dev/null ||
        fail "cannot unpack source package $1 $2"
}

# --- The compilers -----------------------------------------------------------

# A folder of the triplet's tools under their plain names, the compilers
# being the "-posix" ones whatever the machine's alternatives say: build
# systems that take a prefix (Qt's CROSS_COMPILE) then get those.
prepare_tools() {
    tools=$cache/tools
    local tool real
    for tool in gcc g++; do
        command -v "$triplet-$tool-posix" >/dev/null ||
            fail "missing cross compiler $triplet-$tool-posix (Debian package g++-mingw-w64-x86-64-posix; scripts/install-deps.sh installs it)"
    done
    mkdir -p "$tools"
    for tool in gcc g++ ar ranlib nm strip windres objdump objcopy ld dlltool; do
        real=$(command -v "$triplet-$tool-posix" || command -v "$triplet-$tool") ||
            fail "missing $triplet-$tool (Debian package binutils-mingw-w64-x86-64)"
        ln -sfn "$real" "$tools/$triplet-$tool"
    done
    compiler_id=$("$triplet-g++-posix" --version | head -n 1)
}

# A CMake toolchain for the packages that build with CMake; $1: prefixes of
# what the package links.
write_cmake_toolchain() {
    cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $tools/$triplet-gcc)
set(CMAKE_CXX_COMPILER $tools/$triplet-g++)
set(CMAKE_RC_COMPILER $tools/$triplet-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triplet $2)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# cmake_package SOURCE PREFIX STAGE DEP_PREFIXES [OPTIONS...]: configures,
# builds (in $work, the package's work folder) and installs into STAGE a
# package whose prefix will be PREFIX.
cmake_package() {
    local source=$1 prefix=$2 stage=$3 deps=$4
    shift 4
    write_cmake_toolchain "$work/toolchain.cmake" "$deps"
    cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$work/build" -j "$jobs"
    DESTDIR=$stage cmake --install "$work/build"
}

# --- Recipes: recipe_NAME SOURCE PREFIX STAGE DEP_PREFIXES -------------------
# Shared libraries (DLLs), release, without programs, tests or manuals.

recipe_zstd() {
    cmake_package "$1/build/cmake" "$2" "$3" "$4" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
        -DZSTD_BUILD_STATIC=OFF -DZSTD_BUILD_SHARED=ON -DZSTD_LEGACY_SUPPORT=OFF
}

# Debian's source has no configure script: autoreconf makes it.
recipe_libsodium() {
    (cd "$1" && autoreconf -fi && ./configure --host=$triplet --prefix="$2" --enable-shared --disable-static \
        CC="$tools/$triplet-gcc" AR="$tools/$triplet-ar" RANLIB="$tools/$triplet-ranlib" &&
        make -j "$jobs" && make install DESTDIR="$3")
}

# MinGW has both clock_gettime and GetTickCount64, which this nghttp2 does
# not build with together: it takes Windows' clock.
recipe_nghttp2() {
    cmake_package "$1" "$2" "$3" "$4" -DHAVE_CLOCK_GETTIME=OFF -DENABLE_LIB_ONLY=ON -DENABLE_SHARED_LIB=ON \
        -DENABLE_STATIC_LIB=OFF -DENABLE_DOC=OFF -DENABLE_APP=OFF -DENABLE_HPACK_TOOLS=OFF \
        -DENABLE_EXAMPLES=OFF -DENABLE_PYTHON_BINDINGS=OFF -DWITH_LIBXML2=OFF -DWITH_JEMALLOC=OFF
}

# Windows' own TLS (Schannel, the system's certificate store) and its proxy
# authentication (SSPI); HTTP/2 through nghttp2. curl.exe too: the benchmark
# compares the updater with it.
recipe_curl() {
    cmake_package "$1" "$2" "$3" "$4" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=ON -DBUILD_TESTING=OFF \
        -DENABLE_MANUAL=OFF -DCURL_USE_SCHANNEL=ON -DCURL_WINDOWS_SSPI=ON -DCURL_USE_OPENSSL=OFF \
        -DUSE_NGHTTP2=ON -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
        -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DCURL_DISABLE_LDAP=ON
}

# Debian's tarball lacks Qt's copy of the tablet header the Windows platform
# plugin includes: tablet events are off (the updater takes no tablet input).
# No SSL in Qt: libcurl makes every connection.
recipe_qtbase() {
    (cd "$1" && ./configure -prefix "$2" -opensource -confirm-license -release -shared \
        -xplatform win32-g++ -device-option CROSS_COMPILE="$tools/$triplet-" -platform linux-g++ \
        -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-openssl \
        -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
        -no-feature-sql -no-feature-vulkan -no-feature-concurrent -no-feature-tabletevent &&
        make -j "$jobs" && make install INSTALL_ROOT="$3")
}

# File hashes only (the processor's SHA instructions); libcurl has its TLS
# from Windows.
recipe_openssl() {
    (cd "$1" && ./Configure mingw64 --cross-compile-prefix="$tools/$triplet-" --prefix="$2" --libdir=lib \
        shared no-tests &&
        make -j "$jobs" build_libs && make install_dev DESTDIR="$3")
}

# --- Keys and the build --------------------------------------------------------

declare -A version key

# compute_keys online|offline: the version and key of each package, and the
# merged prefix.
compute_keys() {
    local name dep recipe
    for name in "${packages[@]}"; do
        version[$name]=$(fetch_source "${source_package[$name]}" "$1")
        recipe=$(declare -f "recipe_$name")
        case $name in zstd | nghttp2 | curl) recipe+=$(declare -f cmake_package write_cmake_toolchain) ;; esac
        dep=""
        [ -z "${links[$name]:-}" ] || dep=${key[${links[$name]}]}
        key[$name]=$(printf '%s\n' "${version[$name]}" "$recipe" "$dep" "$compiler_id" | sha256sum | cut -c1-16)
    done
    local all
    all=$(for name in "${packages[@]}"; do echo "$name-${key[$name]}"; done; declare -f merge_packages)
    prefix=$cache/windows-$(echo "$all" | sha256sum | cut -c1-16)
}

package_dir() { echo "$cache/packages/$1-${key[$1]}"; }

build_package() {
    local name=$1 final work started deps="" dep
    final=$(package_dir "$name")
    if [ -d "$final" ]; then
        echo "windows-deps: $name ${version[$name]}: built before"
        return
    fi
    for dep in ${links[$name]:-}; do deps+=" $(package_dir "$dep")"; done
    work=$cache/work/$name-${key[$name]}
    mkdir -p "$work"
    echo "windows-deps: $name ${version[$name]}: building (log: $work.log)"
    started=$SECONDS
    unpack_source "${source_package[$name]}" "${version[$name]}" "$work/source"
    # Not in a tested context, so that the recipe stops at its first failure.
    set +e
    # At a lowered priority: tests may be running beside it.
    (set -e; renice -n 10 -p $BASHPID >/dev/null; PATH=$tools:$PATH "recipe_$name" "$work/source" "$final" "$work/stage" "$deps") \
        >"$work.log" 2>&1
    local status=$?
    set -e
    if [ $status -ne 0 ]; then
        tail -n 20 "$work.log" >&2
        fail "building $name ${version[$name]} failed (whole log: $work.log)"
    fi
    [ -d "$work/stage$final" ] || fail "building $name installed nothing into $final"
    mkdir -p "$cache/packages"
    mv "$work/stage$final" "$final"
    rm -rf "$work" "$work.log"
    echo "windows-deps: $name ${version[$name]}: built in $((SECONDS - started)) s"
}

# Every package in one prefix, by hard links.
merge_packages() {
    local staging=$prefix.partial name
    rm -rf "$staging"
    mkdir -p "$staging"
    for name in "${packages[@]}"; do
        cp -al "$(package_dir "$name")/." "$staging/"
    done
    mv "$staging" "$prefix"
}

main() {
    local print_only=0
    case ${1:-} in
    --print-prefix) print_only=1 ;;
    "") ;;
    *) fail "unknown option $1 (see the comment at the top of this script)" ;;
    esac
    if [ $print_only = 1 ]; then
        [ -d "$cache/apt/lists" ] || fail "the Windows dependencies were never built: run scripts/windows-deps.sh"
        prepare_tools
        compute_keys offline
        [ -d "$prefix" ] || fail "the Windows dependencies of these sources are not built: run scripts/windows-deps.sh"
        echo "$prefix"
        return
    fi
    local started=$SECONDS name
    mkdir -p "$cache"
    # One build at a time per cache (another checkout may be building).
    exec 9>"$cache/lock"
    if ! flock -n 9; then
        echo "windows-deps: waiting for another build of $cache to end"
        flock 9
    fi
    prepare_tools
    update_source_lists
    echo "windows-deps: fetching Debian's source packages"
    compute_keys online
    if [ ! -d "$prefix" ]; then
        echo "windows-deps: the Windows libraries are not all built yet; building them now, once" \
            "(about 35 minutes with two processors, Qt most of it; reused afterwards from $cache)"
        # What an interrupted build left (one build at a time: the lock).
        rm -rf "$cache/work"
        for name in "${packages[@]}"; do build_package "$name"; done
        merge_packages
    fi
    echo "windows-deps: ready in $((SECONDS - started)) s:"
    echo "$prefix"
}

main "$@"

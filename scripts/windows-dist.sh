#!/usr/bin/env bash
# What a user copies to Windows: dist/windows/ and dist/windows.zip.
#   download.exe (from build/updater-windows, built before), lumbra.exe
#   (built here, in build/marker-dist), the DLLs they load, found as Qt's
#   deployment tool finds them: what each .exe and .dll imports, taken from
#   the libraries of scripts/windows-deps.sh and the MinGW runtime; Qt's
#   plugins in their folders (platforms/qwindows.dll, styles/...).
# Then the import check: every DLL that an .exe or .dll there imports must
# be a Windows system DLL or in the folder; the check fails otherwise.
#   scripts/windows-dist.sh          makes the folder, the zip, and checks
#   scripts/windows-dist.sh --check  checks the folder only
set -euo pipefail
cd "$(dirname "$0")/.."
dist=dist/windows
objdump=x86_64-w64-mingw32-objdump

# The DLLs every Windows (7 and later) has; the programs may import these.
system_dlls=$(echo advapi32 bcrypt comctl32 comdlg32 crypt32 d3d11 d3d9 dnsapi dwmapi dwrite dxgi gdi32 imm32 \
    iphlpapi kernel32 mpr msvcrt netapi32 normaliz ole32 oleaut32 rpcrt4 rstrtmgr secur32 setupapi shell32 shlwapi \
    user32 userenv uxtheme version windowscodecs winmm wldap32 ws2_32 wtsapi32 | sed 's/\([a-z0-9_]*\)/\1.dll/g')
system_dlls=" $system_dlls winspool.drv "

imports() {
    "$objdump" -p "$1" | awk '/DLL Name:/ { print tolower($3) }'
}

check() {
    local file dll missing=0
    while IFS= read -r -d '' file; do
        for dll in $(imports "$file"); do
            [[ $system_dlls == *" $dll "* ]] && continue
            [ -n "$(find "$dist" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
            echo "windows-dist: ${file#"$dist"/} imports $dll, neither a Windows system DLL nor in $dist" >&2
            missing=1
        done
    done < <(find "$dist" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
    [ $missing = 0 ] || return 1
    echo "windows-dist: every DLL that the programs and DLLs in $dist import is there or Windows' own"
}

# copy_with_imports FILE FOLDER: copies FILE into FOLDER, then every DLL it
# imports (and they import) that is not the system's into $dist.
copy_with_imports() {
    local file=$1 dll source
    cp "$file" "$2/"
    for dll in $(imports "$file"); do
        [[ $system_dlls == *" $dll "* ]] && continue
        [ -e "$dist/$dll" ] || [ -n "$(find "$dist" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
        source=$(find "${library_folders[@]}" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
        [ -n "$source" ] || continue # reported by the check
        copy_with_imports "$source" "$dist"
    done
}

make_dist() {
    local prefix build=build/updater-windows
    prefix=$(bash scripts/windows-deps.sh --print-prefix)
    [ -f "$build/download.exe" ] ||
        { echo "windows-dist: no $build/download.exe: build the preset updater-windows first" >&2; exit 1; }
    library_folders=("$prefix/bin"
        "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
        "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")

    echo "windows-dist: building lumbra.exe (build/marker-dist)"
    cmake -S marker --preset marker -B build/marker-dist -DBUILD_TESTING=OFF >/dev/null
    cmake --build build/marker-dist --target lumbra -j 2 >/dev/null

    rm -rf "$dist" dist/windows.zip
    mkdir -p "$dist/platforms" "$dist/styles"
    copy_with_imports "$build/download.exe" "$dist"
    copy_with_imports build/marker-dist/bin/lumbra.exe "$dist"
    copy_with_imports "$prefix/plugins/platforms/qwindows.dll" "$dist/platforms"
    copy_with_imports "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/styles"
    # Debug sections are of no use to users.
    find "$dist" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +
    (cd dist && zip -qr9 windows.zip windows)
    echo "windows-dist: $dist $(du -sh "$dist" | cut -f1), dist/windows.zip $(du -h dist/windows.zip | cut -f1)"
}

case ${1:-} in
--check) ;;
"") make_dist ;;
*)
    echo "usage: scripts/windows-dist.sh [--check]" >&2
    exit 2
    ;;
esac
check

#!/bin/sh
# Installs a built tree into a scratch prefix and checks what a desktop needs from it: the
# programs, the help page, a desktop entry that desktop-file-validate accepts, the icon the
# entry names in every size, the type of a split's first piece that the entry opens, and the
# file managers' split and join actions. Given the source folder too, it installs with
# scripts/install, where the file managers' caches must learn the type, and uninstalls again,
# which must leave nothing behind. Exit 77 (skipped) where the validator is not installed.
set -eu

build=${1:?usage: check-install.sh BUILD_DIR [SOURCE_DIR]}
source=${2:-}

if ! command -v desktop-file-validate >/dev/null 2>&1; then
    echo "SKIP: desktop-file-validate is not installed (package desktop-file-utils)"
    exit 77
fi

stage=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT INT TERM

cmake --install "$build" --prefix "$stage" >/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

entry="$stage/share/applications/zorvik.desktop"
if [ -f "$entry" ]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon_name=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$stage/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
    for size in 16 32 48 64 128 256; do
        png="$stage/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
        if [ ! -f "$png" ]; then
            fail "no ${size}x${size} icon $png"
        elif command -v identify >/dev/null 2>&1; then
            dims=$(identify -format '%wx%h' "$png")
            [ "$dims" = "${size}x${size}" ] || fail "$png is $dims, not ${size}x${size}"
        fi
    done
    [ -f "$stage/share/icons/hicolor/scalable/apps/$icon_name.svg" ] || fail "no scalable icon"
else
    fail "no desktop entry at $entry"
fi

[ -x "$stage/bin/zorvik-cli" ] || fail "zorvik-cli is not installed"
[ -f "$stage/share/zorvik/zorvik.html" ] || fail "the help page is not installed"
for page in zorvik zorvik-cli; do
    man=$stage/share/man/man1/$page.1.gz
    if [ ! -f "$man" ]; then
        fail "no manual page $man"
    elif zcat "$man" | grep -q '@PROJECT_VERSION@'; then
        fail "$man has no version filled in"
    fi
done
[ -f "$stage/share/bash-completion/completions/zorvik-cli" ] || fail "no bash completion for zorvik-cli"
bash -n "$stage/share/bash-completion/completions/zorvik-cli" || fail "the bash completion does not parse"
[ -f "$stage/share/metainfo/org.example.zorvik.metainfo.xml" ] || fail "no AppStream metainfo"
grep -q 'MIT License' "$stage/share/doc/zorvik/LICENSE" 2>/dev/null || fail "the licence is not installed"

# The piece type: declared with its glob, named by the desktop entry, and what the MIME database
# built from it gives a NAME.000.
type=application/x-zorvik-first-piece
grep -q "^MimeType=.*$type;" "$entry" 2>/dev/null || fail "the desktop entry does not open $type"
grep -q "<mime-type type=\"$type\">" "$stage/share/mime/packages/zorvik.xml" 2>/dev/null ||
    fail "no MIME package declares $type"
if command -v update-mime-database >/dev/null 2>&1; then
    update-mime-database "$stage/share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the MIME package"
    grep -qx "[0-9]*:$type:\*\.000" "$stage/share/mime/globs2" 2>/dev/null || fail "*.000 is not given the type $type"
fi
# The file managers' actions: each runs the installed program with the option that says what the
# files are for.
servicemenu="$stage/share/kio/servicemenus/zorvik.desktop"
for action in "split:ゾルビックで分割:zorvik --split %f" "join:ゾルビックで結合:zorvik --join %F"; do
    name=${action#*:}
    exec_line=${name#*:}
    name=${name%%:*}
    grep -qx "Name\[ja\]=$name" "$servicemenu" 2>/dev/null || fail "Dolphin's service menu lacks $name"
    grep -qx "Exec=$exec_line" "$servicemenu" 2>/dev/null || fail "Dolphin's $name does not run $exec_line"
    fm="$stage/share/file-manager/actions/zorvik-${action%%:*}.desktop"
    grep -qx "Name\[ja\]=$name" "$fm" 2>/dev/null || fail "no file-manager action $name in $fm"
    grep -qx "Exec=$exec_line" "$fm" 2>/dev/null || fail "the file-manager action $name does not run $exec_line"
done

# What scripts/install makes of it, and what scripts/uninstall leaves.
if [ -n "$source" ] && command -v update-mime-database >/dev/null 2>&1 && command -v update-desktop-database >/dev/null 2>&1; then
    prefix="$stage/prefix"
    if ZORVIK_BUILD_DIR="$build" bash "$source/scripts/install" "$prefix" >"$stage/install.log" 2>&1; then
        grep -qx "[0-9]*:$type:\*\.000" "$prefix/share/mime/globs2" 2>/dev/null ||
            fail "scripts/install left the MIME database without $type"
        grep -q "^$type=.*zorvik.desktop" "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
            fail "scripts/install left the desktop entry cache without zorvik.desktop for $type"
        [ -x "$prefix/share/kio/servicemenus/zorvik.desktop" ] ||
            fail "Dolphin ignores a user's service menu that may not be run"
        bash "$source/scripts/uninstall" "$prefix" >>"$stage/install.log" 2>&1 || fail "scripts/uninstall failed"
        left=$(cd "$prefix" && find . -mindepth 1 | sort)
        [ -z "$left" ] || fail "scripts/uninstall left behind: $left"
    else
        fail "scripts/install failed: $(cat "$stage/install.log")"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree:"
    (cd "$stage" && find . -type f | sort)
    exit 1
fi
echo "PASS: installed tree and desktop entry are complete"

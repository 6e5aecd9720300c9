#!/bin/sh
# Installs a built tree into a scratch prefix and checks what a desktop needs from it: the
# programs, the help page, a desktop entry that desktop-file-validate accepts, and the icon the
# entry names in every size. Exit 77 (skipped) where the validator is not installed.
set -eu

build=${1:?usage: check-install.sh BUILD_DIR}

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

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed tree:"
    (cd "$stage" && find . -type f | sort)
    exit 1
fi
echo "PASS: installed tree and desktop entry are complete"

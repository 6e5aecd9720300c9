#!/bin/sh
# Every name in src/ is in Qt's style: a newcomer who knows Qt reads the code without a key to an
# older naming scheme. Fails, naming file, line and name, on
#   - a class or type named T + capital + lower case, or Tfrm/Tdlg + capital (TThread, TfrmMain):
#     Qt's types have no prefix;
#   - a member named F + capital + lower case (FSourceFile): members are m_name;
#   - a Win32 spelling: MB_…, ID… answers, DRIVE_…, BFFM_…, WM_… and WMName handlers, and the
#     stand-ins named after system calls (GetTempPath, GetDriveType, GlobalMemoryStatus, …).
# Code and comments count (a comment that names a class names it by its name); string literals do
# not, since they are what the user or another program reads. The .ui layouts are not looked at:
# their object names (btnCut, lstPaste, mnu144) are the windows' own and stay.
#
#   check-names.sh SOURCE_DIR      checks SOURCE_DIR/src
#   check-names.sh --self-test     plants one name of each kind in a scratch tree and fails unless
#                                  each is reported
set -eu

check() {
    find "$1/src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort | xargs perl -ne '
        BEGIN { $status = 0 }
        my $line = $_;
        # String and character literals go; a raw string never spans lines in our sources.
        $line =~ s/"(?:\\.|[^"\\])*"/""/g;
        $line =~ s/'"'"'(?:\\.|[^'"'"'\\])*'"'"'/0/g;
        for my $name ($line =~ /\b(T[A-Z][a-z]\w*|T(?:frm|dlg)[A-Z]\w*|F[A-Z][a-z]\w*|MB_\w+|DRIVE_\w+|BFFM_\w+|WM_\w+|WM[A-Z][a-z]\w*|ID(?:OK|CANCEL|YES|NO|ABORT|RETRY|IGNORE)\b|Get(?:TempPath|TempFileName|DriveType|DiskFreeSpace|UserName|VersionEx)\w*|GlobalMemoryStatus\w*)/g) {
            print "$ARGV:$.: $name\n";
            $status = 1;
        }
        close ARGV if eof;
        END { exit $status }'
}

if [ "${1:-}" = "--self-test" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/src/app"
    cat > "$scratch/src/app/Planted.h" <<'EOF'
class TfrmPlanted {
    int FCount = 0;
    unsigned flags = MB_ICONERROR;
    void WMGetMinMaxInfo();
};
inline const char *text = "TfrmInAText FInAText MB_OK"; // only the code above counts
EOF
    found=$(check "$scratch" || true)
    for name in TfrmPlanted FCount MB_ICONERROR WMGetMinMaxInfo; do
        echo "$found" | grep -q ": $name\$" || { echo "not reported: $name"; exit 1; }
    done
    if echo "$found" | grep -q InAText; then echo "a string literal was reported"; exit 1; fi
    echo "every planted name was reported"
    exit 0
fi

root=${1:?usage: check-names.sh SOURCE_DIR | --self-test}
if ! check "$root"; then
    echo "Names above are not in Qt's style (see the comment at the top of this script)."
    exit 1
fi

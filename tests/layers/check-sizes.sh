#!/bin/sh
# Keeps every unit small enough to be read whole: fails, naming each, on a file under src/ of more
# than 400 lines and on a function in a .cpp file under src/ of more than 60 lines.
#
# How a function is counted. Comments, string literals, character literals and preprocessor
# lines are left out; then the braces are followed line by line. A block that opens while only
# namespaces, extern "C" blocks and class bodies are open is a function body (or a lambda or a
# table written at that level), unless the text before its "{" begins a namespace, class,
# struct, union, enum or extern block. Its length is the number of lines from the one holding its
# "{" to the one holding its "}", both counted, so a function of 60 lines is a signature line,
# a "{" line, 57 lines of body and the "}".
set -eu

src=${1:?usage: check-sizes.sh SOURCE_DIR}/src
maxFileLines=400
maxFunctionLines=60

files=$(find "$src" -type f | sort)
tooLong=$(echo "$files" | xargs wc -l | awk -v max=$maxFileLines '$2 != "total" && $1 > max {
    printf "%s: %d lines (at most %d)\n", $2, $1, max }')

functions=$(find "$src" -type f -name '*.cpp' | sort | xargs awk -v max=$maxFunctionLines '
# The line without comments and with every literal emptied, so that no brace in them counts.
function strip(line,    out, i, n, c, q) {
    out = ""
    n = length(line)
    i = 1
    while (i <= n) {
        c = substr(line, i, 1)
        if (inComment) {
            if (substr(line, i, 2) == "*/") { inComment = 0; i += 2 } else i++
            continue
        }
        if (substr(line, i, 2) == "//") break
        if (substr(line, i, 2) == "/*") { inComment = 1; i += 2; continue }
        if (c == "\"" || c == "\047") {
            q = c
            for (i++; i <= n; i++) {
                c = substr(line, i, 1)
                if (c == "\\") { i++; continue }
                if (c == q) { i++; break }
            }
            out = out q q
            continue
        }
        out = out c
        i++
    }
    return out
}
function isContainer(head) {
    sub(/^[[:space:]]*(template[[:space:]]*<[^>]*>)?[[:space:]]*/, "", head)
    return head ~ /^(inline[[:space:]]+)?(namespace|class|struct|union|extern)([^[:alnum:]_]|$)/
}
function isEnum(head) {
    sub(/^[[:space:]]*/, "", head)
    return head ~ /^(typedef[[:space:]]+)?enum([^[:alnum:]_]|$)/
}
FNR == 1 { depth = 0; functionDepth = 0; inComment = 0; head = "" }
/^[[:space:]]*#/ { next }
{
    line = strip($0)
    n = length(line)
    for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") {
            depth++
            # A function: a block opened outside any function, by no container or enum.
            if (functionDepth == 0 && !isContainer(head) && !isEnum(head)) {
                functionDepth = depth
                functionStart = FNR
                functionHead = head
            }
            head = ""
        } else if (c == "}") {
            if (depth > 0 && depth == functionDepth) {
                length_ = FNR - functionStart + 1
                if (length_ > max) {
                    gsub(/[[:space:]]+/, " ", functionHead)
                    sub(/^ /, "", functionHead)
                    printf "%s:%d: function of %d lines (at most %d): %s\n", FILENAME, functionStart, length_, max,
                        substr(functionHead, 1, 80)
                }
                functionDepth = 0
            }
            if (depth > 0) depth--
            head = ""
        } else if (c == ";") {
            head = ""
        } else {
            head = head c
        }
    }
    head = head " "
}')

if [ -n "$tooLong$functions" ]; then
    echo "Units too long to read whole; split them by what they do:"
    [ -z "$tooLong" ] || echo "$tooLong"
    [ -z "$functions" ] || echo "$functions"
    exit 1
fi
echo "No file over $maxFileLines lines, no function over $maxFunctionLines lines."

#!/bin/sh
# Each layer builds on the ones below it and knows nothing of those above, so that a worker never
# reaches for a window and zorvik-cli needs no widgets (the README's table of layers). Fails,
# naming each line, when a file in src/LAYER includes a header of a layer it may not use. A
# header named without a folder is the file's own layer's.
set -eu

src=${1:?usage: check-includes.sh SOURCE_DIR}/src

# The layers each layer may include from, its own among them.
allowed() {
    case $1 in
    platform) echo 'platform' ;;
    common) echo 'common platform' ;;
    workers) echo 'workers common platform' ;;
    components) echo 'components common platform' ;;
    app) echo 'app components workers common platform' ;;
    cli) echo 'cli workers common platform' ;;
    esac
}

status=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    may=$(allowed "$layer")
    if [ -z "$may" ]; then
        echo "src/$layer is no layer of the README's table; add it there and here."
        status=1
        continue
    fi
    pattern="[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(echo $may | tr ' ' '|'))/"
    # Every include of a project folder that is not an allowed one.
    found=$(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) | sort \
        | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](platform|common|workers|components|app|cli)/' \
            /dev/null \
        | grep -vE "^[^:]*:[0-9]+:$pattern" || true)
    if [ -n "$found" ]; then
        echo "src/$layer may include only from: $may"
        echo "$found" | sed "s|^$src/|src/|"
        status=1
    fi
done
[ $status -eq 0 ] && echo "Every include goes to the file's own layer or one below it."
exit $status

# Sourced by every script: where things are, and how to report progress.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${VANTU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantu}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

say() { echo "== $*" >&2; }

die() {
    echo "error: $*" >&2
    exit 1
}

# Prints the comment at the top of the running script.
usage() {
    sed -n '2,/^[^#]/s/^# \?//p' "$0" >&2
    exit 2
}

# quietly LOG COMMAND...: keeps the command's output in LOG, and shows its end only on failure.
quietly() {
    local log=$1 status
    shift
    mkdir -p "$(dirname "$log")"
    set +e
    (set -e; "$@") >"$log" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        tail -n 40 "$log" >&2
        die "$1 failed; its whole output is in $log"
    fi
}

# cached NAME DESCRIPTION COMMAND...: has the command fill the folder $cache/NAME, passed as its last argument,
# unless that has been done. Runs side by side wait for the one that came first.
cached() {
    local name=$1 description=$2 folder=$cache/$1
    shift 2
    [[ -e $folder/.complete ]] && return
    mkdir -p "$(dirname "$folder")"
    (
        flock 9
        [[ -e $folder/.complete ]] && exit
        say "$description"
        rm -rf "$folder"
        mkdir "$folder"
        quietly "$cache/logs/${name//\//-}.log" "$@" "$folder" 9>&-
        touch "$folder/.complete"
    ) 9>"$folder.lock"
}

# Waits for the given background jobs, and fails if any of them did.
wait_for() {
    local pid status=0
    for pid; do wait "$pid" || status=1; done
    return $status
}

# Sets areas to the area of that name, or to the areas that hold the tests of a folder of that name.
find_areas() {
    local folder line
    if grep -qxF -- "$1" "$root/scripts/lib/areas.txt"; then
        areas=("$1")
        return
    fi
    while read -r folder line; do
        [[ $folder == "$1" ]] && read -ra areas <<<"$line" && return
    done < <(sed 's/#.*//' "$root/scripts/lib/folder-areas.txt")
    die "there is no area or folder $1; the areas are" $(cat "$root/scripts/lib/areas.txt") \
        "and the other folders" $(sed 's/#.*//; s/ .*//' "$root/scripts/lib/folder-areas.txt")
}

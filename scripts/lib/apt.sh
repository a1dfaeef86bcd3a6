# Everything that talks to apt.

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

missing_packages() {
    local installed package
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}:${Architecture}\n' | sed -n 's/^installed //p')
    for package in $(sed 's/#.*//' "$root/scripts/lib/packages.txt"); do
        grep -qxF -e "$package" -e "$package:amd64" -e "$package:all" <<<"$installed" || echo "$package"
    done
}

apt_install() {
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
    as_root dpkg --add-architecture i386
    as_root "${apt[@]}" update || true # A broken source that we do not need is no reason to stop.
    as_root "${apt[@]}" install -y --no-install-recommends "$@"
}

install_missing_packages() {
    mkdir -p "$cache"
    (
        flock 9
        mapfile -t missing < <(missing_packages)
        ((${#missing[@]} > 0)) || exit 0
        say "Installing Debian packages (a few minutes): ${missing[*]}"
        quietly "$cache/logs/packages.log" apt_install "${missing[@]}" 9>&-
    ) 9>"$cache/packages.lock"
}

# The address from which this machine takes Debian 12.
debian_mirror() {
    apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Codename: bookworm' | sed -n 1p
}

# private_apt FOLDER TYPE SUITE ARGUMENTS...: runs apt-get in FOLDER on one suite of the machine's mirror,
# without touching the system's sources or lists.
private_apt() {
    local folder=$1 type=$2 suite=$3 state=$1/apt mirror
    shift 3
    mirror=$(debian_mirror)
    [[ $mirror ]] || die "apt knows no source for Debian 12 (bookworm); run apt-get update"
    mkdir -p "$state/lists/partial" "$state/parts" "$state/cache"
    echo "$type [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" \
        >"$state/sources.list"
    local apt=(apt-get -o Dir::Etc::sourcelist="$state/sources.list" -o Dir::Etc::sourceparts="$state/parts"
        -o Dir::State::lists="$state/lists" -o Dir::Cache="$state/cache" -o APT::Sandbox::User="$(id -un)"
        -o Acquire::Retries=3)
    "${apt[@]}" update
    (cd "$folder" && "${apt[@]}" "$@")
    rm -rf "$state"
}

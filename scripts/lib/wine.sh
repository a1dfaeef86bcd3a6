# Prepares Wine for both architectures. scripts/wine runs programs with it.

# Raise this after changing how a prefix is made.
prefix_revision=1

emulator=$cache/qemu-wine

kernel_runs_32_bits() {
    /usr/lib/wine/wine --version >/dev/null 2>&1
}

# A Wine whose loader starts every process under qemu-user. Debian 12's own qemu needs 40 s for each process,
# so this takes the static one from the backports.
make_emulated_wine() {
    local folder=$1
    private_apt "$folder" deb bookworm-backports download qemu-user
    dpkg-deb --fsys-tarfile "$folder"/qemu-user_*.deb | tar -x -C "$folder" --strip-components=3 ./usr/bin/qemu-i386
    rm "$folder"/qemu-user_*.deb

    mkdir -p "$folder/lib/wine"
    cp /usr/lib/wine/wine "$folder/lib/wine/wine"
    ln -s /usr/lib/wine/wineserver64 "$folder/lib/wine/wineserver"
    ln -s /usr/lib/i386-linux-gnu "$folder/lib/i386-linux-gnu"
    ln -s /usr/share "$folder/share"
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$folder/qemu-i386" >"$folder/lib/wine/wine-preloader"
    chmod +x "$folder/lib/wine/wine-preloader"
}

# make_launcher COMPILER FOLDER: builds launch.exe, through which scripts/wine runs programs.
make_launcher() {
    "$1" -std=c11 -O2 -Wall -Wextra -Werror -static -s -o "$2/launch.exe" "$root/scripts/lib/launch.c"
}

# select_wine win32|win64: sets the command $wine, the prefix $template, the program $launch_exe and Wine's
# environment.
select_wine() {
    export WINEARCH=$1 WINESERVER=/usr/lib/wine/wineserver64 WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
    export LC_ALL=C.UTF-8 # Wine stores file names in the encoding of the locale.
    if [[ $1 == win64 ]]; then
        wine=(/usr/lib/wine/wine64)
    elif kernel_runs_32_bits; then
        wine=(/usr/lib/wine/wine)
    else
        cached "${emulator##*/}" "Fetching qemu-user: this kernel runs no 32-bit programs" make_emulated_wine
        wine=("$emulator/lib/wine/wine-preloader" "$emulator/lib/wine/wine")
        export VANTU_EMULATED=1
    fi
    template=$cache/prefix-$1-$prefix_revision
    cached "${template##*/}" "Creating the $1 Wine prefix (once)" make_template_prefix
    local compiler=x86_64-w64-mingw32-gcc-posix digest
    [[ $1 == win64 ]] || compiler=i686-w64-mingw32-gcc-posix
    digest=$(sha1sum "$root/scripts/lib/launch.c")
    launch_exe=$cache/launch-$1-${digest:0:12}
    cached "${launch_exe##*/}" "Building the $1 launcher" make_launcher "$compiler"
    launch_exe+=/launch.exe
}

# start_display FOLDER: starts an Xvfb on a free display; sets DISPLAY and $xvfb_pid.
start_display() {
    local number
    mkfifo "$1/display"
    Xvfb -displayfd 3 -screen 0 "${VANTU_SCREEN:-1920x1080}x24" -nolisten tcp -noreset \
        3>"$1/display" </dev/null >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r number <"$1/display" || die "Xvfb did not start: $(cat "$1/xvfb.log")"
    rm "$1/display"
    export DISPLAY=:$number
}

# Ends the Wine processes of $WINEPREFIX and the display, if we started one.
stop_wine() {
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w || true
    [[ -z ${xvfb_pid:-} ]] || kill "$xvfb_pid" 2>/dev/null || true
}

make_template_prefix() {
    export WINEPREFIX=$1 TMPDIR=$1
    trap stop_wine EXIT
    start_display "$1"
    "${wine[@]}" wineboot --init
    "${wine[@]}" regedit /S "Z:$root/scripts/lib/prefix.reg"
    "${wine[@]}" winecfg -v win10
    "$WINESERVER" -w
    [[ -s $1/system.reg ]]
}

# clone_prefix FOLDER: a prefix with a registry, a user folder and so a Wine server of its own.
# It shares the template's 700 MB of system files.
clone_prefix() {
    mkdir -p "$1/drive_c/windows/temp"
    cp -a "$template"/{*.reg,.update-timestamp,dosdevices} "$1"
    cp -a "$template"/drive_c/{users,ProgramData} "$1/drive_c"
    ln -s "$template"/drive_c/Program\ Files* "$1/drive_c"
    find "$template/drive_c/windows" -mindepth 1 -maxdepth 1 ! -name temp -exec ln -s -t "$1/drive_c/windows" {} +
    echo disable >"$1/.update-timestamp"
}

# Our displays have none, and Wine would wait two seconds for it whenever an active window is hidden.
do_without_window_manager() {
    printf '\n%s\n' '[Software\\Wine\\X11 Driver]' '"Managed"="N"' >>"$WINEPREFIX/user.reg"
}

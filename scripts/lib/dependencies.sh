# Cross-builds the libraries that Debian has no Windows packages of, from Debian's source packages.
# Each build_* function runs in an empty folder, with $arch, $host and $prefix set.

# Raise this after changing a recipe, so that every cache is rebuilt. cmake/dependencies.cmake reads it too.
dependencies_revision=1

sources=$cache/sources-$dependencies_revision

fetch_sources() {
    private_apt "$1" deb-src bookworm source openh264 ffmpeg libyuv libjpeg-turbo
    rm "$1"/*.tar.* "$1"/*.dsc
}

cross_cmake() {
    cmake -G Ninja -B . -S "$@" --toolchain "$root/cmake/toolchains/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
}

build_openh264() {
    cp -r "$sources"/openh264-*/. .
    make -j"$jobs" OS=mingw_nt ARCH="${arch/i686/i386}" CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" \
        CFLAGS_OPT="-O3 -msse2 -mfpmath=sse" PREFIX="$prefix" install-static
}

build_libavcodec() {
    "$sources"/ffmpeg-*/configure --prefix="$prefix" --target-os=mingw32 --arch="$arch" --cross-prefix="$host-" \
        --cc="$host-gcc-posix" \
        --disable-everything --disable-autodetect --disable-programs --disable-doc --disable-debug --disable-network \
        --disable-avdevice --disable-avformat --disable-avfilter --disable-swscale --disable-swresample \
        --enable-pthreads --disable-w32threads \
        --enable-decoder=h264,h263,h263p --enable-encoder=h263,h263p --enable-parser=h264,h263
    sed -i "s/HAVE_BCRYPT 1/HAVE_BCRYPT 0/" config.h # Windows XP lacks it, and no codec needs random numbers.
    make -j"$jobs" install
}

build_libyuv() {
    cross_cmake "$sources"/libyuv-*/ -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON
    cmake --build . -j"$jobs" --target yuv
    install -D libyuv.a "$prefix/lib/libyuv.a"
    cp -r "$sources"/libyuv-*/include "$prefix"
}

build_turbojpeg() {
    cross_cmake "$sources"/libjpeg-turbo-*/ -DENABLE_STATIC=OFF -DREQUIRE_SIMD=ON \
        -DCMAKE_SHARED_LIBRARY_PREFIX_C= -DCMAKE_SHARED_LINKER_FLAGS="-static -s"
    cmake --build . -j"$jobs" --target turbojpeg
    install -D ./*turbojpeg.dll "$prefix/bin/turbojpeg.dll"
    install -D -m644 -t "$prefix/include" "$sources"/libjpeg-turbo-*/turbojpeg.h
    mkdir -p "$prefix/lib"
    { echo EXPORTS; "$host-objdump" -p "$prefix/bin/turbojpeg.dll" | sed -n 's/^\t\[ *[0-9]*\] \(tj\|TJ\)/\1/p'; } >tj.def
    "$host-dlltool" -d tj.def -D turbojpeg.dll -l "$prefix/lib/libturbojpeg.dll.a"
}

build_googletest() {
    cross_cmake /usr/src/googletest -DCMAKE_CXX_STANDARD=20 -DCMAKE_CXX_FLAGS_RELEASE="-O1 -fno-exceptions -fno-rtti"
    cmake --build . -j"$jobs" --target install
}

build_dependency() {
    local name=$1 arch=$2 prefix=$3 host=$2-w64-mingw32
    mkdir "$prefix/work"
    cd "$prefix/work"
    "build_$name"
    rm -rf "$prefix/work"
}

# build_dependencies i686|x86_64
build_dependencies() {
    local arch=$1 name pids=()
    cached "${sources##*/}" "Fetching the sources of the dependencies" fetch_sources
    for name in libavcodec openh264 libyuv turbojpeg googletest; do
        cached "$arch-$dependencies_revision/$name" "Building $name for $arch Windows (once)" \
            build_dependency "$name" "$arch" &
        pids+=($!)
    done
    wait_for "${pids[@]}"
}

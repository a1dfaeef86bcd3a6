#!/usr/bin/env python3
"""The example host against ffmpeg and GStreamer, over loopback UDP.

usage: interworking.py VANTU_HOST.exe CASE
"""

import contextlib
import math
import pathlib
import random
import shlex
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

WINE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "wine"
FFMPEG = "ffmpeg -nostdin -v error -y"
PATIENCE_SECONDS = 60
SENT_WIDTH, SENT_HEIGHT = 1280, 720
SENT_SIZE = SENT_WIDTH * SENT_HEIGHT * 3 // 2


def check(condition, complaint):
    if not condition:
        sys.exit(f"error: {complaint}")


def is_bound(port):
    return any(f":{port:04X} " in pathlib.Path("/proc/net", table).read_text() for table in ("udp", "udp6")
               if pathlib.Path("/proc/net", table).exists())


def size_of(name):
    return pathlib.Path(name).stat().st_size if pathlib.Path(name).exists() else 0


def run(command):
    subprocess.run(shlex.split(command), check=True, timeout=PATIENCE_SECONDS)


def pictures_of(name):
    data = pathlib.Path(name).read_bytes()
    return [data[at:at + SENT_SIZE] for at in range(0, len(data) - SENT_SIZE + 1, SENT_SIZE)]


def luma_samples(picture):
    return picture[:SENT_WIDTH * SENT_HEIGHT:101]


def psnr(a, b):
    errors = [(x - y) ** 2 for x, y in zip(luma_samples(a), luma_samples(b))]
    return 10 * math.log10(255 ** 2 * len(errors) / max(sum(errors), 1))


class Call(contextlib.ExitStack):
    """A pair of ports, and the programs at its two ends. On leaving, those that still run are ended."""

    def __init__(self, host):
        super().__init__()
        self.host = host
        self.port = self.lease_ports()
        self.programs = []

    def lease_ports(self):
        """Runs side by side keep out of each other's way by holding the TCP port of the same number."""
        while True:
            port = random.randrange(20000, 30000, 2)  # below those that the system hands out
            lease = self.enter_context(socket.socket())
            with contextlib.suppress(OSError):
                lease.bind(("127.0.0.1", port))
                if not is_bound(port) and not is_bound(port + 1):
                    return port

    def start(self, command, ending=signal.SIGKILL, **options):
        program = subprocess.Popen(shlex.split(command), stdin=subprocess.DEVNULL, **options)
        self.callback(program.wait)
        self.callback(program.send_signal, ending)
        self.programs.append(program)
        return program

    def start_host(self, arguments, seconds=PATIENCE_SECONDS):
        with open("host.log", "w") as log:
            return self.start(f"{shlex.join([str(WINE), self.host])} room --renderer gdi --seconds {seconds} {arguments}",
                              ending=signal.SIGTERM, stdout=log)

    def wait_until(self, condition, what):
        deadline = time.monotonic() + PATIENCE_SECONDS
        while not condition():
            check(not any(program.poll() for program in self.programs), f"a program failed before {what}")
            check(time.monotonic() < deadline, f"timed out before {what}")
            time.sleep(0.05)

    def play_with(self, player, host_arguments):
        """Gives the first pictures that the player writes to played.yuv."""
        with open("player.log", "w") as log:
            self.start(player, stderr=log)
        self.wait_until(lambda: is_bound(self.port), "the player listened")
        self.start_host(f"--send 127.0.0.1:{self.port} {host_arguments}")
        self.wait_until(lambda: size_of("played.yuv") >= 30 * SENT_SIZE, "the player had its pictures")
        check(size_of("player.log") == 0, pathlib.Path("player.log").read_text())
        return pictures_of("played.yuv")[:30]

    def receive_from(self, sender, codec, clip):
        """The host's pictures must be the clip's own, every one and bit for bit."""
        run(f"{FFMPEG} -i {clip} -fps_mode passthrough expected.yuv")
        self.start_host(f"--listen {self.port} --codec {codec} --dump shown.yuv")
        self.wait_until(lambda: "listening" in pathlib.Path("host.log").read_text(), "the host listened")
        self.start(sender, stdout=subprocess.DEVNULL)
        self.wait_until(lambda: size_of("shown.yuv") >= size_of("expected.yuv"), "the host had every picture")
        check(pathlib.Path("shown.yuv").read_bytes() == pathlib.Path("expected.yuv").read_bytes(), "the pictures differ")


def ffmpeg_player(port):
    pathlib.Path("call.sdp").write_text(
        f"v=0\nc=IN IP4 127.0.0.1\nm=video {port} RTP/AVP 96\na=rtpmap:96 H264/90000\na=fmtp:96 packetization-mode=1\n")
    return (f"{FFMPEG} -protocol_whitelist file,udp,rtp -listen_timeout {PATIENCE_SECONDS} -analyzeduration 100000 "
            "-buffer_size 4000000 -i call.sdp -fps_mode passthrough -enc_time_base 1/90000 played.yuv")


def gstreamer_player(port):
    return (f"gst-launch-1.0 -q udpsrc address=127.0.0.1 port={port} buffer-size=200000 "
            "caps=application/x-rtp,encoding-name=H264,clock-rate=90000,payload=96 ! queue max-size-buffers=0 "
            "max-size-time=0 ! rtph264depay ! avdec_h264 ! filesink location=played.yuv")


def plays_our_clip(call, player):
    run(f"{FFMPEG} -f lavfi -i testsrc2=size={SENT_WIDTH}x{SENT_HEIGHT} -frames:v 8 clip.y4m -frames:v 8 clip.yuv")
    clip = pictures_of("clip.yuv")
    matches = [max((psnr(picture, source), number) for number, source in enumerate(clip))
               for picture in call.play_with(player, "--source clip.y4m")]
    check(min(matches)[0] > 25, f"poor pictures: {matches}")
    check(len({number for _, number in matches}) > 2, f"the picture stands still: {matches}")


def h264_clip():
    run(f"{FFMPEG} -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 60 -c:v libx264 -profile:v high -bf 0 -g 25 "
        "-slices 2 clip.mp4")
    return "clip.mp4"


def h263_clip():
    run(f"{FFMPEG} -f lavfi -i testsrc2=size=cif:rate=30 -frames:v 60 -c:v h263 -q:v 8 -ps 1 clip.mov")
    return "clip.mov"


def h264_to_ffmpeg(call):
    plays_our_clip(call, ffmpeg_player(call.port))


def h264_to_gstreamer(call):
    plays_our_clip(call, gstreamer_player(call.port))


def login_screen_to_ffmpeg(call):
    luma = luma_samples(call.play_with(ffmpeg_player(call.port), "--login-screen")[-1])
    check(max(luma) - min(luma) > 100, "the screen is blank")


def h264_from_ffmpeg(call):
    call.receive_from(f"{FFMPEG} -re -i clip.mp4 -c copy -bsf:v h264_mp4toannexb -f rtp rtp://127.0.0.1:{call.port}",
                      "h264", h264_clip())


def h264_from_gstreamer(call):
    call.receive_from("gst-launch-1.0 -q filesrc location=clip.mp4 ! qtdemux ! rtph264pay config-interval=-1 "
                      f"aggregate-mode=zero-latency pt=109 ! udpsink host=127.0.0.1 port={call.port}", "h264", h264_clip())


def h263_from_ffmpeg(call):
    call.receive_from(f"{FFMPEG} -re -i clip.mov -c copy -rtpflags rfc2190 -f rtp "
                      f"rtp://127.0.0.1:{call.port}?pkt_size=400", "h263", h263_clip())


def h263_from_gstreamer(call):
    # Its mode B packer can loop for ever, so it gets packets that hold whole groups of blocks.
    call.receive_from("gst-launch-1.0 -q filesrc location=clip.mov ! qtdemux ! capssetter "
                      "caps=video/x-h263,h263version=h263 ! rtph263pay modea-only=true mtu=2500 ! "
                      f"udpsink host=127.0.0.1 port={call.port}", "h263", h263_clip())


def reports_and_clean_exit(call):
    rtp, rtcp = (call.enter_context(socket.socket(type=socket.SOCK_DGRAM)) for _ in range(2))
    for offset, end in enumerate((rtp, rtcp)):
        end.bind(("127.0.0.1", call.port + offset))
        end.settimeout(PATIENCE_SECONDS)
    host = call.start_host(f"--send 127.0.0.1:{call.port}", seconds=3)
    ssrc, = struct.unpack_from("!I", rtp.recv(2048), 8)
    check(struct.unpack_from("!BBHI", rtcp.recv(2048)) == (0x80, 200, 6, ssrc), "that is no sender report")
    check(host.wait(PATIENCE_SECONDS) == 0, pathlib.Path("host.log").read_text())


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder, contextlib.chdir(folder), Call(sys.argv[1]) as the_call:
        globals()[sys.argv[2]](the_call)

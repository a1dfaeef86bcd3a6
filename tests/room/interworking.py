#!/usr/bin/env python3
"""The example host against ffmpeg and GStreamer, over loopback UDP.

usage: interworking.py VANTU_HOST.exe CASE [ARGUMENT...]
"""

import collections
import contextlib
import hashlib
import itertools
import math
import os
import pathlib
import random
import re
import select
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

WINE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "wine"
FFMPEG = "ffmpeg -nostdin -v error -y"
PATIENCE_SECONDS = 60
# The host has no watchdog of its own: scripts/wine ends a host that runs this much longer than it was told, with
# its stacks. Ten times what the host takes to start and stop.
HANG_MARGIN_SECONDS = 90
# The host shows what it has been given within this long after the far end stops.
SETTLE_SECONDS = 10
# How long a host runs, unless its case says otherwise: time for the far end to send one of the clips below, and for
# the host to show it, however busy the machine.
HOST_SECONDS = 30
# A sending host for the pictures that a player needs.
SENDING_SECONDS = 15
# One host for six clips, sent one after another.
RESTARTING_SECONDS = 2 * HOST_SECONDS
# The host counts the leaks that the engine traces while it runs, and ends with 1; the engine may trace more as it
# is unloaded.
LEAK_TRACE = re.compile(r"^\[error\] .*leak", re.MULTILINE)
RTP_CLOCK = 90000
SENT_WIDTH, SENT_HEIGHT = 1280, 720
SENT_SIZE = SENT_WIDTH * SENT_HEIGHT * 3 // 2
H263_SIZES = {"cif": 352 * 288 * 3 // 2, "qcif": 176 * 144 * 3 // 2}
LOSS_RATES = (0.03, 0.05)
LOSS_SEEDS = (1, 2, 3)
# What scripts/lib/launch.c says when Wine lost every new process of a program before any of its code ran
# (ERROR_INTERNAL_ERROR), after trying as often as it does.
LOST_BY_WINE = re.compile(r"^launch: cannot start .*: error 1359\r?$", re.MULTILINE)


def spans(numbers):
    """Sorted numbers as runs: "3, 7-9"."""
    runs = []
    for number in numbers:
        if runs and runs[-1][1] == number - 1:
            runs[-1][1] = number
        else:
            runs.append([number, number])
    return ", ".join(f"{first}-{last}" if last > first else f"{first}" for first, last in runs) or "none"


def check(condition, complaint):
    if not condition:
        sys.exit(f"error: {complaint}")


def is_bound(port):
    return any(f":{port:04X} " in pathlib.Path("/proc/net", table).read_text() for table in ("udp", "udp6")
               if pathlib.Path("/proc/net", table).exists())


def read_text(name):
    return pathlib.Path(name).read_text() if pathlib.Path(name).exists() else ""


def size_of(name):
    return pathlib.Path(name).stat().st_size if pathlib.Path(name).exists() else 0


def run(command):
    subprocess.run(shlex.split(command), check=True, timeout=PATIENCE_SECONDS)


def pictures_of(name, size=SENT_SIZE):
    data = pathlib.Path(name).read_bytes()
    return [data[at:at + size] for at in range(0, len(data) - size + 1, size)]


def last_picture_of(name, size):
    if size_of(name) < size:
        return None
    with open(name, "rb") as file:
        file.seek(-size, 2)
        return file.read()


def luma_samples(picture):
    return picture[:SENT_WIDTH * SENT_HEIGHT:101]


def psnr(a, b):
    errors = [(x - y) ** 2 for x, y in zip(luma_samples(a), luma_samples(b))]
    return 10 * math.log10(255 ** 2 * len(errors) / max(sum(errors), 1))


class Call(contextlib.ExitStack):
    """A pair of ports, and the programs at its two ends. On leaving, those that still run are ended, but for the hosts:
    once the case has passed, each must end by itself, with status 0 and no leak in what it said. A call inside an
    `outer` one leaves its hosts to end while the outer call goes on, and the outer call judges them."""

    def __init__(self, host, outer=None):
        super().__init__()
        self.host = host
        self.outer = outer
        self.port = self.lease_ports()
        self.programs = []
        self.lasting = []  # those that must run until what the call waits for has come true
        self.hosts = []  # (program, its log, its seconds)
        self.push(self.end_hosts)

    def lease_ports(self):
        """Runs side by side keep out of each other's way by holding the TCP port of the same number."""
        while True:
            port = random.randrange(20000, 30000, 2)  # below those that the system hands out
            lease = self.enter_context(socket.socket())
            with contextlib.suppress(OSError):
                lease.bind(("127.0.0.1", port))
                if not is_bound(port) and not is_bound(port + 1):
                    return port

    def start(self, command, ending=signal.SIGKILL, lasting=False, **options):
        """A program that is `lasting` must not end before what the call waits for; any other must not fail."""
        program = self.launch(command, lasting, **options)
        self.callback(program.wait)
        self.callback(program.send_signal, ending)
        return program

    def launch(self, command, lasting, **options):
        program = subprocess.Popen(shlex.split(command), stdin=subprocess.DEVNULL, **options)
        self.programs.append(program)
        if lasting:
            self.lasting.append(program)
        return program

    def start_host(self, arguments, seconds=HOST_SECONDS):
        """What the host and its launcher say, on either stream, goes to host.log."""
        log = pathlib.Path("host.log").resolve()
        with open(log, "w") as output:
            host = self.launch(f"{shlex.join([str(WINE), self.host])} room --renderer gdi --seconds {seconds} "
                               f"{arguments}", True, stdout=output, stderr=subprocess.STDOUT,
                               env={**os.environ, "VANTU_HANG_SECONDS": str(seconds + HANG_MARGIN_SECONDS)})
        self.hosts.append((host, log, seconds))
        return host

    def end_hosts(self, failure, *_):
        if failure:
            for host, _, _ in self.hosts:
                host.send_signal(signal.SIGTERM)
                host.wait()
        elif self.outer:
            self.outer.programs += [host for host, _, _ in self.hosts]
            self.outer.hosts += self.hosts
        else:
            complaints = [complaint for complaint in map(self.ended_well, self.hosts) if complaint]
            check(not complaints, "\n".join(complaints))

    @staticmethod
    def ended_well(host):
        """Waits for a host to end by itself: scripts/wine ends one that runs on, with its stacks. Gives what is wrong
        with its end, if anything: a status but 0 (a crash, a failure, a leak that it counted, a hang), or a leak
        traced after it counted them."""
        program, log, seconds = host
        with contextlib.suppress(subprocess.TimeoutExpired):
            program.wait(seconds + HANG_MARGIN_SECONDS + PATIENCE_SECONDS)
        if program.returncode is None:
            program.send_signal(signal.SIGTERM)
            program.wait()
            return f"the host in {log.parent} did not end by itself"
        said = read_text(log)
        if program.returncode == 0 and not LEAK_TRACE.search(said):
            return None
        return f"the host in {log.parent} ended with {program.returncode}; it said:\n{said}"

    def listen(self, arguments, seconds=HOST_SECONDS):
        """Starts the host with --listen, and waits until it listens. A host that ends before is a failure, but for
        the one end that is no fault of its own: Wine lost each new process of it before any of its code ran, as
        scripts/lib/launch.c says in so many words. Such a host is started once more."""
        for start in (1, 2):
            host = self.start_host(f"--listen {self.port} {arguments}", seconds)
            self.programs.remove(host)
            self.wait_until(lambda: "listening" in read_text("host.log") or host.poll() is not None, "the host listened")
            if host.returncode is None:
                self.programs.append(host)
                return
            said = read_text("host.log")
            check(start == 1 and host.returncode == 1 and LOST_BY_WINE.search(said),
                  f"the host ended with {host.returncode} before it listened; it said:\n{said}")
            print(f"Wine lost the host before it ran; starting it once more. It said:\n{said}", flush=True)
            self.hosts.pop()
            self.lasting.remove(host)

    def wait_until(self, condition, what):
        check(self.waited(condition, what), f"timed out before {what}")

    def waited(self, condition, what, seconds=PATIENCE_SECONDS):
        """Whether the condition came true in time. A program that fails meanwhile fails the check, and so does one
        that ends while it must last."""
        deadline = time.monotonic() + seconds
        while not condition():
            for program in self.programs:
                status = program.poll()
                check(status is None or (status == 0 and program not in self.lasting) or condition(),
                      f"{shlex.join(program.args[:2])} ended with {status} before {what}; the host said:\n"
                      f"{read_text('host.log')}")
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.05)
        return True

    def play_with(self, player, host_arguments):
        """Gives the first pictures that the player writes to played.yuv."""
        with open("player.log", "w") as log:
            self.start(player, lasting=True, stderr=log)
        self.wait_until(lambda: is_bound(self.port), "the player listened")
        self.start_host(f"--send 127.0.0.1:{self.port} {host_arguments}", SENDING_SECONDS)
        self.wait_until(lambda: size_of("played.yuv") >= 30 * SENT_SIZE, "the player had its pictures")
        check(size_of("player.log") == 0, pathlib.Path("player.log").read_text())
        return pictures_of("played.yuv")[:30]

    def receive_from(self, sender, codec, clip):
        """The host's pictures must be the clip's own, every one and bit for bit. Gives when the first one showed."""
        run(f"{FFMPEG} -i {clip} -fps_mode passthrough expected.yuv")
        self.listen(f"--codec {codec} --dump shown.yuv")
        self.start(sender, stdout=subprocess.DEVNULL)
        self.wait_until(lambda: size_of("shown.yuv") > 0, "the host showed a picture")
        first_shown = time.monotonic()
        self.wait_until(lambda: size_of("shown.yuv") >= size_of("expected.yuv"), "the host had every picture")
        check(pathlib.Path("shown.yuv").read_bytes() == pathlib.Path("expected.yuv").read_bytes(), "the pictures differ")
        return first_shown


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


def h264_clip(name="clip.mp4", start=0):
    """From START seconds into the test source, which shows the time: two clips of other starts share no picture."""
    run(f"{FFMPEG} -ss {start} -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 60 -c:v libx264 -profile:v high "
        f"-bf 0 -g 25 -slices 2 {name}")
    return name


def h263_clip(name="clip.mov", start=0):
    run(f"{FFMPEG} -ss {start} -f lavfi -i testsrc2=size=cif:rate=30 -frames:v 60 -c:v h263 -q:v 8 -ps 1 {name}")
    return name


def h263_clip_with_intra_pictures(size):
    """An intra picture every twelve, the last one among them: ffmpeg cannot hear a request for one."""
    clip = pathlib.Path(size, "clip.mov").resolve()
    clip.parent.mkdir()
    run(f"{FFMPEG} -f lavfi -i testsrc2=size={size}:rate=30 -frames:v 121 -c:v h263 -q:v 8 -g 12 -ps 1 {clip}")
    return clip


def ffmpeg_h263_sender(port, packet_size, clip="clip.mov"):
    return f"{FFMPEG} -re -i {clip} -c copy -rtpflags rfc2190 -f rtp rtp://127.0.0.1:{port}?pkt_size={packet_size}"


def gstreamer_h263_sender(port, clip="clip.mov"):
    # Its mode B packer can loop for ever, so it gets packets that hold whole groups of blocks.
    return (f"gst-launch-1.0 -q filesrc location={clip} ! qtdemux ! capssetter caps=video/x-h263,h263version=h263 ! "
            f"rtph263pay modea-only=true mtu=2500 ! udpsink host=127.0.0.1 port={port}")


def h264_to_ffmpeg(call):
    plays_our_clip(call, ffmpeg_player(call.port))


def h264_to_gstreamer(call):
    plays_our_clip(call, gstreamer_player(call.port))


def login_screen_to_ffmpeg(call):
    luma = luma_samples(call.play_with(ffmpeg_player(call.port), "--login-screen")[-1])
    check(max(luma) - min(luma) > 100, "the screen is blank")


def ffmpeg_h264_sender(port, clip="clip.mp4"):
    return f"{FFMPEG} -re -i {clip} -c copy -bsf:v h264_mp4toannexb -f rtp rtp://127.0.0.1:{port}"


def gstreamer_h264_sender(port):
    return ("gst-launch-1.0 -q filesrc location=clip.mp4 ! qtdemux ! rtph264pay config-interval=-1 "
            f"aggregate-mode=zero-latency pt=109 ! udpsink host=127.0.0.1 port={port}")


def h264_from_ffmpeg(call):
    call.receive_from(ffmpeg_h264_sender(call.port), "h264", h264_clip())


def h264_from_gstreamer(call):
    call.receive_from(gstreamer_h264_sender(call.port), "h264", h264_clip())


def h264_from_ffmpeg_with_packets_without_media(call):
    with_packets_without_media(call, ffmpeg_h264_sender, "h264", h264_clip())


def h264_from_gstreamer_with_packets_without_media(call):
    with_packets_without_media(call, gstreamer_h264_sender, "h264", h264_clip())


def h263_from_ffmpeg(call):
    call.receive_from(ffmpeg_h263_sender(call.port, 400), "h263", h263_clip())


def h263_from_gstreamer(call):
    call.receive_from(gstreamer_h263_sender(call.port), "h263", h263_clip())


def h263_from_gstreamer_with_error_correction(call):
    """Its FEC packets of RFC 5109 take numbers of the sequence and have their own payload type: they are no loss."""
    sender = gstreamer_h263_sender(call.port).replace(" ! udpsink", " ! rtpulpfecenc pt=100 percentage=100 ! udpsink")
    call.receive_from(sender, "h263", h263_clip())


def h263_from_ffmpeg_with_packets_without_media(call):
    with_packets_without_media(call, lambda port: ffmpeg_h263_sender(port, 400), "h263", h263_clip())


def with_packets_without_media(call, sender, codec, clip):
    """Packets that carry no media take numbers of the sequence, before pictures and inside them: they are no loss, and
    the host asks for no intra picture."""
    relay = PaddingRelay(call, call.port, codec)
    call.receive_from(sender(relay.port), codec, clip)
    check(all(relay.added.values()), f"the packets added: {relay.added}")
    check(relay.requests == 0, f"the host asked {relay.requests} times for an intra picture")


def h263_from_ffmpeg_through_loss(call):
    # Large packets hold several groups of blocks, so that a whole picture is often lost with one packet.
    through_loss(call, lambda port, clip: ffmpeg_h263_sender(port, 1200, clip))


def h263_from_gstreamer_through_loss(call):
    through_loss(call, gstreamer_h263_sender)


def in_h263_intra_picture(payload):
    """RFC 2190: each packet's header gives its picture's coding type, 0 for intra, in mode A or in modes B and C."""
    return (payload[4] >> 7 if payload[0] & 0x80 else payload[1] >> 4 & 1) == 0


def in_h264_intra_picture(payload):
    """RFC 6184: whether the packet holds an IDR slice or a part of one, alone or among the units of an aggregate."""
    unit_types = [payload[0] & 0x1F]
    if unit_types[0] == 24:
        at, unit_types = 1, []
        while at + 3 <= len(payload):
            size, = struct.unpack_from("!H", payload, at)
            unit_types.append(payload[at + 2] & 0x1F)
            at += 2 + size
    elif unit_types[0] == 28:
        unit_types = [payload[1] & 0x1F]
    return 5 in unit_types


IN_INTRA_PICTURE = {"h263": in_h263_intra_picture, "h264": in_h264_intra_picture}


# As the host's: a picture of a stream of tens of Mbit/s comes in one burst, which a busy machine may not let the
# relay's thread read as it comes.
RELAY_BUFFER_BYTES = 4 << 20


class Relay:
    """Passes a sender's RTP on to the host as `relayed` makes it, and its RTCP whole. It counts the host's requests
    for an intra picture (RFC 4585 PLI), which come to it, and notes each picture that passes."""

    def __init__(self, call, host_port, codec):
        self.host_port = host_port
        self.in_intra_picture = IN_INTRA_PICTURE[codec]
        self.port = call.lease_ports()
        self.sockets = [call.enter_context(socket.socket(type=socket.SOCK_DGRAM)) for _ in range(2)]
        for offset, end in enumerate(self.sockets):
            end.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, RELAY_BUFFER_BYTES)
            end.bind(("127.0.0.1", self.port + offset))
        self.pictures = []  # {"timestamp", "intra", "sent", "lost"}, in the order sent
        self.last_timestamp = None
        self.sender = None  # the port that the packet at hand came from
        self.requests = 0
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.forward, daemon=True)
        self.thread.start()
        call.callback(self.thread.join)
        call.callback(self.stopping.set)

    def forward(self):
        while not self.stopping.is_set():
            for end in select.select(self.sockets, [], [], 0.05)[0]:
                packet, (_, port) = end.recvfrom(65536)
                self.sender = port
                is_rtp = end is self.sockets[0]
                if port in (self.host_port, self.host_port + 1):
                    self.requests += 0 if is_rtp else asks_for_intra(packet)
                    continue
                for relayed in self.relayed(self.note(packet)) if is_rtp else self.relayed_rtcp(packet):
                    end.sendto(relayed, ("127.0.0.1", self.host_port + (0 if is_rtp else 1)))

    def note(self, packet):
        timestamp, = struct.unpack_from("!I", packet, 4)
        if timestamp != self.last_timestamp:
            self.pictures.append({"timestamp": timestamp, "intra": False, "sent": 0, "lost": 0})
            self.last_timestamp = timestamp
        self.pictures[-1]["intra"] |= self.in_intra_picture(packet[12:])  # our senders add no CSRC and no extension
        self.pictures[-1]["sent"] += 1
        return packet

    def relayed(self, packet):
        return [packet]

    def relayed_rtcp(self, packet):
        return [packet]


def asks_for_intra(rtcp):
    """Whether a compound RTCP packet holds a PLI."""
    at = 0
    while at + 4 <= len(rtcp):
        first, kind, words = struct.unpack_from("!BBH", rtcp, at)
        if kind == 206 and first & 0x1F == 1:
            return True
        at += 4 * (words + 1)
    return False


class LossyRelay(Relay):
    """Drops each packet that a generator with a fixed seed picks by the packet's index, so that a stream always loses
    the same packets. It spares the last pictures so that the host's last picture shows when it has decoded all the
    others."""

    def __init__(self, call, host_port, rate, seed, pictures):
        self.rate, self.spared_from = rate, pictures - 2
        self.generator = random.Random(seed)
        super().__init__(call, host_port, "h263")

    def relayed(self, packet):
        chosen = self.generator.random() < self.rate
        lost = chosen and len(self.pictures) <= self.spared_from
        self.pictures[-1]["lost"] += lost
        return [] if lost else [packet]

    def decodable(self):
        """The pictures of which every packet arrived, and of every picture back to the last intra picture."""
        numbers, chain = [], False
        for number, picture in enumerate(self.pictures):
            chain = picture["lost"] == 0 and (picture["intra"] or chain)
            if chain:
                numbers.append(number)
        return numbers


class PaddingRelay(Relay):
    """Puts packets without media into the stream, as far ends do to probe the bandwidth or keep a path open: of the
    stream's SSRC and payload type, and numbered in its sequence, which the packets after them follow on. One goes
    before each picture after the first and one after each picture's first packet, by turns empty or of 1, 4 or 255
    bytes of padding."""

    def __init__(self, call, host_port, codec):
        self.added = {"between pictures": 0, "inside pictures": 0}
        self.previous, self.in_picture = None, 0  # the packet before, and how many of its picture have passed
        self.padding = itertools.cycle((0, 1, 4, 255))
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        first, second, seq = struct.unpack_from("!BBH", packet)
        packets = []
        if self.previous and self.in_picture < 2:
            packets.append(self.without_media(first, second & 0x7F, self.renumbered(seq)))
            self.added["inside pictures" if self.in_picture else "between pictures"] += 1
        packets.append(struct.pack("!BBH", first, second, self.renumbered(seq)) + packet[4:])
        self.in_picture = 0 if second & 0x80 else self.in_picture + 1
        self.previous = packet
        return packets

    def renumbered(self, seq):
        return (seq + sum(self.added.values())) & 0xFFFF

    def without_media(self, first, payload_type, seq):
        """With the previous packet's time stamp, as far ends give it."""
        size = next(self.padding)
        padding = bytes(size - 1) + bytes([size]) if size else b""
        return struct.pack("!BBH", first | (0x20 if size else 0), payload_type, seq) + self.previous[4:12] + padding


def through_loss(call, sender):
    """At each rate and seed, every picture shown must be one that the clip decodes to, and every picture must be shown
    that the far end could decode from what arrived: pictures come back with the next intra picture."""
    roads = {"in part": 0, "whole": 0}
    failures = []
    for size, picture_size in H263_SIZES.items():
        clip = h263_clip_with_intra_pictures(size)
        run(f"{FFMPEG} -i {clip} -fps_mode passthrough {clip.parent}/expected.yuv")
        decoded = pictures_of(f"{clip.parent}/expected.yuv", picture_size)
        expected, last = {picture: number for number, picture in enumerate(decoded)}, decoded[-1]
        for rate, seed in itertools.product(LOSS_RATES, LOSS_SEEDS):
            folder = pathlib.Path(size, f"{rate}-{seed}")
            folder.mkdir()
            with contextlib.chdir(folder), Call(call.host, call) as lossy:
                lossy.listen("--codec h263 --dump shown.yuv")
                relay = LossyRelay(lossy, lossy.port, rate, seed, len(expected))
                lossy.start(sender(relay.port, clip), stdout=subprocess.DEVNULL)
                lossy.wait_until(lambda: last_picture_of("shown.yuv", picture_size) == last, "the last picture showed")

                shown = pictures_of("shown.yuv", picture_size)
                corrupt = sum(picture not in expected for picture in shown)
                missing = sorted(set(relay.decodable()) - {expected.get(picture) for picture in shown})
                lost = sum(picture["lost"] for picture in relay.pictures)
                roads["in part"] += sum(0 < picture["lost"] < picture["sent"] for picture in relay.pictures)
                roads["whole"] += sum(0 < picture["lost"] == picture["sent"] for picture in relay.pictures)
                outcome = (f"{size} at {rate:.0%}, seed {seed}: {lost} of {sum(p['sent'] for p in relay.pictures)} "
                           f"packets lost; {len(shown)} pictures shown, {corrupt} corrupt, missing {missing}")
                print(outcome, flush=True)
                check(len(relay.pictures) == len(expected) and lost > 0, "the loss is not as it should be")
                if corrupt or missing:
                    failures.append(outcome)
    print(f"pictures lost {roads}")
    check(all(roads.values()), "a kind of loss never happened")
    check(not failures, "the pictures shown are not those that arrived:\n" + "\n".join(failures))


CLIPS = {"h264": (h264_clip, 640 * 360 * 3 // 2), "h263": (h263_clip, H263_SIZES["cif"])}


def ffmpeg_sender(codec, port, clip):
    return ffmpeg_h264_sender(port, clip) if codec == "h264" else ffmpeg_h263_sender(port, 400, clip)


def decoded(clip, size):
    """ffmpeg's own pictures of the clip."""
    run(f"{FFMPEG} -i {clip} -fps_mode passthrough {clip}.yuv")
    return pictures_of(f"{clip}.yuv", size)


def with_ports(sender, ssrc, port):
    """The ffmpeg sender as a far end that keeps its SSRC, sending from the given pair of ports."""
    command, url = sender.rsplit(" ", 1)
    return (f"{command} -ssrc {ssrc} {url}{'&' if '?' in url else '?'}localrtpport={port}&localrtcpport={port + 1}")


def shown_through(call, folder, codec, make_relay, sender, last, size):
    """Runs a host of its own in the folder, and the sender (a function of the port) through the relay that
    make_relay(call, port) makes. Gives the pictures shown and the relay, once the last picture has shown or the host
    has had its time after the sender ended."""
    folder.mkdir()
    with contextlib.chdir(folder), Call(call.host, call) as one:
        one.listen(f"--codec {codec} --dump shown.yuv")
        relay = make_relay(one, one.port)
        sending = one.start(sender(relay.port), stdout=subprocess.DEVNULL)
        one.wait_until(lambda: sending.poll() is not None, "the far end had sent its clip")
        one.waited(lambda: last_picture_of("shown.yuv", size) == last, "the last picture showed", SETTLE_SECONDS)
        return pictures_of("shown.yuv", size), relay


class OneLate:
    """Sends a packet that it is given with a number of places that many places late, after that many of those that
    follow it; one at a time."""

    def __init__(self):
        self.held = None

    def __call__(self, packet, places=0):
        if places and not self.held:
            self.held = [packet, places]
            return []
        if not self.held:
            return [packet]
        self.held[1] -= 1
        if self.held[1] > 0:
            return [packet]
        late, self.held = self.held[0], None
        return [packet, late]


class RestartRelay(Relay):
    """Each run of the far end comes from ports of its own. A run after the first begins where its entry of `starts`
    puts it, from the last packet of the run before: (time stamp, sequence number) ahead, or None to keep what the
    far end chose. A far end that starts its encoder again chooses both anew; this makes the choice fixed. A run
    after the first for which `lates` has an entry (packet, places) sends that packet of it so many places late."""

    def __init__(self, call, host_port, codec, starts, lates=()):
        self.starts, self.runs = starts, []
        self.offsets, self.last = (0, 0), None
        self.lates, self.in_run, self.lateness = lates, 0, OneLate()
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        first, second, seq, timestamp = struct.unpack_from("!BBHI", packet)
        if self.sender not in self.runs:
            self.runs.append(self.sender)
            self.in_run = 0
            start = self.starts[len(self.runs) - 2] if len(self.runs) > 1 else None
            self.offsets = (0, 0) if start is None else ((self.last[0] + start[0] - timestamp) % 2 ** 32,
                                                         (self.last[1] + start[1] - seq) % 2 ** 16)
        self.last = ((timestamp + self.offsets[0]) % 2 ** 32, (seq + self.offsets[1]) % 2 ** 16)
        at, places = dict(enumerate(self.lates, 2)).get(len(self.runs), (None, 0))
        self.in_run += 1
        return self.lateness(struct.pack("!BBHI", first, second, self.last[1], self.last[0]) + packet[8:],
                             places if self.in_run - 1 == at else 0)


# Where a far end that starts again begins, from where it stopped: time stamp (90 kHz) and sequence number ahead.
RESTARTS = {
    "as ffmpeg chose": None,
    "2 s behind, numbers 300 behind": (-2 * RTP_CLOCK, -300),
    "an hour behind, numbers 20000 ahead": (-3600 * RTP_CLOCK, 20000),
    "3 hours ahead, numbers following on": (3 * 3600 * RTP_CLOCK, 1),
    "time following on, numbers 1000 behind": (RTP_CLOCK // 30, -1000),
}


def restarting(call, codec, lates=()):
    """ffmpeg sends a clip, stops, and sends another with the same SSRC, as a room system that starts its encoder again
    does, again and again into one host. Every run begins with an intra picture, so each must be shown whole, bit for
    bit, also when one of its first packets comes late as `lates` has it (RestartRelay)."""
    make_clip, size = CLIPS[codec]
    clips = [str(pathlib.Path(make_clip(f"run{number}.{'mp4' if codec == 'h264' else 'mov'}", 2 * number)).resolve())
             for number in range(1 + len(RESTARTS))]
    expected = [decoded(clip, size) for clip in clips]
    call.listen(f"--codec {codec} --dump shown.yuv", seconds=RESTARTING_SECONDS)
    relay = RestartRelay(call, call.port, codec, list(RESTARTS.values()), lates)
    for number, clip in enumerate(clips):
        sending = call.start(with_ports(ffmpeg_sender(codec, relay.port, clip), 1234, call.lease_ports()),
                             stdout=subprocess.DEVNULL)
        call.wait_until(lambda: sending.poll() is not None, f"the far end had sent run {number + 1}")
    call.waited(lambda: last_picture_of("shown.yuv", size) == expected[-1][-1], "the last picture showed",
                SETTLE_SECONDS)

    shown = pictures_of("shown.yuv", size)
    where = {picture: (run, number) for run, pictures in enumerate(expected) for number, picture in enumerate(pictures)}
    outcomes = [f"{how}: {sum(where.get(picture, (None,))[0] == run for picture in shown)} of {len(expected[run])} "
                "pictures shown" for run, how in enumerate(["the first run", *RESTARTS], 0)]
    print("\n".join(outcomes), flush=True)
    check(len(relay.runs) == len(clips), f"the relay saw {len(relay.runs)} runs")
    check(shown == sum(expected, []), f"{sum(picture not in where for picture in shown)} pictures shown are corrupt, "
          "or not every run was shown whole and in order")


def h264_from_ffmpeg_restarting(call):
    restarting(call, "h264")


def h263_from_ffmpeg_restarting(call):
    restarting(call, "h263")


# For each restart, which of the first packets comes late, and by how many places: the first after the second or the
# third, the second after the third or the fourth.
LATE_STARTS = ((0, 1), (0, 2), (1, 1), (1, 2), (0, 2))


def h264_from_ffmpeg_restarting_out_of_order(call):
    restarting(call, "h264", LATE_STARTS)


def h263_from_ffmpeg_restarting_out_of_order(call):
    restarting(call, "h263", LATE_STARTS)


def small_h264_clip():
    run(f"{FFMPEG} -f lavfi -i testsrc2=size=qcif:rate=30 -frames:v 90 -c:v libx264 -profile:v high -bf 0 -g 30 "
        "-b:v 200k small.mp4")
    return "small.mp4"


def coarse_h263_clip():
    run(f"{FFMPEG} -f lavfi -i testsrc2=size=cif:rate=30 -frames:v 90 -c:v h263 -q:v 16 -ps 1 coarse.mov")
    return "coarse.mov"


# Clips whose packets are so large that pictures of one and of two packets take turns: the clip, its sender (of the
# port and the clip) and the size of its pictures.
SHORT_PICTURES = {
    "h264": (small_h264_clip, lambda port, clip: ffmpeg_h264_sender(port, clip) + "?pkt_size=700",
             H263_SIZES["qcif"]),
    "h263": (coarse_h263_clip, lambda port, clip: ffmpeg_h263_sender(port, 1000, clip), H263_SIZES["cif"]),
}


class StrayRelay(Relay):
    """Passes the stream on whole, and right before the first picture of one packet from picture `at` on, the packets
    that `strays` makes from that one: as if they had overtaken it."""

    def __init__(self, call, host_port, codec, strays, at):
        self.strays, self.at, self.poisoned = strays, at, None
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        number = len(self.pictures) - 1
        if self.poisoned is None and number >= self.at and self.pictures[-1]["sent"] == 1 and packet[1] & 0x80:
            self.poisoned = number
            return [*self.strays(packet), packet]
        return [packet]


def copies(count, ahead=0, numbers=0):
    """Copies of the packet, whose time stamp is `ahead` ticks and sequence number `numbers` ahead."""
    def strays(packet):
        first, second, seq, timestamp = struct.unpack_from("!BBHI", packet)
        copy = struct.pack("!BBHI", first, second, (seq + numbers) % 2 ** 16, (timestamp + ahead) % 2 ** 32)
        return [copy + packet[8:]] * count
    return strays


def random_packets(count, seed):
    """Of the stream's SSRC and payload type, with random numbers, marker bits and payloads."""
    def strays(packet):
        generator = random.Random(seed)
        return [struct.pack("!BBHI", 0x80, packet[1] & 0x7F | generator.choice((0, 0x80)), generator.getrandbits(16),
                            generator.getrandbits(32)) + packet[8:12]
                + generator.randbytes(generator.randrange(1, 1200)) for _ in range(count)]
    return strays


STRAYS_AT = 15  # half a second into the clip
RECOVERY_PICTURES = 30  # a second of the clip
STRAYS = {
    "two copies an hour ahead": copies(2, ahead=3600 * RTP_CLOCK),
    "three copies 20 s ahead": copies(3, ahead=20 * RTP_CLOCK),
    "two copies 20 s behind": copies(2, ahead=-20 * RTP_CLOCK),
    "two copies 3 hours behind": copies(2, ahead=-3 * 3600 * RTP_CLOCK),
    "two copies numbered 20000 ahead": copies(2, numbers=20000),
    "two copies numbered 1000 behind": copies(2, numbers=-1000),
    "a copy numbered 3 ahead": copies(1, numbers=3),
    "a copy numbered 50 ahead, half a second behind": copies(1, ahead=-RTP_CLOCK // 2, numbers=50),
    "40 random packets": random_packets(40, seed=1),
}
# Strays that the stream's own packets overrule: they cost no picture and no request for an intra picture.
STRAYS_WITHIN_REACH = ("a copy numbered 3 ahead", "a copy numbered 50 ahead, half a second behind")


def through_stray_packets(call, codec):
    """Stray packets in the middle of a clean stream, as a damaged link or a hostile far end gives them: every picture
    before them must be shown, and every picture from a second after them, bit for bit and none corrupt."""
    make_clip, sender, size = SHORT_PICTURES[codec]
    clip = str(pathlib.Path(make_clip()).resolve())
    expected = decoded(clip, size)
    numbers = {picture: number for number, picture in enumerate(expected)}
    failures = []
    for kind, (name, strays) in enumerate(STRAYS.items()):
        shown, relay = shown_through(call, pathlib.Path(f"strays{kind}"), codec,
                                     lambda one, port: StrayRelay(one, port, codec, strays, STRAYS_AT),
                                     lambda port: sender(port, clip), expected[-1], size)
        check(relay.poisoned is not None, f"{name}: no picture of one packet came to be poisoned")
        recovery = 0 if name in STRAYS_WITHIN_REACH else RECOVERY_PICTURES
        wanted = set(range(relay.poisoned)) | set(range(relay.poisoned + recovery, len(expected)))
        shown_numbers = [numbers.get(picture) for picture in shown]
        corrupt = shown_numbers.count(None)
        missing = sorted(wanted - set(shown_numbers))
        in_order = [number for number in shown_numbers if number is not None]
        requests = relay.requests if name in STRAYS_WITHIN_REACH else 0
        outcome = (f"{name} before picture {relay.poisoned}: {len(shown)} pictures shown, {corrupt} corrupt, "
                   f"{'in order' if in_order == sorted(set(in_order)) else 'out of order'}, missing {spans(missing)}"
                   f"{f', {requests} requests for an intra picture' if requests else ''}")
        print(outcome, flush=True)
        if corrupt or missing or in_order != sorted(set(in_order)) or requests:
            failures.append(outcome)
    check(not failures, "stray packets cost pictures:\n" + "\n".join(failures))


def h264_from_ffmpeg_through_stray_packets(call):
    through_stray_packets(call, "h264")


def h263_from_ffmpeg_through_stray_packets(call):
    through_stray_packets(call, "h263")


class ReorderRelay(Relay):
    """Sends each packet that a generator with a fixed seed picks by the packet's index one or two places late, after
    that many of the packets that follow it; one at a time. It spares the last pictures, so that nothing is held at
    the end."""

    def __init__(self, call, host_port, codec, seed, pictures):
        self.generator, self.spared_from = random.Random(seed), pictures - 2
        self.held = None  # [packet, places to go, packets that passed it]
        self.late = []  # (the late packet, the packets that passed it)
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        if self.held:
            self.held[1] -= 1
            self.held[2].append(packet)
            if self.held[1] > 0:
                return [packet]
            late, self.held = self.held, None
            self.late.append((late[0], late[2]))
            return [packet, late[0]]
        if self.generator.random() < REORDER_RATE and len(self.pictures) <= self.spared_from:
            self.held = [packet, self.generator.choice((1, 2)), []]
            return []
        return [packet]

    def kinds(self):
        """How many late packets of each kind passed."""
        sent = {picture["timestamp"]: picture["sent"] for picture in self.pictures}
        kinds = collections.Counter()
        for late, passers in self.late:
            timestamp, marker = struct.unpack_from("!I", late, 4)[0], late[1] >> 7
            others = [struct.unpack_from("!I", passer, 4)[0] for passer in passers]
            kinds[PLACES_LATE[len(passers)]] += 1
            kinds["across pictures" if set(others) - {timestamp} else "inside a picture"] += 1
            kinds["the end of a picture behind a one-packet picture"] += marker and sent[timestamp] > 1 and any(
                other != timestamp and sent[other] == 1 for other in others)
            kinds["behind two other pictures"] += len(set(others) - {timestamp}) == 2
        return kinds


REORDER_RATE = 0.1
REORDER_SEEDS = (1, 2, 3)
PLACES_LATE = {1: "a place late", 2: "two places late"}
REORDER_KINDS = (*PLACES_LATE.values(), "across pictures", "inside a picture",
                 "the end of a picture behind a one-packet picture", "behind two other pictures")


def through_reordering(call, codec):
    """Packets a place or two late are no loss: every picture must be shown, bit for bit, and the host must ask for no
    intra picture."""
    make_clip, sender, size = SHORT_PICTURES[codec]
    clip = str(pathlib.Path(make_clip()).resolve())
    expected = decoded(clip, size)
    kinds, failures = collections.Counter(), []
    for seed in REORDER_SEEDS:
        shown, relay = shown_through(call, pathlib.Path(f"seed{seed}"), codec,
                                     lambda one, port: ReorderRelay(one, port, codec, seed, len(expected)),
                                     lambda port: sender(port, clip), expected[-1], size)
        kinds += relay.kinds()
        outcome = (f"seed {seed}: {len(relay.late)} packets late {dict(+relay.kinds())}; {len(shown)} of "
                   f"{len(expected)} pictures shown, {'as' if shown == expected else 'not as'} sent; "
                   f"{relay.requests} requests for an intra picture")
        print(outcome, flush=True)
        if shown != expected or relay.requests:
            failures.append(outcome)
    check(all(kinds[kind] for kind in REORDER_KINDS), f"a kind of lateness never happened: {dict(kinds)}")
    check(not failures, "late packets cost pictures:\n" + "\n".join(failures))


def h264_from_ffmpeg_through_reordering(call):
    through_reordering(call, "h264")


def h263_from_ffmpeg_through_reordering(call):
    through_reordering(call, "h263")


PAUSE_AT = 40
PAUSE_SECONDS = 3
# Which packet around the pause comes late, from the first after it (-1 the last before it), and by how many places.
LATE_AROUND_PAUSE = {"none": (0, 0), "the last before it, two places": (-1, 2), "the first after it, a place": (0, 1),
                     "the first after it, two places": (0, 2), "the second after it, a place": (1, 1)}


class PauseRelay(Relay):
    """Sends the packet `offset` from the first of picture `at` on, `places` late."""

    def __init__(self, call, host_port, codec, at, offset, places):
        self.at, self.offset, self.places = at, offset, places
        self.after, self.lateness = -1, OneLate()
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        number = len(self.pictures) - 1
        self.after += number >= self.at
        ends_before = number == self.at - 1 and packet[1] & 0x80
        chosen = ends_before if self.offset < 0 else number >= self.at and self.after == self.offset
        return self.lateness(packet, self.places if chosen else 0)


def paused_clip(codec):
    """The clip of SHORT_PICTURES, but for a pause before picture PAUSE_AT."""
    pause = f"-vf 'setpts=PTS+{PAUSE_SECONDS}/TB*gte(N\\,{PAUSE_AT})' -fps_mode passthrough"
    coding = "-c:v libx264 -profile:v high -bf 0 -g 30 -b:v 200k" if codec == "h264" else "-c:v h263 -q:v 16 -ps 1"
    size = "qcif" if codec == "h264" else "cif"
    name = f"paused.{'mp4' if codec == 'h264' else 'mov'}"
    run(f"{FFMPEG} -f lavfi -i testsrc2=size={size}:rate=30 -frames:v 90 {pause} {coding} {name}")
    return name


def through_a_pause(call, codec):
    """The far end stops for a few seconds, as a room system that stops its camera does, and goes on with the numbers
    following on and the time stamps jumping ahead, while a packet around the pause may come late. That is no loss:
    every picture must be shown, bit for bit, and the host must ask for no intra picture."""
    _, sender, size = SHORT_PICTURES[codec]
    clip = str(pathlib.Path(paused_clip(codec)).resolve())
    expected = decoded(clip, size)
    failures = []
    for kind, (name, (offset, places)) in enumerate(LATE_AROUND_PAUSE.items()):
        shown, relay = shown_through(call, pathlib.Path(f"late{kind}"), codec,
                                     lambda one, port: PauseRelay(one, port, codec, PAUSE_AT, offset, places),
                                     lambda port: sender(port, clip), expected[-1], size)
        outcome = (f"late {name}: {len(shown)} of {len(expected)} pictures shown, "
                   f"{'as' if shown == expected else 'not as'} sent; {relay.requests} requests for an intra picture")
        print(outcome, flush=True)
        if shown != expected or relay.requests:
            failures.append(outcome)
    check(not failures, "a pause cost pictures:\n" + "\n".join(failures))


def h264_from_ffmpeg_through_a_pause(call):
    through_a_pause(call, "h264")


def h263_from_ffmpeg_through_a_pause(call):
    through_a_pause(call, "h263")


# The far end's clock runs this far ahead of the host's, and its first report reaches the host this long before its first
# RTP packet.
REPORTED_AHEAD_SECONDS = 3
REPORT_LEAD_SECONDS = 0.5
# How much sooner than its reported time the first picture may show: its packets may trail the report by a few
# milliseconds, and the host's clock is read a little before the picture waits.
REPORTED_TIME_SLACK_SECONDS = 0.5


class EarlyReportRelay(Relay):
    """Moves each of the far end's sender reports REPORTED_AHEAD_SECONDS ahead, and holds its RTP packets until the first
    report has gone on REPORT_LEAD_SECONDS before, as a far end whose packets trail its first report gives them."""

    def __init__(self, call, host_port, codec):
        self.reported_at = self.released_at = None  # when the first report went on, and the first RTP packet
        self.held = []
        super().__init__(call, host_port, codec)

    def relayed(self, packet):
        if self.released_at is not None:
            return [packet]
        self.held.append(packet)
        if self.reported_at is None or time.monotonic() < self.reported_at + REPORT_LEAD_SECONDS:
            return []
        self.released_at = time.monotonic()
        released, self.held = self.held, []
        return released

    def relayed_rtcp(self, packet):
        if self.reported_at is None and is_sender_report(packet):
            self.reported_at = time.monotonic()
        return [moved_ahead(packet, REPORTED_AHEAD_SECONDS)]


def is_sender_report(packet):
    return len(packet) >= 28 and packet[1] == 200


def moved_ahead(packet, seconds):
    """A sender report as a far end whose clock runs that many seconds ahead sends it; anything else as it is."""
    if not is_sender_report(packet):
        return packet
    ntp, = struct.unpack_from("!Q", packet, 8)
    return packet[:8] + struct.pack("!Q", (ntp + round(seconds * 2 ** 32)) % 2 ** 64) + packet[16:]


def h264_from_ffmpeg_reporting_first(call):
    """The far end's first sender report comes before its first packet, and its clock runs ahead of the host's: the
    host must take that report, so that the first picture already waits for its time, and the later ones with it."""
    relay = EarlyReportRelay(call, call.port, "h264")
    first_shown = call.receive_from(ffmpeg_h264_sender(relay.port), "h264", h264_clip())
    check(relay.released_at is not None, "the relay passed on no packet after a sender report")
    waited = first_shown - relay.released_at
    print(f"the first picture showed {waited:.2f} s after its first packet was passed on", flush=True)
    check(waited >= REPORTED_AHEAD_SECONDS - REPORT_LEAD_SECONDS - REPORTED_TIME_SLACK_SECONDS,
          f"the first picture did not wait for the time that the first report gave it ({waited:.2f} s)")


class AheadRelay(Relay):
    """Moves each of the far end's sender reports `seconds` ahead."""

    def __init__(self, call, host_port, codec, seconds):
        self.seconds = seconds
        super().__init__(call, host_port, codec)

    def relayed_rtcp(self, packet):
        return [moved_ahead(packet, self.seconds)]


class PictureTimes(threading.Thread):
    """Reads what the host dumps from a pipe, and notes when each whole picture came, and its MD5: a far end that sends
    for a minute would fill the disk."""

    def __init__(self, pipe, size):
        super().__init__(daemon=True)
        os.mkfifo(pipe)
        self.pipe, self.size, self.times, self.digests = pipe, size, [], []
        self.start()

    def run(self):
        with open(self.pipe, "rb") as pipe:
            while len(picture := pipe.read(self.size)) == self.size:
                self.times.append(time.monotonic())
                self.digests.append(hashlib.md5(picture).hexdigest())

    def stalls(self, seconds):
        return sum(later - earlier > seconds for earlier, later in itertools.pairwise(self.times))


AHEAD_STALL_SECONDS = 1


def gstreamer_rtpbin_h264_sender(port, clip="clip.mp4"):
    """With the sender reports of GStreamer's own RTP session."""
    return (f"gst-launch-1.0 -q rtpbin name=session filesrc location={clip} ! qtdemux ! "
            f"rtph264pay config-interval=-1 pt=96 ! session.send_rtp_sink_0 session.send_rtp_src_0 ! "
            f"udpsink host=127.0.0.1 port={port} session.send_rtcp_src_0 ! "
            f"udpsink host=127.0.0.1 port={port + 1} sync=false async=false")


AHEAD_SENDERS = {"ffmpeg": ffmpeg_h264_sender, "gstreamer": gstreamer_rtpbin_h264_sender}


def h264_from_a_far_end_ahead(call, rate="30", ahead="4.5", seconds="15", bits="2M", far_end="ffmpeg"):
    """A far end whose clock runs seconds ahead of the host's, as the far end's audio played that much behind its video
    makes it, has each picture wait that long, up to 5 s: that costs no picture. Every picture must be shown, bit for
    bit, and no intra picture asked for. It counts the stalls of over a second once they show: a far end whose first
    report comes after its first pictures holds the display once, by the offset. `bits` a second of 720p, which noise
    keeps from being smaller; the far end ffmpeg or GStreamer's rtpbin."""
    rate, ahead, seconds = int(rate), float(ahead), int(seconds)
    run(f"{FFMPEG} -f lavfi -i testsrc2=size={SENT_WIDTH}x{SENT_HEIGHT}:rate={rate} -t {seconds} "
        f"-vf noise=alls=12:allf=t -c:v libx264 -preset ultrafast -profile:v high -bf 0 -g {2 * rate} "
        f"-b:v {bits} -maxrate {bits} -bufsize {bits} clip.mp4")
    sent_bits = size_of("clip.mp4") * 8 / seconds
    expected = [line.rsplit(",", 1)[1].strip() for line in subprocess.run(
        shlex.split(f"{FFMPEG} -i clip.mp4 -fps_mode passthrough -f framemd5 -"), check=True, capture_output=True,
        text=True).stdout.splitlines() if not line.startswith("#")]
    shown = PictureTimes("shown.yuv", SENT_SIZE)
    call.listen("--codec h264 --dump shown.yuv", seconds + math.ceil(ahead) + SETTLE_SECONDS)
    relay = AheadRelay(call, call.port, "h264", ahead)
    sending = call.start(AHEAD_SENDERS[far_end](relay.port), stdout=subprocess.DEVNULL)
    check(call.waited(lambda: sending.poll() is not None, "the far end had sent its clip", seconds + PATIENCE_SECONDS),
          "timed out before the far end had sent its clip")
    call.waited(lambda: len(shown.times) >= len(relay.pictures), "the last picture showed", ahead + SETTLE_SECONDS)
    stalls = shown.stalls(AHEAD_STALL_SECONDS)
    as_sent = shown.digests == expected
    outcome = (f"{far_end}, {rate} a second, {sent_bits / 1e6:.1f} Mbit/s, +{ahead} s: {len(shown.times)} of "
               f"{len(relay.pictures)} shown, {'as' if as_sent else 'not as'} sent; {stalls} stalls over "
               f"{AHEAD_STALL_SECONDS} s, {relay.requests} requests for an intra picture")
    print(outcome, flush=True)
    check(len(relay.pictures) == rate * seconds and as_sent and not relay.requests, outcome)


def reports_and_clean_exit(call):
    rtp, rtcp = (call.enter_context(socket.socket(type=socket.SOCK_DGRAM)) for _ in range(2))
    for offset, end in enumerate((rtp, rtcp)):
        end.bind(("127.0.0.1", call.port + offset))
        end.settimeout(PATIENCE_SECONDS)
    host = call.start_host(f"--send 127.0.0.1:{call.port}", seconds=3)
    ssrc, = struct.unpack_from("!I", rtp.recv(2048), 8)
    check(struct.unpack_from("!BBHI", rtcp.recv(2048)) == (0x80, 200, 6, ssrc), "that is no sender report")
    check(host.wait(PATIENCE_SECONDS) == 0, pathlib.Path("host.log").read_text())


def private_host(host):
    """The host in a folder of its own, with hard links to the build's files (Wine sees through symbolic ones): the host
    keeps its choice of renderer in ..\\data\\vantu.ini beside the engine, which the test programs that run side by side
    in the build would read too."""
    folder = pathlib.Path("bin")
    folder.mkdir()
    for file in pathlib.Path(host).resolve().parent.iterdir():
        if file.is_file():
            try:
                os.link(file, folder / file.name)
            except OSError:
                shutil.copy2(file, folder / file.name)
    return str((folder / pathlib.Path(host).name).resolve())


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder, contextlib.chdir(folder), Call(private_host(sys.argv[1])) as the_call:
        globals()[sys.argv[2]](the_call, *sys.argv[3:])

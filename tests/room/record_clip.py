#!/usr/bin/env python3
"""Records what ffmpeg sends of four seconds of its test source, CIF at 15 pictures a second, as a room system would
send it: its RTP packets at its default packet size and its sender reports, in the order in which they came.

usage: record_clip.py h263|h264 OUTPUT

Each datagram is written as one byte for its port (0 for RTP, 1 for RTCP), two for its length (big-endian), and itself.
"""

import contextlib
import select
import shlex
import socket
import struct
import subprocess
import sys

PICTURES = 60
ENCODERS = {
    # Without -ps, ffmpeg says of each picture that it cannot split it at groups of blocks, and splits it anyway.
    "h263": "-c:v h263 -rtpflags rfc2190",
    # Without B pictures, as room systems send it.
    "h264": "-c:v libx264 -pix_fmt yuv420p -bf 0",
}
PATIENCE_SECONDS = 60


def bound_pair(stack):
    """Two sockets on neighbouring ports, the first even, as ffmpeg's RTP sender takes them."""
    for port in range(30000, 40000, 2):
        sockets = [stack.enter_context(socket.socket(socket.AF_INET, socket.SOCK_DGRAM)) for _ in range(2)]
        try:
            for offset, each in enumerate(sockets):
                each.bind(("127.0.0.1", port + offset))
            return port, sockets
        except OSError:
            for each in sockets:
                each.close()
    sys.exit("error: no two neighbouring ports are free")


def record(codec):
    with contextlib.ExitStack() as stack:
        port, sockets = bound_pair(stack)
        # In real time, so that its reports are made as a live sender makes them and none is lost on the way.
        sender = subprocess.Popen(shlex.split(
            f"ffmpeg -nostdin -v fatal -re -f lavfi -i testsrc=size=cif:rate=15:duration=4 {ENCODERS[codec]} "
            f"-f rtp rtp://127.0.0.1:{port}"), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        datagrams = []
        while True:
            ready, _, _ = select.select(sockets, [], [], 0.5)
            for each in sorted(ready, key=lambda ready_one: ready_one is sockets[0]):  # a report before its packet
                datagrams.append((sockets.index(each), each.recv(65536)))
            if not ready and sender.poll() is not None:
                break
        if sender.wait(PATIENCE_SECONDS) != 0:
            sys.exit(f"error: ffmpeg ended with {sender.returncode}")
    return datagrams


def check(datagrams):
    packets = [data for port, data in datagrams if port == 0]
    numbers = [struct.unpack(">H", packet[2:4])[0] for packet in packets]
    stamps = {struct.unpack(">I", packet[4:8])[0] for packet in packets}
    if any((later - earlier) % 65536 != 1 for earlier, later in zip(numbers, numbers[1:])):
        sys.exit("error: a packet was lost on the way")
    if len(stamps) != PICTURES:
        sys.exit(f"error: {len(stamps)} pictures, not {PICTURES}")
    if not any(port == 1 and data[1] == 200 for port, data in datagrams):
        sys.exit("error: no sender report came")


def main():
    codec, output = sys.argv[1:]
    datagrams = record(codec)
    check(datagrams)
    with open(output, "wb") as file:
        for port, data in datagrams:
            file.write(struct.pack(">BH", port, len(data)) + data)


if __name__ == "__main__":
    main()

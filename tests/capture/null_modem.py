"""null_modem.py FLAG PORT PORT: joins two COM ports of the Wine prefix by pseudo-terminals.

Creates the file FLAG when the ports are there, and ends when that file is removed.
"""
import fcntl
import os
import select
import sys
import termios
import time
import tty

LONGEST_RUN_SECONDS = 300


def claim(slave, masters):
    """Makes the terminal a child's own until it hangs up; else the Wine server would adopt it and get the hang-up."""
    claimed, tell = os.pipe()
    if os.fork() == 0:
        for master in masters:
            os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.write(tell, b"!")
        time.sleep(LONGEST_RUN_SECONDS)
        os._exit(0)
    os.read(claimed, 1)


def main(flag, *ports):
    masters = []
    for port in ports:
        master, slave = os.openpty()  # The slave stays open, or the master would see a hang-up between users.
        tty.setraw(slave)
        link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", port)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(os.ttyname(slave), link)
        masters.append(master)
        claim(slave, masters)
    flag = os.path.join(os.environ["WINEPREFIX"], "drive_c", flag)
    open(flag, "w").close()

    end = time.monotonic() + LONGEST_RUN_SECONDS
    while os.path.exists(flag) and time.monotonic() < end:
        for ready in select.select(masters, [], [], 0.1)[0]:
            os.write(masters[1 - masters.index(ready)], os.read(ready, 1024))


main(*sys.argv[1:])

# Run by scripts/wine inside gdb, attached to a hung program. It proves the two deadlocks of Debian 12's libraries
# that need nothing of ours to explain them, from the live threads:
# - "self-deadlock LWP": the thread sits in the futex call of pthread_mutex_lock, called from Mesa's software
#   renderer, on a mutex that this thread holds itself. Only its holder can release such a mutex.
# - "xlib-deadlock LWP HOLDER": the thread reports an X error (_XError) and waits, inside Xlib, for the display's
#   XLockDisplay, which thread HOLDER holds while it too waits inside Xlib, in XGetImage or _XReply, under the same
#   display's mutex: Wine locks the display around XGetImage, and the reply it waits for is only read once the error
#   has been reported.
# For any other wait in Mesa it prints "mesa-wait LWP futex ADDRESS", with "holder LWP" for a pthread mutex, and for
# a thread in _XError that waits for a display "xlib-wait LWP holder LWP": a hang that is not one of the above is then
# told well enough to be recognised the next time.
import gdb

# Where a thread that sits in a system call keeps the call's number and the futex's address, the number of futex,
# and the address's width.
REGISTERS = {
    "i386": ("orig_eax", 240, "ebx", 32),
    "i386:x86-64": ("orig_rax", 202, "rdi", 64),
}
# glibc's mutex begins with the futex word; its holder's thread id follows the count, in both layouts.
OWNER_OFFSET = 8
LOCK_FUNCTIONS = ("pthread_mutex_lock", "__pthread_mutex_lock", "___pthread_mutex_lock")
MESA = "/swrast_dri.so"
# How far below a futex call to look for Mesa: the C library's own wrappers take a few frames.
FRAMES_TO_MESA = 8

XLIB = "/libX11.so.6"
# glibc's, whose arguments its debugging symbols name.
CONDITION_WAITS = ("___pthread_cond_wait", "__pthread_cond_wait", "pthread_cond_wait")
# Debian 12's Xlib, from its headers: where a display keeps its lock (Display's `lock`), and in the lock, the depth
# and the thread of XLockDisplay and the condition variable that waits for them (struct _XLockInfo).
DISPLAY_LOCKS = {
    "i386": {"lock": 1220, "level": 32, "thread": 36, "condition": 40},
    "i386:x86-64": {"lock": 2384, "level": 52, "thread": 56, "condition": 64},
}
# Where Xlib's functions may keep the display: the registers that a call leaves as they were.
KEPT_REGISTERS = {
    "i386": ("ebx", "esi", "edi", "ebp"),
    "i386:x86-64": ("rbx", "rbp", "r12", "r13", "r14", "r15"),
}
REPLY_WAITS = {"XGetImage", "_XReply"}


def in_library(frame, library):
    return (gdb.solib_name(frame.pc()) or "").endswith(library)


def frames_of(frame):
    while frame is not None:
        yield frame
        frame = frame.older()


def called_from_mesa(frame):
    """Whether the thread is in pthread_mutex_lock, called by Mesa."""
    while frame is not None and frame.name() not in LOCK_FUNCTIONS:
        frame = frame.older()
    caller = frame.older() if frame is not None else None
    return caller is not None and in_library(caller, MESA)


def waits_in_mesa(frame):
    """Whether the thread's futex call was made by Mesa itself, or by the C library for it."""
    for _ in range(FRAMES_TO_MESA):
        frame = frame.older()
        if frame is None or "cond_wait" in (frame.name() or ""):
            return False  # An idle worker.
        if in_library(frame, MESA):
            return True
    return False


def futex_waited_on(frame, architecture):
    call, futex, address, bits = REGISTERS[architecture]
    if int(frame.read_register(call)) != futex:
        return None
    return int(frame.read_register(address)) & ((1 << bits) - 1)


def word_size(architecture):
    return 4 if architecture == "i386" else 8


def read_word(address, size):
    data = gdb.selected_inferior().read_memory(address, size).tobytes()
    return int.from_bytes(data, "little")


def holder_of(mutex):
    data = gdb.selected_inferior().read_memory(mutex + OWNER_OFFSET, 4).tobytes()
    return int.from_bytes(data, "little", signed=True)


def report_mesa(thread, frame, architecture):
    if called_from_mesa(frame):
        mutex = futex_waited_on(frame, architecture)
        if mutex is None:
            return
        holder = holder_of(mutex)
        if holder == thread.ptid[1]:
            print(f"self-deadlock {thread.ptid[1]}")
        else:
            print(f"mesa-wait {thread.ptid[1]} futex {mutex:#x} holder {holder}")
    elif waits_in_mesa(frame):
        futex = futex_waited_on(frame, architecture)
        if futex is not None:
            print(f"mesa-wait {thread.ptid[1]} futex {futex:#x}")


def kept_values(frame, architecture):
    for name in KEPT_REGISTERS[architecture]:
        try:
            yield int(frame.read_register(name))
        except gdb.error:
            continue  # Not saved where this frame can see it.


class XlibThread:
    """What a thread's stack says of Xlib: the condition variable and mutex that it waits on for Xlib, if it does,
    which of its functions it is in, and the values that its frames in Xlib keep in registers."""

    def __init__(self, thread, frame, architecture):
        self.lwp = thread.ptid[1]
        self.handle = int.from_bytes(thread.handle() or b"", "little")
        self.wait = None
        self.functions = set()
        self.kept = set()
        frames = list(frames_of(frame))
        for newer, older in zip(frames, frames[1:]):
            if self.wait is None and newer.name() in CONDITION_WAITS and in_library(older, XLIB):
                self.wait = self.arguments(newer)
        for in_xlib in (one for one in frames if in_library(one, XLIB)):
            self.functions.add(in_xlib.name())
            self.kept.update(kept_values(in_xlib, architecture))

    @staticmethod
    def arguments(frame):
        """Without the C library's debugging symbols, the wait cannot be told."""
        try:
            return int(frame.read_var("cond")), int(frame.read_var("mutex"))
        except ValueError:
            return None


def display_lock(thread, architecture):
    """The lock of the display that the thread waits for, found among the values that its frames keep: the display
    whose lock has the mutex and the condition variable that it waits on."""
    layout, size = DISPLAY_LOCKS[architecture], word_size(architecture)
    condition, mutex = thread.wait
    for display in thread.kept:
        try:
            lock = read_word(display + layout["lock"], size)
            if lock and read_word(lock, size) == mutex and read_word(lock + layout["condition"], size) == condition:
                return lock
        except gdb.MemoryError:
            continue  # No display there.
    return None


def report_xlib(threads, architecture):
    layout, size = DISPLAY_LOCKS[architecture], word_size(architecture)
    for thread in threads:
        if "_XError" not in thread.functions or thread.wait is None:
            continue
        lock = display_lock(thread, architecture)
        if lock is None or read_word(lock + layout["level"], 4) == 0:
            continue
        owner = read_word(lock + layout["thread"], size)
        holder = next((other for other in threads if other.handle == owner and other is not thread), None)
        if holder is None:
            print(f"xlib-wait {thread.lwp} holder none")
        elif holder.wait and holder.wait[1] == thread.wait[1] and holder.functions & REPLY_WAITS:
            print(f"xlib-deadlock {thread.lwp} {holder.lwp}")
        else:
            print(f"xlib-wait {thread.lwp} holder {holder.lwp}")


def main():
    architecture = gdb.selected_inferior().architecture().name()
    if architecture not in REGISTERS:
        return
    xlib_threads = []
    for thread in gdb.selected_inferior().threads():
        thread.switch()
        try:
            frame = gdb.newest_frame()
            report_mesa(thread, frame, architecture)
            xlib_threads.append(XlibThread(thread, frame, architecture))
        except gdb.error:
            continue  # A frame or word that cannot be read is no proof.
    try:
        report_xlib(xlib_threads, architecture)
    except gdb.error:
        pass  # Nor here.


main()

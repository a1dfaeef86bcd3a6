# Run by scripts/wine inside gdb, attached to a hung program: prints "self-deadlock LWP" for each thread that sits in
# the futex call of pthread_mutex_lock, called from Mesa's software renderer, on a mutex that this thread holds itself.
# Only its holder can release such a mutex, so the thread waits for ever; nothing of ours is needed to explain it.
# For any other wait in Mesa it prints "mesa-wait LWP futex ADDRESS", with "holder LWP" for a pthread mutex: a hang
# that is not the one above is then told well enough to be recognised the next time.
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


def in_mesa(frame):
    return (gdb.solib_name(frame.pc()) or "").endswith(MESA)


def called_from_mesa(frame):
    """Whether the thread is in pthread_mutex_lock, called by Mesa."""
    while frame is not None and frame.name() not in LOCK_FUNCTIONS:
        frame = frame.older()
    caller = frame.older() if frame is not None else None
    return caller is not None and in_mesa(caller)


def waits_in_mesa(frame):
    """Whether the thread's futex call was made by Mesa itself, or by the C library for it."""
    for _ in range(FRAMES_TO_MESA):
        frame = frame.older()
        if frame is None or "cond_wait" in (frame.name() or ""):
            return False  # An idle worker.
        if in_mesa(frame):
            return True
    return False


def futex_waited_on(frame, architecture):
    call, futex, address, bits = REGISTERS[architecture]
    if int(frame.read_register(call)) != futex:
        return None
    return int(frame.read_register(address)) & ((1 << bits) - 1)


def holder_of(mutex):
    data = gdb.selected_inferior().read_memory(mutex + OWNER_OFFSET, 4).tobytes()
    return int.from_bytes(data, "little", signed=True)


def main():
    architecture = gdb.selected_inferior().architecture().name()
    if architecture not in REGISTERS:
        return
    for thread in gdb.selected_inferior().threads():
        thread.switch()
        try:
            frame = gdb.newest_frame()
            if called_from_mesa(frame):
                mutex = futex_waited_on(frame, architecture)
                if mutex is None:
                    continue
                holder = holder_of(mutex)
                if holder == thread.ptid[1]:
                    print(f"self-deadlock {thread.ptid[1]}")
                else:
                    print(f"mesa-wait {thread.ptid[1]} futex {mutex:#x} holder {holder}")
            elif waits_in_mesa(frame):
                futex = futex_waited_on(frame, architecture)
                if futex is not None:
                    print(f"mesa-wait {thread.ptid[1]} futex {futex:#x}")
        except gdb.error:
            continue  # A frame or word that cannot be read is no proof.


main()

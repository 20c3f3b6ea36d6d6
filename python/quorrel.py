"""Drive the CBUS pins of an FT232R, FT232H or X-series board from Python, through quorrel-cli.

One Board is one ``quorrel-cli session`` held open on one board, spoken to in JSON; every method
sends one command and waits for its reply. The standard library only; Python 3.8 or later.

    import quorrel

    with quorrel.Board(serial="A10K1234") as board:
        board.set(CBUS1="low")                # hold BOOT
        board.pulse("CBUS0", "low", 0.1)      # RESET low for at least 100 ms
        board.wait(CBUS2="high", timeout=5)   # READY, or quorrel.Timeout
        board.set(CBUS1="in")                 # let BOOT go

quorrel-cli is found as the argument ``cli`` says (a path, or a list of words such as
``["wine", "/opt/q/quorrel-cli.exe"]``), else as the environment's QUORREL_CLI says (split as a
shell splits a command line), else beside this file, else on the PATH.

A call that does not finish (Ctrl+C, an exception a signal handler raises, a broken pipe) ends
the session: no reply is ever read for another command, and every later call raises
SessionEnded. What quorrel-cli says is believed only in the protocol's shape, within its bounds
(a longest line, a deadline for every reply): anything else ends the session with ProtocolError.
Every exception that comes of quorrel-cli or its pipes is a quorrel.Error; a caller's own
mistake (a bad duration, a pin that is none) is a ValueError or a TypeError.
"""

import atexit
import collections
import json
import math
import os
import queue
import select
import shlex
import shutil
import signal
import subprocess
import threading
import time
import warnings
import weakref
from typing import (Any, Callable, Deque, Dict, Iterator, List, Mapping, Optional, Sequence,
                    Tuple, Union)

__all__ = ["Board", "Error", "DeviceError", "UsageError", "LibraryError", "Timeout",
           "SessionEnded", "ProtocolError", "ReopenedWarning", "Levels", "list_devices", "watch"]

PINS = ("CBUS0", "CBUS1", "CBUS2", "CBUS3")
# An FT232H's four CBUS bit-bang pins, bits 0 to 3 as CBUS0 to CBUS3 are on the other chips.
FT232H_PINS = ("ACBUS5", "ACBUS6", "ACBUS8", "ACBUS9")
FT232H_TYPE = 8
STATES = ("high", "low", "in")
# What a DURATION may be, in seconds.
SHORTEST = 0.001
LONGEST = 3600.0
# How long close() waits for the program to end before it ends it.
CLOSE_WAIT = 5.0
# How long a program that broke the protocol or missed its deadline is given to end by itself,
# its input closed, before it is killed.
KILL_WAIT = 0.5
# What a time, a status, a count or a line's number in a reply stays below: a session reports
# whole milliseconds below 2**32.
LARGEST_WHOLE = 1 << 32
# How much of a caller's word a message shows.
LONGEST_SHOWN = 64
# The longest line quorrel-cli's output may hold; a longer one ends the session.
LONGEST_REPLY = 64 * 1024
# The most a list may write.
LONGEST_LIST = 1024 * 1024
# How long the ready line may take, here and over ssh, and a reply beyond its command's own time.
START_TIMEOUT = 10.0
REMOTE_START_TIMEOUT = 30.0
REPLY_TIMEOUT = 10.0
# How ssh reaches a rig: never a terminal, never a prompt, a connection made within 10 s, and a
# dead link noticed in 15 s.
SSH_OPTIONS = ["-T", "-o", "BatchMode=yes", "-o", "ConnectTimeout=10", "-o",
               "ServerAliveInterval=5", "-o", "ServerAliveCountMax=3"]
# The lease of a board on another PC, in seconds, unless lease= says otherwise.
REMOTE_LEASE = 10.0
# Characters that no quoting carries safely through cmd, sh and PowerShell alike.
UNSAFE_REMOTELY = set('"%$`!^&|<>\\')
# What PowerShell ends a single-quoted string at: the quote and its four typographic forms.
POWERSHELL_QUOTES = "'\u2018\u2019\u201a\u201b"

Cli = Union[str, "os.PathLike[str]", Sequence[str], None]


class Levels(Dict[str, str]):
    """The four levels, {"CBUS0": "high", ...} (an FT232H's {"ACBUS5": "high", ...}), and, for a
    wait, when they came: ``after`` in
    seconds from the wait's first read to the read that met it, ``since_write`` from the
    session's last write to that read (None before its first write), and ``every`` the poll
    period, the resolution of both. Times are whole milliseconds rounded up: never shorter than
    the truth."""

    after: Optional[float] = None
    since_write: Optional[float] = None
    every: Optional[float] = None


class Error(Exception):
    """A command that failed: quorrel-cli's exit status for its kind, and its words.

    ``fields`` holds the rest of the reply or error object (``candidates`` of an ambiguous name,
    ``levels`` of a timeout)."""

    def __init__(self, status: Optional[int], message: str, **fields: Any) -> None:
        super().__init__(message if status is None else f"{message} (status {status})")
        self.status = status
        self.message = message
        self.fields = fields

    @property
    def candidates(self) -> List[Dict[str, Any]]:
        """The boards an ambiguous name could mean, as list gives them; empty for other errors."""
        found = self.fields.get("candidates")
        return list(found) if isinstance(found, list) else []


class DeviceError(Error):
    """Status 1: a driver call failed, no board or several had the name, a check failed."""


class UsageError(Error):
    """Status 2: quorrel-cli did not understand the command."""


class LibraryError(Error):
    """Status 3: the driver library FTD2XX.dll could not be loaded."""


class Timeout(Error):
    """Status 4: a wait's levels did not come; ``levels`` holds the last read."""

    @property
    def levels(self) -> Optional[Dict[str, str]]:
        found = self.fields.get("levels")
        return dict(found) if isinstance(found, dict) else None


class SessionEnded(Error):
    """The session is over: quorrel-cli ended by itself or was killed (``status`` is its exit
    status, ``message`` its last line of standard error), a call did not finish and ended it, or
    quorrel-cli did not answer in time. Every later call of the board raises it again. Open a new
    Board to go on."""


class ProtocolError(SessionEnded):
    """quorrel-cli's output was not what the protocol says (a line longer than LONGEST_REPLY,
    a reply of the wrong shape, two replies for one command, no JSON at all): the program is
    ended, and nothing it said is believed. A quorrel-cli of another version, or a remote side
    that is not quorrel-cli, says so."""


class ReopenedWarning(UserWarning):
    """The session opened the board again after a failure (a replug) and set its pins again as
    they were: the device under test was driven again."""


_BY_STATUS = {1: DeviceError, 2: UsageError, 3: LibraryError, 4: Timeout}

# lease's own default: a lease for a board on another PC, none for one here.
_DEFAULT: Any = object()


def _error(status: Optional[int], message: str, **fields: Any) -> Error:
    kind = _BY_STATUS.get(status, Error) if status is not None else Error
    return kind(status, message, **fields)


def _shown(value: object) -> str:
    """A caller's value as a message shows it: its repr, cut at LONGEST_SHOWN characters."""
    text = repr(value)
    return text if len(text) <= LONGEST_SHOWN else text[:LONGEST_SHOWN] + "..."


def _windows_words(command_line: str) -> List[str]:
    """A command line split as Windows splits it for a program."""
    import ctypes  # pylint: disable=import-outside-toplevel
    from ctypes import wintypes  # pylint: disable=import-outside-toplevel
    split = ctypes.windll.shell32.CommandLineToArgvW  # type: ignore[attr-defined]
    split.argtypes = [wintypes.LPCWSTR, ctypes.POINTER(ctypes.c_int)]
    split.restype = ctypes.POINTER(wintypes.LPWSTR)
    count = ctypes.c_int()
    words = split(command_line, ctypes.byref(count))
    try:
        return [words[i] for i in range(count.value)]
    finally:
        ctypes.windll.kernel32.LocalFree(words)  # type: ignore[attr-defined]


def _program(cli: Cli) -> List[str]:
    r"""quorrel-cli as a list of words: cli= as it is; QUORREL_CLI whole when it names a file
    (C:\Program Files\... holds a space), else split as this platform's shell splits it."""
    if cli is not None:
        return [os.fspath(cli)] if isinstance(cli, (str, os.PathLike)) else list(cli)
    named = os.environ.get("QUORREL_CLI")
    if named:
        if os.path.isfile(named):
            return [named]
        return _windows_words(named) if os.name == "nt" else shlex.split(named)
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quorrel-cli.exe")
    if os.path.isfile(beside):
        return [beside]
    found = shutil.which("quorrel-cli.exe") or shutil.which("quorrel-cli")
    if not found:
        raise FileNotFoundError("quorrel-cli.exe is not beside quorrel.py nor on the PATH; "
                                "pass cli= or set QUORREL_CLI")
    return [found]


def _quoted(word: str, shell: str) -> str:
    """One word quoted whole for the remote shell; ValueError for one no quoting carries."""
    unsafe = sorted(set(word) & UNSAFE_REMOTELY)
    if unsafe or any(ord(c) < 0x20 or ord(c) == 0x7F for c in word):
        raise ValueError(f"{_shown(word)} holds {''.join(unsafe) or 'a control character'}, "
                         "which a remote shell would not pass on as it is; name the board by "
                         "serial or location")
    if shell == "cmd":
        return f'"{word}"'
    if shell == "sh":
        return "'" + word.replace("'", "'\\''") + "'"
    if shell == "powershell":
        # Any of the five ends the string; each doubled stands for itself.
        return "'" + "".join(c + c if c in POWERSHELL_QUOTES else c for c in word) + "'"
    raise ValueError(f"remote_shell is cmd, sh or powershell, not {_shown(shell)}")


def _command(words: List[str], cli: Cli, ssh: Union[str, Sequence[str], None],
             remote_cli: str, remote_shell: str, ssh_program: str) -> List[str]:
    """quorrel-cli with `words`, here or, with ssh, on the PC ssh's own words name (the host
    last): the remote shell gets remote_cli as it is and each word quoted whole."""
    if ssh is None:
        return _program(cli) + words
    ssh_words = [ssh] if isinstance(ssh, str) else list(ssh)
    remote = " ".join([remote_cli] + [_quoted(word, remote_shell) for word in words])
    if remote_shell == "cmd":
        # cmd /c drops the first and the last quote of a line that starts with one (a quoted
        # path to quorrel-cli): one more pair around the whole line keeps every other.
        remote = f'"{remote}"'
    return [ssh_program] + SSH_OPTIONS + ssh_words + [remote]


def _duration(seconds: float) -> str:
    """A DURATION in whole milliseconds, rounded up, never down."""
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)):
        raise TypeError(f"a duration is a number of seconds, not {_shown(seconds)}")
    outside = ValueError(f"{_shown(seconds)} s is outside 1 ms to 3600 s")
    if not math.isfinite(seconds) or not -1 <= seconds <= LONGEST + 1:
        raise outside
    # A hair of slack, so that 0.1 s is 100 ms and not 101 after the float's own error.
    milliseconds = seconds * 1000
    nearest = round(milliseconds)
    whole = nearest if abs(milliseconds - nearest) < 1e-6 else math.ceil(milliseconds)
    if not SHORTEST * 1000 <= whole <= LONGEST * 1000 or milliseconds < SHORTEST * 1000 - 1e-6:
        raise outside
    return f"{whole}ms"


def _pin_words(pins: Mapping[str, str], states: Sequence[str] = STATES,
               names: Sequence[str] = PINS + FT232H_PINS) -> List[str]:
    """PINn=state words, the pins in order; ValueError for a pin or state that is none."""
    if not pins:
        raise ValueError(f"name at least one pin, such as {names[0]}='low'")
    words = []
    for pin, state in sorted(pins.items()):
        if pin not in names:
            raise ValueError(f"{_shown(pin)} is not a pin; the pins are {', '.join(names)}")
        if state not in states:
            raise ValueError(f"{pin}={_shown(state)}: the state is one of {', '.join(states)}")
        words.append(f"{pin}={state}")
    return words


def _last_line(text: str) -> str:
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


# --- what quorrel-cli says, believed only in its shape

def _no_constant(name: str) -> Any:
    raise ValueError(f"{name} is no number")


def _json(line: bytes) -> Any:
    """A line of JSON; ProtocolError for one that is none, NaN and Infinity included."""
    try:
        return json.loads(line.decode("utf-8", "replace"), parse_constant=_no_constant)
    except (ValueError, RecursionError):
        # A number too long to convert is a ValueError; nesting too deep to parse, a
        # RecursionError: neither is a reply, and neither is the caller's.
        raise ProtocolError(None, "quorrel-cli wrote a line that is not JSON of the protocol: "
                            + _shown(line[:LONGEST_SHOWN])) from None


def _wrong(what: str, value: Any) -> ProtocolError:
    return ProtocolError(None, f"quorrel-cli's {what} is not of the protocol's shape: "
                         + _shown(value))


def _whole(value: Any, what: str) -> int:
    """A time, a status, a count or a line's number: a whole number from 0 to below 2**32 (a
    session reports whole milliseconds below 2**32), refused beyond, never converted."""
    if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value < LARGEST_WHOLE:
        raise _wrong(what, value)
    return value


def _text(value: Any, what: str) -> str:
    if not isinstance(value, str):
        raise _wrong(what, value)
    return value


def _levels(value: Any, names: Optional[Sequence[str]]) -> Dict[str, str]:
    """The four pins, each high or low, by the names of one chip (either, when not known)."""
    families = [names] if names else [PINS, FT232H_PINS]
    if not isinstance(value, dict) or not any(sorted(value) == sorted(f) for f in families) \
            or any(level not in ("high", "low") for level in value.values()):
        raise _wrong("levels", value)
    return dict(value)


def _device(value: Any) -> Dict[str, Any]:
    """A device as list and a session's ready line give it."""
    if not isinstance(value, dict):
        raise _wrong("device", value)
    for key in ("description", "serial", "location"):
        _text(value.get(key), key)
    if not isinstance(value.get("in_use"), bool):
        raise _wrong("in_use", value.get("in_use"))
    _whole(value.get("type"), "type")
    if "chip" in value:
        _text(value["chip"], "chip")
    if "pins" in value and value["pins"] not in (list(PINS), list(FT232H_PINS)):
        raise _wrong("pins", value["pins"])
    return dict(value)


def _error_of(value: Mapping[str, Any], names: Optional[Sequence[str]] = None) -> Error:
    """The error object of a one-shot command."""
    error = value["error"]
    if not isinstance(error, dict):
        raise _wrong("error", error)
    status = _whole(error.get("status"), "status")
    message = _text(error.get("message", ""), "message")
    fields = {k: v for k, v in error.items() if k not in ("status", "message")}
    if "candidates" in fields:
        if not isinstance(fields["candidates"], list):
            raise _wrong("candidates", fields["candidates"])
        fields["candidates"] = [_device(d) for d in fields["candidates"]]
    if "levels" in fields:
        fields["levels"] = _levels(fields["levels"], names)
    return _error(status, message, **fields)


def _pipe_failed(failure: BaseException) -> bool:
    """Whether an exception from a pipe's call is the pipe's own failure (broken, reset, closed;
    on Windows a plain OSError), which the system raised with its errno, not one a caller's
    signal handler or thread raised there: a TimeoutError, or an OSError, BrokenPipeError or
    ConnectionResetError made without an errno."""
    if isinstance(failure, ValueError):
        return "closed file" in str(failure)
    return (type(failure) in (OSError, BrokenPipeError, ConnectionResetError)
            and isinstance(failure, OSError) and failure.errno is not None)


class _Lines:
    """A program's standard output as lines, each at most LONGEST_REPLY bytes, so that memory
    stays bounded whatever the program writes, with a deadline for each. Where pipes can be
    waited on (POSIX) the caller's thread reads them itself, which costs a reply nothing; on
    Windows a daemon thread reads them into a short queue. A longer line, or the end of the
    output, ends the lines. One reader at a time."""

    TOO_LONG = object()
    ENDED = object()

    def __init__(self, stream: Any) -> None:
        self._stream = stream
        self._pending = b""
        self._lines: Deque[Any] = collections.deque()
        self._over = False
        self._queue: "queue.Queue[Any]" = queue.Queue(maxsize=4)
        self.reader = threading.Thread(target=self._read, daemon=True)
        if os.name == "nt":
            self.reader.start()

    def _take(self, chunk: bytes) -> List[Any]:
        """The whole lines a chunk completes, TOO_LONG or ENDED last when the lines are over."""
        if not chunk:
            return [self.ENDED]
        self._pending += chunk
        *lines, self._pending = self._pending.split(b"\n")
        taken: List[Any] = []
        for line in lines:
            if len(line) > LONGEST_REPLY:
                return taken + [self.TOO_LONG]
            taken.append(line.rstrip(b"\r"))
        if len(self._pending) > LONGEST_REPLY:
            taken.append(self.TOO_LONG)
        return taken

    def _read(self) -> None:
        """Windows: the lines into the queue, on the reader's thread."""
        while True:
            try:
                taken = self._take(self._stream.read(LONGEST_REPLY))
            except (OSError, ValueError):
                taken = [self.ENDED]
            for line in taken:
                self._queue.put(line)
                if line is self.ENDED or line is self.TOO_LONG:
                    return

    def _fill(self, wait: float) -> None:
        """POSIX: what has come within `wait` seconds, read in the caller's thread."""
        if self._over:
            return
        try:
            ready, _, _ = select.select([self._stream], [], [], max(wait, 0))
            if not ready:
                return
            taken = self._take(os.read(self._stream.fileno(), LONGEST_REPLY))
        except (OSError, ValueError) as failure:
            # Only the pipe's own failure ends the lines; a TimeoutError or ConnectionError a
            # signal handler raised here is the caller's.
            if not _pipe_failed(failure):
                raise
            taken = [self.ENDED]
        self._lines.extend(taken)
        self._over = any(line is self.ENDED or line is self.TOO_LONG for line in taken)

    def next(self, deadline: Optional[float]) -> Any:
        """The next line, TOO_LONG or ENDED; None when the deadline (on time.monotonic) passed.
        Waits in short steps, so that Ctrl+C and a signal handler's exception come through."""
        while True:
            if self._lines:
                return self._lines.popleft()
            if self._over:
                return self.ENDED
            step = 0.25 if deadline is None else min(0.25, deadline - time.monotonic())
            if step <= 0:
                return None
            if os.name != "nt":
                self._fill(step)
                continue
            try:
                return self._queue.get(timeout=step)
            except queue.Empty:
                continue

    def waiting(self) -> bool:
        """Whether a line has come that nobody asked for."""
        if os.name != "nt":
            self._fill(0)
            return bool(self._lines)
        return not self._queue.empty()


class _ErrorLines:
    """A program's standard error, read as it comes on a daemon thread that nothing waits for
    (programs it started, Wine's services say, may hold the pipe open), its last lines kept,
    each cut at LONGEST_REPLY bytes."""

    def __init__(self, stream: Any) -> None:
        self._lines: Deque[str] = collections.deque(maxlen=20)
        self._stream = stream
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self) -> None:
        pending = b""
        try:
            while True:
                chunk = self._stream.read(LONGEST_REPLY)
                if not chunk:
                    break
                pending = (pending + chunk)[-LONGEST_REPLY:]
                *lines, pending = pending.split(b"\n")
                for raw in lines:
                    self._lines.append(raw.decode("utf-8", "replace").rstrip("\r"))
        except (OSError, ValueError):
            pass
        if pending:
            self._lines.append(pending.decode("utf-8", "replace").rstrip("\r"))

    def last_words(self) -> str:
        """The last line with something in it, without the program's prefix; "quorrel-cli ended"
        when there is none."""
        last = next((line for line in reversed(self._lines) if line.strip()), "")
        message = last[len("quorrel-cli: "):] if last.startswith("quorrel-cli: ") else last
        return message or "quorrel-cli ended"


class _Tree:
    """A program and every program it starts (a wrapper's, a remote shell's ssh), ended together:
    on POSIX the process group it leads, on Windows a job object it is put in as it starts."""

    def __init__(self, process: "subprocess.Popen[bytes]") -> None:
        self._process = process
        self._job: Any = None
        if os.name == "nt":
            import ctypes  # pylint: disable=import-outside-toplevel
            self._kernel32 = ctypes.windll.kernel32  # type: ignore[attr-defined]
            self._kernel32.CreateJobObjectW.restype = ctypes.c_void_p
            self._kernel32.AssignProcessToJobObject.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
            self._kernel32.TerminateJobObject.argtypes = [ctypes.c_void_p, ctypes.c_uint]
            self._kernel32.CloseHandle.argtypes = [ctypes.c_void_p]
            job = self._kernel32.CreateJobObjectW(None, None)
            handle = int(process._handle)  # type: ignore[attr-defined]  # pylint: disable=protected-access
            if job and self._kernel32.AssignProcessToJobObject(job, handle):
                self._job = job
            elif job:
                self._kernel32.CloseHandle(job)

    def kill(self) -> None:
        if self._job is not None:
            self._kernel32.TerminateJobObject(self._job, 1)
        elif os.name != "nt":
            try:
                os.killpg(self._process.pid, signal.SIGKILL)
            except OSError:
                pass
        self._process.kill()

    def close(self) -> None:
        if self._job is not None:
            self._kernel32.CloseHandle(self._job)
            self._job = None


class _Program:
    """quorrel-cli started with its three pipes unbuffered (no lock for a reader thread to hold
    against a close), its output read as lines and its errors kept, in a process group (a job
    object on Windows) of its own. end() closes its input, waits at most `wait` for it to end,
    ends it and everything it started if it has not, and closes every pipe."""

    def __init__(self, words: List[str], stdin: bool) -> None:
        self.process = subprocess.Popen(words, bufsize=0,
                                        stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=os.name != "nt")
        self._tree = _Tree(self.process)
        self.lines = _Lines(self.process.stdout)
        self.errors = _ErrorLines(self.process.stderr)
        _LIVE.add(self)

    def write(self, data: bytes) -> bool:
        """The bytes written whole; False when the pipe is gone."""
        stdin = self.process.stdin
        try:
            assert stdin is not None
            view = memoryview(data)
            while view:
                view = view[stdin.write(view):]
            return True
        except (OSError, ValueError) as failure:
            if not _pipe_failed(failure):
                raise
            return False

    def close_input(self) -> None:
        try:
            if self.process.stdin is not None:
                self.process.stdin.close()
        except (OSError, ValueError):
            pass

    def end(self, wait: float) -> Optional[int]:
        """Its exit status once it has ended (None when even a kill did not end it at once)."""
        self.close_input()
        try:
            status: Optional[int] = self.process.wait(wait)
        except subprocess.TimeoutExpired:
            self._tree.kill()
            try:
                status = self.process.wait(CLOSE_WAIT)
            except subprocess.TimeoutExpired:
                status = None
        self._tree.close()
        if self.lines.reader.is_alive():
            self.lines.reader.join(0.2)
        self.errors.reader.join(0.2)
        for stream in (self.process.stdout, self.process.stderr):
            try:
                if stream is not None:
                    stream.close()
            except (OSError, ValueError):
                pass
        _LIVE.discard(self)
        return status


# Programs still running when Python ends are ended then: nothing of them outlives it.
_LIVE: "weakref.WeakSet[_Program]" = weakref.WeakSet()


@atexit.register
def _end_every_program() -> None:
    for program in list(_LIVE):
        program.end(0)


def _run(words: List[str], timeout: float) -> Tuple[Optional[int], List[bytes], str]:
    """A one-shot command: its status, its lines of output and its last words; ProtocolError
    for output past LONGEST_LIST or a line past LONGEST_REPLY, SessionEnded past the timeout."""
    program = _Program(words, stdin=False)
    deadline = time.monotonic() + timeout
    lines: List[bytes] = []
    size = 0
    try:
        while True:
            line = program.lines.next(deadline)
            if line is None:
                raise SessionEnded(None, f"quorrel-cli did not end within {timeout:g} s")
            if line is _Lines.ENDED:
                break
            size += len(line) if isinstance(line, bytes) else LONGEST_LIST
            if line is _Lines.TOO_LONG or size > LONGEST_LIST:
                raise ProtocolError(None, "quorrel-cli wrote more than a list can hold")
            lines.append(line)
        status = program.end(max(deadline - time.monotonic(), KILL_WAIT))
        return status, lines, program.errors.last_words()
    finally:
        program.end(KILL_WAIT)


def list_devices(all: bool = False,  # pylint: disable=redefined-builtin
                 cli: Cli = None, *, ssh: Union[str, Sequence[str], None] = None,
                 remote_cli: str = "quorrel-cli", remote_shell: str = "cmd",
                 ssh_program: str = "ssh", timeout: float = REMOTE_START_TIMEOUT
                 ) -> List[Dict[str, Any]]:
    """The attached boards quorrel-cli drives as dicts (description, serial, location, in_use,
    type), in quorrel-cli list's order; with all=True every device the driver reports, of any
    kind, in its order. An empty list when none is attached. With ssh, those of that PC (as
    Board takes it). SessionEnded when quorrel-cli has not answered within timeout seconds."""
    words = _command(["list", "--json"] + (["--all"] if all else []), cli, ssh, remote_cli,
                     remote_shell, ssh_program)
    status, lines, last_words = _run(words, timeout)
    if not lines:
        raise _error(status, last_words or "quorrel-cli gave no list")
    if len(lines) > 1:
        raise ProtocolError(None, "quorrel-cli gave more than one line for a list")
    value = _json(lines[0])
    if isinstance(value, list):
        return [_device(device) for device in value]
    if isinstance(value, dict) and "error" in value:
        raise _error_of(value)
    raise _wrong("list", value)


def _name(description: Optional[str], serial: Optional[str],
          location: Union[int, str, None]) -> Tuple[List[str], str]:
    """The words that name a board (after every option: a description follows "--", so that
    one starting with - is no option), and how a repr shows it; exactly one must be given."""
    keys = [key for key in (description, serial, location) if key is not None]
    if len(keys) != 1:
        raise TypeError("name the board by exactly one of description, serial and location")
    if description is not None:
        return ["--", str(description)], f"{description!r}"
    if serial is not None:
        return ["--serial", str(serial)], f"serial={serial!r}"
    where = hex(location) if isinstance(location, int) else str(location)
    return ["--location", where], f"location={where}"


class _LineCount:
    """The lines written to a program's input, each counted under the lock that writes it."""

    def __init__(self) -> None:
        self.count = 0


def _keep_alive(program: _Program, lock: threading.Lock, every: float,
                stopped: threading.Event, written: Optional[_LineCount] = None) -> None:
    """A blank line every `every` seconds until stopped or the pipe is gone: it renews the
    lease and gets no reply, but counts among the lines the session read."""
    while not stopped.wait(every):
        with lock:
            if not program.write(b"\n"):
                return
            if written is not None:
                written.count += 1


def watch(description: Optional[str] = None, *, serial: Optional[str] = None,
          location: Union[int, str, None] = None, every: float = 0.01,
          for_: Optional[float] = None, until: Optional[Mapping[str, str]] = None,
          cli: Cli = None, ssh: Union[str, Sequence[str], None] = None,
          remote_cli: str = "quorrel-cli", remote_shell: str = "cmd", ssh_program: str = "ssh",
          lease: Optional[float] = _DEFAULT, start_timeout: Optional[float] = None
          ) -> Iterator[Tuple[float, Dict[str, str], List[str]]]:
    """The pins' levels as ``quorrel-cli watch`` sees them: (t, levels, changed) first for the
    first read (t 0, changed empty), then for each read that differs from the one before, t in
    seconds from the first read. It ends when for_ seconds have passed, when the until levels
    ({"CBUS2": "high"}) are read, or when the generator is closed, which ends the program, on
    another PC too (ssh= as Board takes it): the watch there ends with its input, or, when the
    link dies, when its lease runs out. A change shorter than every can be missed. It drives
    nothing."""
    name = _name(description, serial, location)[0]
    if lease is _DEFAULT:
        lease = REMOTE_LEASE if ssh is not None else None
    options = ["--json", "--exit-on-eof", "--every", _duration(every)]
    if for_ is not None:
        options += ["--for", _duration(for_)]
    if lease is not None:
        options += ["--lease", _duration(lease)]
    # The name is the first plain word, the levels --until waits for the next.
    awaited = _pin_words(until, ("high", "low")) if until else []
    words = _command(["watch"] + options + (["--until"] if until else []) + name + awaited, cli,
                     ssh, remote_cli, remote_shell, ssh_program)
    if start_timeout is None:
        start_timeout = REMOTE_START_TIMEOUT if ssh is not None else START_TIMEOUT
    program = _Program(words, stdin=True)
    stopped = threading.Event()
    lock = threading.Lock()
    if lease is not None:
        threading.Thread(target=_keep_alive, args=(program, lock, lease / 3, stopped),
                         daemon=True).start()
    names: Optional[Sequence[str]] = None
    deadline: Optional[float] = time.monotonic() + start_timeout
    try:
        while True:
            line = program.lines.next(deadline)
            if line is None:
                raise SessionEnded(None, f"quorrel-cli's watch did not start within "
                                   f"{start_timeout:g} s")
            if line is _Lines.ENDED:
                break
            if line is _Lines.TOO_LONG:
                raise ProtocolError(None, "quorrel-cli wrote a line longer than "
                                    f"{LONGEST_REPLY} bytes")
            deadline = None
            value = _json(line)
            if isinstance(value, dict) and "error" in value:
                raise _error_of(value, names)
            if not isinstance(value, dict) or set(value) != {"t_ms", "levels", "changed"}:
                raise _wrong("watch line", value)
            levels = _levels(value["levels"], names)
            names = tuple(sorted(levels))
            changed = value["changed"]
            if not isinstance(changed, list) or any(pin not in levels for pin in changed):
                raise _wrong("changed", changed)
            yield _whole(value["t_ms"], "t_ms") / 1000.0, levels, list(changed)
        status = program.end(CLOSE_WAIT)
        if status != 0:
            raise _error(status, program.errors.last_words())
    finally:
        stopped.set()
        # Closed early, its input closed ends it at once; one that broke the protocol is killed.
        program.end(KILL_WAIT)


class Board:
    """One board held open by ``quorrel-cli session``: exactly one of description, serial and
    location names it. With release (the default) every pin is made an input when the session
    ends, however it ends. One command at a time per board (calls from several threads take
    turns); boards in threads of their own run side by side. ``reopens`` counts the times the
    session opened the board again after a failure; each issues a ReopenedWarning.

    The session's ready line must come within start_timeout seconds (10, or 30 over ssh), and
    each reply within its command's own time and reply_timeout (10) more; past either, the
    program is ended and SessionEnded raised."""

    def __init__(self, description: Optional[str] = None, *, serial: Optional[str] = None,
                 location: Union[int, str, None] = None, release: bool = True,
                 cli: Cli = None, ssh: Union[str, Sequence[str], None] = None,
                 remote_cli: str = "quorrel-cli", remote_shell: str = "cmd",
                 ssh_program: str = "ssh", lease: Optional[float] = _DEFAULT,
                 start_timeout: Optional[float] = None,
                 reply_timeout: float = REPLY_TIMEOUT) -> None:
        name, self._key = _name(description, serial, location)
        if lease is _DEFAULT:
            lease = REMOTE_LEASE if ssh is not None else None
        if start_timeout is None:
            start_timeout = REMOTE_START_TIMEOUT if ssh is not None else START_TIMEOUT
        session = ["session", "--json", "--exit-on-eof"]
        if lease is not None:
            session += ["--lease", _duration(lease)]
        session += ["--release"] if release else []
        words = _command(session + name, cli, ssh, remote_cli, remote_shell, ssh_program)
        self._reply_timeout = reply_timeout
        self._lock = threading.Lock()
        self._write_lock = threading.Lock()  # a line at a time: a command's, or a keep-alive
        self._written_lines = _LineCount()  # what a reply's "line" counts
        self._ended: Optional[Error] = None  # what every call raises once the session is over
        self._written: Dict[str, str] = {}  # each pin as last set; "in" before the first write
        self._reopens = 0  # as the session's replies reported them
        self._warned = 0  # of those, the ones a warning was issued for
        self._count_lock = threading.Lock()
        self._pins: Sequence[str] = PINS
        self._stopped = threading.Event()
        self._program = _Program(words, stdin=True)
        self._process = self._program.process
        try:
            first = self._program.lines.next(time.monotonic() + start_timeout)
            ready = self._ready(first, start_timeout)
        except BaseException:
            self._end_now(SessionEnded(None, "the session's start was interrupted"))
            raise
        if isinstance(ready, Error):
            self._end_now(ready, KILL_WAIT)
            raise ready
        self.info: Dict[str, Any] = ready
        if ready["type"] == FT232H_TYPE:
            self._pins = FT232H_PINS
        if lease is not None:
            # A blank line every third of the lease, a command running or not: it gets no reply.
            threading.Thread(target=_keep_alive, args=(self._program, self._write_lock,
                                                       lease / 3, self._stopped,
                                                       self._written_lines),
                             daemon=True).start()

    def __repr__(self) -> str:
        return f"quorrel.Board({self._key}, {'open' if self._ended is None else 'ended'})"

    @property
    def closed(self) -> bool:
        """Whether the session is over (closed, ended by itself, or cut short): every call then
        raises SessionEnded."""
        return self._ended is not None

    @property
    def pins(self) -> Tuple[str, ...]:
        """The board's four pins: CBUS0 to CBUS3, or an FT232H's ACBUS5, ACBUS6, ACBUS8 and
        ACBUS9."""
        return tuple(self._pins)

    @property
    def reopens(self) -> int:
        """How many times the session opened the board again and set its pins as before."""
        with self._count_lock:
            return self._reopens

    # --- the pins

    def set(self, **pins: str) -> None:
        """Sets the pins named ("high", "low" or "in"); the others keep what they had."""
        words = _pin_words(pins, STATES, self._pins)
        self._call(lambda written: ("set " + " ".join(words), {**written, **pins}), 0.0)

    def pulse(self, pin: str, level: str, seconds: float) -> None:
        """The pin at that level for at least that long, then back to what it was, in one timed
        sequence."""
        words = _pin_words({pin: level}, STATES, self._pins)
        wait = _duration(seconds)

        def line(written: Dict[str, str]) -> Tuple[str, Dict[str, str]]:
            return f"set {words[0]} {wait} {pin}={written.get(pin, 'in')}", written

        self._call(line, seconds)

    def sequence(self, *steps: Union[Mapping[str, str], float]) -> None:
        """One timed sequence: dicts of pins, with the seconds to wait between two of them, as
        ``sequence({"CBUS0": "low"}, 0.1, {"CBUS0": "high"})``."""
        words: List[str] = []
        changes: Dict[str, str] = {}
        lasts = 0.0
        for step in steps:
            if isinstance(step, Mapping):
                words += _pin_words(step, STATES, self._pins)
                changes.update(step)
            else:
                words.append(_duration(step))
                lasts += step
        if not words:
            raise ValueError("a sequence needs pins")
        self._call(lambda written: ("set " + " ".join(words), {**written, **changes}), lasts)

    def read(self) -> Dict[str, str]:
        """The four levels: {"CBUS0": "high", ...}."""
        return dict(self._call(lambda written: ("read", written), 0.0, ("levels",))["levels"])

    def wait(self, timeout: Optional[float] = None, every: Optional[float] = None,
             **pins: str) -> Levels:
        """Reads until each pin named has its level ("high" or "low") and gives the levels, with
        when they came (Levels: ``.after``, ``.since_write``); with a timeout in seconds, raises
        Timeout, whose levels are the last read, once it passed."""
        words = _pin_words(pins, ("high", "low"), self._pins)
        line = "wait " + " ".join(words)
        limit = None
        if timeout is not None:
            limit = _duration(timeout)
            line += " --timeout " + limit
        if every is not None:
            line += " --every " + _duration(every)
        try:
            reply = self._call(lambda written: (line, written), timeout,
                               ("levels", "after_ms", "every_ms"))
        except Timeout as timed_out:
            last = timed_out.levels or {}
            unmet = " ".join(w for w in words if last.get(w.split("=")[0]) != w.split("=")[1])
            shown = " ".join(f"{pin}={level}" for pin, level in sorted(last.items()))
            raise Timeout(timed_out.status, f"timed out after {limit} waiting for {unmet}; "
                          f"last read {shown}", **timed_out.fields) from None
        levels = Levels(reply["levels"])
        levels.after = reply["after_ms"] / 1000.0
        levels.every = reply["every_ms"] / 1000.0
        if "since_write_ms" in reply:
            levels.since_write = reply["since_write_ms"] / 1000.0
        return levels

    def sleep(self, seconds: float) -> None:
        """Waits that long in the session, never less."""
        line = "sleep " + _duration(seconds)
        self._call(lambda written: (line, written), seconds)

    def version(self) -> str:
        """quorrel-cli's version."""
        return str(self._call(lambda written: ("version", written), 0.0, ("version",))["version"])

    # --- the end

    def close(self) -> None:
        """Ends the session at once, from any thread, even while a call runs: its standard input
        is closed (the session releases the pins and closes the board), the program is given
        CLOSE_WAIT seconds to end, then ended, and its pipes are closed. Every method raises
        SessionEnded afterwards."""
        self._end_now(SessionEnded(None, "the board is closed"))

    def __enter__(self) -> "Board":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:  # pylint: disable=broad-except
            pass

    # --- the protocol

    def _ready(self, first: Any, start_timeout: float) -> Union[Dict[str, Any], Error]:
        """The ready line's device, or the error of a session that never became ready."""
        if first is None:
            return SessionEnded(None, f"quorrel-cli's session did not start within "
                                f"{start_timeout:g} s")
        if first is _Lines.ENDED:
            return self._gone()
        if first is _Lines.TOO_LONG:
            return ProtocolError(None, f"quorrel-cli wrote a line longer than {LONGEST_REPLY} "
                                 "bytes")
        try:
            value = _json(first)
            if isinstance(value, dict) and set(value) == {"error"}:
                refusal = _error_of(value)
                self._program.end(CLOSE_WAIT)
                return refusal
            if not isinstance(value, dict) or set(value) != {"ready"}:
                raise _wrong("ready line", value)
            return _device(value["ready"])
        except ProtocolError as wrong:
            return wrong

    def _call(self, command: Callable[[Dict[str, str]], Tuple[str, Dict[str, str]]],
              lasts: Optional[float], expects: Sequence[str] = ()) -> Dict[str, Any]:
        """Sends the line `command` makes of what the pins hold and reads its one reply, given
        `lasts` seconds (None: as long as it takes) and reply_timeout more, which, when ok, must
        have the fields `expects` names; what it gives with the line is what the pins hold once
        the reply is ok. All under the board's lock."""
        with self._lock:
            if self._ended is not None:
                raise self._ended
            line, after = command(dict(self._written))
            try:
                reply = self._exchange(line, lasts, expects)
            except ProtocolError as wrong:
                self._end_now(wrong, KILL_WAIT)
                raise
            except BaseException as interruption:
                # The caller's own exception: the reply may still come, and no later call may
                # read it as its own.
                self._end_now(SessionEnded(
                    None, f"a call was interrupted ({type(interruption).__name__}): "
                          "the session ended"))
                raise
            if isinstance(reply, Error):
                self._end_now(reply, KILL_WAIT)
                raise reply
            if reply["ok"]:
                self._written = after
            if reply.get("reopened"):
                with self._count_lock:
                    self._reopens += 1
        self._warn_of_reopens()
        if not reply["ok"]:
            fields = {k: v for k, v in reply.items() if k not in ("ok", "status", "error")}
            message = reply.get("error") or "timed out"
            raise _error(reply["status"], message, **fields)
        return reply

    def _exchange(self, line: str, lasts: Optional[float],
                  expects: Sequence[str]) -> Union[Dict[str, Any], Error]:
        """The reply to the line, its shape checked; the error that ends the session when the
        pipe is gone or no reply came in time. ProtocolError for a reply the protocol has not."""
        lines = self._program.lines
        if lines.waiting():
            raise ProtocolError(None, "quorrel-cli wrote a line no command asked for")
        with self._write_lock:
            sent = self._program.write((line + "\n").encode("ascii", "backslashreplace"))
            if sent:
                self._written_lines.count += 1
            number = self._written_lines.count
        if not sent:
            return self._gone()
        deadline = None if lasts is None else time.monotonic() + lasts + self._reply_timeout
        raw = lines.next(deadline)
        if raw is None:
            return SessionEnded(None, f"no reply to {line.split()[0]} within "
                                f"{(lasts or 0) + self._reply_timeout:g} s; the session was "
                                "ended")
        if raw is _Lines.ENDED:
            return self._gone()
        if raw is _Lines.TOO_LONG:
            raise ProtocolError(None, f"quorrel-cli wrote a line longer than {LONGEST_REPLY} "
                                "bytes")
        reply = self._reply(_json(raw))
        # Bound to its command by the line it names, whatever its timing: a reply of another
        # line is never taken for this one's.
        if "line" not in reply or _whole(reply["line"], "line") != number:
            raise ProtocolError(None, f"quorrel-cli's reply names line {_shown(reply.get('line'))}"
                                f", not the line {number} that asked for it")
        missing = [key for key in expects if reply["ok"] and key not in reply]
        if missing:
            raise _wrong(f"reply to {line.split()[0]}", reply)
        if lines.waiting():
            raise ProtocolError(None, "quorrel-cli wrote two lines for one command")
        return reply

    def _reply(self, value: Any) -> Dict[str, Any]:
        """A reply of the protocol's shape: ok exactly true or false, a failure's status and
        words, levels of the board's pins, a reopen's board."""
        if not isinstance(value, dict) or not isinstance(value.get("ok"), bool):
            raise _wrong("reply", value)
        if "levels" in value:
            value["levels"] = _levels(value["levels"], self._pins)
        for key in ("after_ms", "every_ms", "since_write_ms"):
            if key in value:
                _whole(value[key], key)
        if "version" in value:
            _text(value["version"], "version")
        if not value["ok"]:
            status = _whole(value.get("status"), "status")
            if status == 4 and value.get("timeout") is not True:
                raise _wrong("timeout", value)
            if status != 4:
                _text(value.get("error"), "error")
        if "reopened" in value and value["reopened"] is not True:
            raise _wrong("reopened", value["reopened"])
        return value

    def _warn_of_reopens(self) -> None:
        """A warning in the caller's thread for each reopen the session reported since the last:
        at the reply of the call before which the session opened the board again."""
        with self._count_lock:
            new = self._reopens - self._warned
            self._warned = self._reopens
        for _ in range(new):
            warnings.warn("the board was opened again and its pins set again as before: the "
                          "device under test was driven again", ReopenedWarning, stacklevel=4)

    def _gone(self) -> Error:
        """The error of a program that ended by itself: its status and last line of errors. Its
        input is closed first: nothing waits on a program whose input is still open."""
        # Its last words may still be on their way through the pipe: end() waits for them too.
        status = self._program.end(CLOSE_WAIT)
        return SessionEnded(status, self._program.errors.last_words())

    def _end_now(self, why: Error, wait: float = CLOSE_WAIT) -> None:
        """Marks the session over (the first reason stays) and ends the program: its standard
        input closed, which ends quorrel-cli at once through --exit-on-eof, at most `wait`
        waited for, then killed; every pipe closed. Takes no lock: a call may be running, and it
        then ends too."""
        if self._ended is None:
            self._ended = why
        self._stopped.set()
        self._program.end(wait)

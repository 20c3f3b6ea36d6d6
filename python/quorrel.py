"""Drive the CBUS pins of an FT232R or FT245R board from Python, through quorrel-cli.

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
SessionEnded.
"""

import collections
import json
import math
import os
import shlex
import shutil
import subprocess
import threading
import warnings
from typing import (Any, Callable, Deque, Dict, Iterator, List, Mapping, Optional, Sequence,
                    Tuple, Union)

__all__ = ["Board", "Error", "DeviceError", "UsageError", "LibraryError", "Timeout",
           "SessionEnded", "ReopenedWarning", "Levels", "list_devices", "watch"]

PINS = ("CBUS0", "CBUS1", "CBUS2", "CBUS3")
STATES = ("high", "low", "in")
# What a DURATION may be, in seconds.
SHORTEST = 0.001
LONGEST = 3600.0
# How long close() waits for the program to end before it ends it.
CLOSE_WAIT = 5.0
# How much of a caller's word a message shows.
LONGEST_SHOWN = 64
# How ssh reaches a rig: never a terminal, never a prompt, and a dead link noticed in 15 s.
SSH_OPTIONS = ["-T", "-o", "BatchMode=yes", "-o", "ServerAliveInterval=5", "-o",
               "ServerAliveCountMax=3"]
# The lease of a board on another PC, in seconds, unless lease= says otherwise.
REMOTE_LEASE = 10.0
# Characters that no quoting carries safely through cmd, sh and PowerShell alike.
UNSAFE_REMOTELY = set('"%$`!^&|<>\\')

Cli = Union[str, "os.PathLike[str]", Sequence[str], None]


class Levels(Dict[str, str]):
    """The four levels, {"CBUS0": "high", ...}, and, for a wait, when they came: ``after`` in
    seconds from the wait's first read to the read that met it, ``since_write`` from the
    session's last write to that read (None before its first write), and ``every`` the poll
    period, the resolution of both. Times are whole milliseconds rounded up: never shorter than
    the truth."""

    after: Optional[float] = None
    since_write: Optional[float] = None
    every: Optional[float] = None


def _seconds(milliseconds: Any) -> Optional[float]:
    return milliseconds / 1000.0 if isinstance(milliseconds, (int, float)) else None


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
    status, ``message`` its last line of standard error), or a call did not finish and ended it.
    Every later call of the board raises it again."""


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


def _program(cli: Cli) -> List[str]:
    """quorrel-cli as a list of words."""
    if cli is not None:
        return [os.fspath(cli)] if isinstance(cli, (str, os.PathLike)) else list(cli)
    named = os.environ.get("QUORREL_CLI")
    if named:
        return shlex.split(named, posix=os.name != "nt")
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
    if unsafe or any(ord(c) < 0x20 for c in word):
        raise ValueError(f"{_shown(word)} holds {''.join(unsafe) or 'a control character'}, "
                         "which a remote shell would not pass on as it is; name the board by "
                         "serial or location")
    if shell == "cmd":
        return f'"{word}"'
    if shell == "sh":
        return "'" + word.replace("'", "'\\''") + "'"
    if shell == "powershell":
        return "'" + word.replace("'", "''") + "'"
    raise ValueError(f"remote_shell is cmd, sh or powershell, not {_shown(shell)}")


def _command(words: List[str], cli: Cli, ssh: Union[str, Sequence[str], None],
             remote_cli: str, remote_shell: str, ssh_program: str) -> List[str]:
    """quorrel-cli with `words`, here or, with ssh, on the PC ssh's own words name (the host
    last): the remote shell gets remote_cli as it is and each word quoted whole."""
    if ssh is None:
        return _program(cli) + words
    ssh_words = [ssh] if isinstance(ssh, str) else list(ssh)
    remote = " ".join([remote_cli] + [_quoted(word, remote_shell) for word in words])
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


def _pin_words(pins: Mapping[str, str], states: Sequence[str] = STATES) -> List[str]:
    """CBUSn=state words, the pins in order; ValueError for a pin or state that is none."""
    if not pins:
        raise ValueError("name at least one pin, such as CBUS0='low'")
    words = []
    for pin, state in sorted(pins.items()):
        if pin not in PINS:
            raise ValueError(f"{_shown(pin)} is not a pin; the pins are {', '.join(PINS)}")
        if state not in states:
            raise ValueError(f"{pin}={_shown(state)}: the state is one of {', '.join(states)}")
        words.append(f"{pin}={state}")
    return words


def _run(words: List[str]) -> "subprocess.CompletedProcess[bytes]":
    return subprocess.run(words, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)


def _last_line(text: str) -> str:
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


class _ErrorLines:
    """A program's standard error, read as it comes on a daemon thread that nothing waits for
    (programs it started, Wine's services say, may hold the pipe open), its last lines kept."""

    def __init__(self, process: "subprocess.Popen[bytes]") -> None:
        self._lines: Deque[str] = collections.deque(maxlen=20)
        self._process = process
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self) -> None:
        stderr = self._process.stderr
        assert stderr is not None
        try:
            for raw in iter(stderr.readline, b""):
                self._lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))
        except (OSError, ValueError):
            pass

    def last_words(self) -> str:
        """The last line with something in it, without the program's prefix; "quorrel-cli ended"
        when there is none."""
        last = next((line for line in reversed(self._lines) if line.strip()), "")
        message = last[len("quorrel-cli: "):] if last.startswith("quorrel-cli: ") else last
        return message or "quorrel-cli ended"


def _error_of(value: Mapping[str, Any]) -> Error:
    error = value["error"]
    return _error(error.get("status"), error.get("message", ""),
                  **{k: v for k, v in error.items() if k not in ("status", "message")})


def list_devices(all: bool = False,  # pylint: disable=redefined-builtin
                 cli: Cli = None, *, ssh: Union[str, Sequence[str], None] = None,
                 remote_cli: str = "quorrel-cli", remote_shell: str = "cmd",
                 ssh_program: str = "ssh") -> List[Dict[str, Any]]:
    """The attached FT232R and FT245R boards as dicts (description, serial, location, in_use,
    type), in quorrel-cli list's order; with all=True every device the driver reports, of any
    kind, in its order. An empty list when none is attached. With ssh, those of that PC (as
    Board takes it)."""
    words = _command(["list", "--json"] + (["--all"] if all else []), cli, ssh, remote_cli,
                     remote_shell, ssh_program)
    run = _run(words)
    text = run.stdout.decode("utf-8", "replace").strip()
    value = json.loads(text) if text else None
    if isinstance(value, list):
        return value
    if isinstance(value, dict) and "error" in value:
        raise _error_of(value)
    raise _error(run.returncode, _last_line(run.stderr.decode("utf-8", "replace")) or
                 "quorrel-cli gave no list")


def watch(description: Optional[str] = None, *, serial: Optional[str] = None,
          location: Union[int, str, None] = None, every: float = 0.01,
          for_: Optional[float] = None, until: Optional[Mapping[str, str]] = None,
          cli: Cli = None) -> Iterator[Tuple[float, Dict[str, str], List[str]]]:
    """The pins' levels as ``quorrel-cli watch`` sees them: (t, levels, changed) first for the
    first read (t 0, changed empty), then for each read that differs from the one before, t in
    seconds from the first read. It ends when for_ seconds have passed, when the until levels
    ({"CBUS2": "high"}) are read, or when the generator is closed, which ends the program. A
    change shorter than every can be missed. It drives nothing."""
    words = _program(cli) + ["watch"] + _name(description, serial, location)[0]
    words += ["--json", "--every", _duration(every)]
    if for_ is not None:
        words += ["--for", _duration(for_)]
    if until:
        words += ["--until"] + _pin_words(until, ("high", "low"))
    process = subprocess.Popen(words, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    errors = _ErrorLines(process)
    assert process.stdout is not None
    try:
        for raw in iter(process.stdout.readline, b""):
            value = json.loads(raw.decode("utf-8", "replace"))
            if "error" in value:
                raise _error_of(value)
            yield value["t_ms"] / 1000.0, dict(value["levels"]), list(value["changed"])
        status = process.wait(CLOSE_WAIT)
        if status != 0:
            raise _error(status, errors.last_words())
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(CLOSE_WAIT)
            except subprocess.TimeoutExpired:
                process.kill()
        process.stdout.close()


def _name(description: Optional[str], serial: Optional[str],
          location: Union[int, str, None]) -> Tuple[List[str], str]:
    """The words that name a board, and how a repr shows it; exactly one must be given."""
    keys = [key for key in (description, serial, location) if key is not None]
    if len(keys) != 1:
        raise TypeError("name the board by exactly one of description, serial and location")
    if description is not None:
        return [str(description)], f"{description!r}"
    if serial is not None:
        return ["--serial", str(serial)], f"serial={serial!r}"
    where = hex(location) if isinstance(location, int) else str(location)
    return ["--location", where], f"location={where}"


class Board:
    """One board held open by ``quorrel-cli session``: exactly one of description, serial and
    location names it. With release (the default) every pin is made an input when the session
    ends, however it ends. One command at a time per board (calls from several threads take
    turns); boards in threads of their own run side by side. ``reopens`` counts the times the
    session opened the board again after a failure; each issues a ReopenedWarning."""

    def __init__(self, description: Optional[str] = None, *, serial: Optional[str] = None,
                 location: Union[int, str, None] = None, release: bool = True,
                 cli: Cli = None, ssh: Union[str, Sequence[str], None] = None,
                 remote_cli: str = "quorrel-cli", remote_shell: str = "cmd",
                 ssh_program: str = "ssh", lease: Optional[float] = _DEFAULT) -> None:
        name, self._key = _name(description, serial, location)
        if lease is _DEFAULT:
            lease = REMOTE_LEASE if ssh is not None else None
        session = ["session"] + name + ["--json", "--exit-on-eof"]
        if lease is not None:
            session += ["--lease", _duration(lease)]
        session += ["--release"] if release else []
        words = _command(session, cli, ssh, remote_cli, remote_shell, ssh_program)
        self._lock = threading.Lock()
        self._write_lock = threading.Lock()  # a line at a time: a command's, or a keep-alive
        self._ended: Optional[Error] = None  # what every call raises once the session is over
        self._written: Dict[str, str] = {}  # each pin as last set; "in" before the first write
        self._reopens = 0  # as the session's replies reported them
        self._warned = 0  # of those, the ones a warning was issued for
        self._count_lock = threading.Lock()
        self._process = subprocess.Popen(words, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
        self._errors = _ErrorLines(self._process)
        try:
            first = self._read_reply()
        except BaseException:
            self._end_now(SessionEnded(None, "the session's start was interrupted"))
            raise
        if first is None or "ready" not in first:
            error = self._refusal(first)
            self._end_now(error)
            raise error
        self.info: Dict[str, Any] = first["ready"]
        if lease is not None:
            # A blank line every third of the lease, a command running or not: it gets no reply.
            self._keeper = threading.Thread(target=self._keep_alive, args=(lease / 3,),
                                            daemon=True)
            self._keeper.start()

    def __repr__(self) -> str:
        return f"quorrel.Board({self._key}, {'open' if self._ended is None else 'ended'})"

    @property
    def reopens(self) -> int:
        """How many times the session opened the board again and set its pins as before."""
        with self._count_lock:
            return self._reopens

    # --- the pins

    def set(self, **pins: str) -> None:
        """Sets the pins named ("high", "low" or "in"); the others keep what they had."""
        words = _pin_words(pins)
        self._call(lambda written: ("set " + " ".join(words), {**written, **pins}))

    def pulse(self, pin: str, level: str, seconds: float) -> None:
        """The pin at that level for at least that long, then back to what it was, in one timed
        sequence."""
        words = _pin_words({pin: level})
        wait = _duration(seconds)

        def line(written: Dict[str, str]) -> Tuple[str, Dict[str, str]]:
            return f"set {words[0]} {wait} {pin}={written.get(pin, 'in')}", written

        self._call(line)

    def sequence(self, *steps: Union[Mapping[str, str], float]) -> None:
        """One timed sequence: dicts of pins, with the seconds to wait between two of them, as
        ``sequence({"CBUS0": "low"}, 0.1, {"CBUS0": "high"})``."""
        words: List[str] = []
        changes: Dict[str, str] = {}
        for step in steps:
            if isinstance(step, Mapping):
                words += _pin_words(step)
                changes.update(step)
            else:
                words.append(_duration(step))
        if not words:
            raise ValueError("a sequence needs pins")
        self._call(lambda written: ("set " + " ".join(words), {**written, **changes}))

    def read(self) -> Dict[str, str]:
        """The four levels: {"CBUS0": "high", ...}."""
        return dict(self._send("read")["levels"])

    def wait(self, timeout: Optional[float] = None, every: Optional[float] = None,
             **pins: str) -> Levels:
        """Reads until each pin named has its level ("high" or "low") and gives the levels, with
        when they came (Levels: ``.after``, ``.since_write``); with a timeout in seconds, raises
        Timeout, whose levels are the last read, once it passed."""
        line = "wait " + " ".join(_pin_words(pins, ("high", "low")))
        if timeout is not None:
            line += " --timeout " + _duration(timeout)
        if every is not None:
            line += " --every " + _duration(every)
        reply = self._send(line)
        levels = Levels(reply["levels"])
        levels.after = _seconds(reply.get("after_ms"))
        levels.since_write = _seconds(reply.get("since_write_ms"))
        levels.every = _seconds(reply.get("every_ms"))
        return levels

    def sleep(self, seconds: float) -> None:
        """Waits that long in the session, never less."""
        self._send("sleep " + _duration(seconds))

    def version(self) -> str:
        """quorrel-cli's version."""
        return str(self._send("version")["version"])

    # --- the end

    def close(self) -> None:
        """Ends the session at once, from any thread, even while a call runs: its standard input
        is closed (the session releases the pins and closes the board), the program is given
        CLOSE_WAIT seconds to end, then ended. Every method raises SessionEnded afterwards."""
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

    def _send(self, line: str) -> Dict[str, Any]:
        return self._call(lambda written: (line, written))

    def _call(self, command: Callable[[Dict[str, str]], Tuple[str, Dict[str, str]]]
              ) -> Dict[str, Any]:
        """Sends the line `command` makes of what the pins hold and reads its reply; what it gives
        with the line is what the pins hold once the reply is ok. All under the board's lock."""
        with self._lock:
            if self._ended is not None:
                raise self._ended
            line, after = command(dict(self._written))
            try:
                self._write(line)
                reply = self._read_reply()
            except (OSError, ValueError):
                reply = None
            except BaseException as interruption:
                # The reply may still come: no later call may read it as its own.
                self._end_now(SessionEnded(
                    None, f"a call was interrupted ({type(interruption).__name__}): "
                          "the session ended"))
                raise
            if reply is None:
                self._end_now(self._gone())
                assert self._ended is not None
                raise self._ended
            if reply.get("ok"):
                self._written = after
            if reply.get("reopened"):
                with self._count_lock:
                    self._reopens += 1
        self._warn_of_reopens()
        if not reply.get("ok"):
            fields = {k: v for k, v in reply.items() if k not in ("ok", "status", "error")}
            message = reply.get("error") or ("timed out" if reply.get("timeout") else "failed")
            raise _error(reply.get("status"), message, **fields)
        return reply

    def _warn_of_reopens(self) -> None:
        """A warning in the caller's thread for each reopen the session reported since the last:
        at the reply of the call before which the session opened the board again."""
        with self._count_lock:
            new = self._reopens - self._warned
            self._warned = self._reopens
        for _ in range(new):
            warnings.warn("the board was opened again and its pins set again as before: the "
                          "device under test was driven again", ReopenedWarning, stacklevel=4)

    def _write(self, line: str) -> None:
        stdin = self._process.stdin
        assert stdin is not None
        with self._write_lock:
            stdin.write((line + "\n").encode("ascii", "backslashreplace"))
            stdin.flush()

    def _keep_alive(self, every: float) -> None:
        stopped = threading.Event()
        while not stopped.wait(every) and self._ended is None:
            try:
                self._write("")
            except (OSError, ValueError):
                return

    def _read_reply(self) -> Optional[Dict[str, Any]]:
        """The next JSON line, or None at the end of the program's output."""
        stdout = self._process.stdout
        assert stdout is not None
        raw = stdout.readline()
        if not raw:
            return None
        try:
            value = json.loads(raw.decode("utf-8", "replace"))
        except ValueError:
            return None
        return value if isinstance(value, dict) else None

    def _refusal(self, first: Optional[Dict[str, Any]]) -> Error:
        """The error of a session that never became ready."""
        if isinstance(first, dict) and "error" in first:
            self._wait(CLOSE_WAIT)
            return _error_of(first)
        return self._gone()

    def _gone(self) -> Error:
        """The error of a program that ended by itself: its status and last line of errors."""
        status = self._wait(CLOSE_WAIT)
        # Its last words may still be on their way through the pipe.
        self._errors.reader.join(0.2)
        return SessionEnded(status, self._errors.last_words())

    def _wait(self, seconds: float) -> int:
        try:
            return self._process.wait(seconds)
        except subprocess.TimeoutExpired:
            self._process.kill()
            return self._process.wait()

    def _end_now(self, why: Error) -> None:
        """Marks the session over (the first reason stays), closes its standard input, which
        ends quorrel-cli at once through --exit-on-eof, and waits for it at most CLOSE_WAIT.
        Takes no lock: a call may be running, and it then ends too."""
        if self._ended is None:
            self._ended = why
        stdin = self._process.stdin
        try:
            if stdin is not None:
                stdin.close()
        except (OSError, ValueError):
            pass
        self._wait(CLOSE_WAIT)
        # Standard output is closed only when no call reads it.
        if self._lock.acquire(blocking=False):
            try:
                if self._process.stdout is not None:
                    self._process.stdout.close()
            finally:
                self._lock.release()

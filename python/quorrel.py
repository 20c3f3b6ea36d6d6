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
"""

import collections
import json
import math
import os
import shlex
import shutil
import subprocess
import threading

__all__ = ["Board", "Error", "DeviceError", "UsageError", "LibraryError", "Timeout",
           "list_devices"]

PINS = ("CBUS0", "CBUS1", "CBUS2", "CBUS3")
STATES = ("high", "low", "in")
# What a DURATION may be, in seconds.
SHORTEST = 0.001
LONGEST = 3600.0
# How long close() waits for the program to end before it ends it.
CLOSE_WAIT = 5.0


class Error(Exception):
    """A command that failed: quorrel-cli's exit status for its kind, and its words.

    ``fields`` holds the rest of the reply or error object (``candidates`` of an ambiguous name,
    ``levels`` of a timeout)."""

    def __init__(self, status, message, **fields):
        super().__init__(message if status is None else f"{message} (status {status})")
        self.status = status
        self.message = message
        self.fields = fields


class DeviceError(Error):
    """Status 1: a driver call failed, no board or several had the name, a check failed."""


class UsageError(Error):
    """Status 2: quorrel-cli did not understand the command."""


class LibraryError(Error):
    """Status 3: the driver library FTD2XX.dll could not be loaded."""


class Timeout(Error):
    """Status 4: a wait's levels did not come; ``levels`` holds the last read."""

    @property
    def levels(self):
        return self.fields.get("levels")


_BY_STATUS = {1: DeviceError, 2: UsageError, 3: LibraryError, 4: Timeout}


def _error(status, message, **fields):
    return _BY_STATUS.get(status, Error)(status, message, **fields)


def _program(cli):
    """quorrel-cli as a list of words."""
    if cli is not None:
        return [cli] if isinstance(cli, (str, os.PathLike)) else list(cli)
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


def _duration(seconds):
    """A DURATION in whole milliseconds, rounded up, never down."""
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)):
        raise TypeError(f"a duration is a number of seconds, not {seconds!r}")
    # A hair of slack, so that 0.1 s is 100 ms and not 101 after the float's own error.
    milliseconds = seconds * 1000
    nearest = round(milliseconds)
    whole = nearest if abs(milliseconds - nearest) < 1e-6 else math.ceil(milliseconds)
    if not SHORTEST * 1000 <= whole <= LONGEST * 1000 or milliseconds < SHORTEST * 1000 - 1e-6:
        raise ValueError(f"{seconds!r} s is outside 1 ms to 3600 s")
    return f"{whole}ms"


def _pin_words(pins, states=STATES):
    """CBUSn=state words, the pins in order; ValueError for a pin or state that is none."""
    if not pins:
        raise ValueError("name at least one pin, such as CBUS0='low'")
    words = []
    for pin, state in sorted(pins.items()):
        if pin not in PINS:
            raise ValueError(f"{pin!r} is not a pin; the pins are {', '.join(PINS)}")
        if state not in states:
            raise ValueError(f"{pin}={state!r}: the state is one of {', '.join(states)}")
        words.append(f"{pin}={state}")
    return words


def _run(words):
    return subprocess.run(words, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)


def _last_line(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else ""


def list_devices(all=False, cli=None):  # pylint: disable=redefined-builtin
    """The attached FT232R and FT245R boards as dicts (description, serial, location, in_use,
    type), in quorrel-cli list's order; with all=True every device the driver reports, of any
    kind, in its order. An empty list when none is attached."""
    words = _program(cli) + ["list", "--json"] + (["--all"] if all else [])
    run = _run(words)
    text = run.stdout.decode("utf-8", "replace").strip()
    value = json.loads(text) if text else None
    if isinstance(value, list):
        return value
    if isinstance(value, dict) and "error" in value:
        error = value["error"]
        raise _error(error.get("status"), error.get("message", ""),
                     **{k: v for k, v in error.items() if k not in ("status", "message")})
    raise _error(run.returncode, _last_line(run.stderr.decode("utf-8", "replace")) or
                 "quorrel-cli gave no list")


class Board:
    """One board held open by ``quorrel-cli session``: exactly one of description, serial and
    location names it. With release (the default) every pin is made an input when the session
    ends, however it ends. One command at a time per board; boards in threads of their own run
    side by side."""

    def __init__(self, description=None, *, serial=None, location=None, release=True, cli=None):
        keys = [key for key in (description, serial, location) if key is not None]
        if len(keys) != 1:
            raise TypeError("name the board by exactly one of description, serial and location")
        if description is not None:
            name = [str(description)]
        elif serial is not None:
            name = ["--serial", str(serial)]
        else:
            name = ["--location", hex(location) if isinstance(location, int) else str(location)]
        words = (_program(cli) + ["session"] + name + ["--json", "--exit-on-eof"] +
                 (["--release"] if release else []))
        self._lock = threading.Lock()
        self._closed = False
        self._ended = None  # the Error the next call raises once the program has ended
        self._written = {}  # each pin as the session last set it; "in" before the first write
        self._errors = collections.deque(maxlen=20)
        self._process = subprocess.Popen(words, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
        # Standard error is read as it comes, so that its pipe never fills.
        self._stderr = threading.Thread(target=self._read_errors, daemon=True)
        self._stderr.start()
        first = self._read_reply()
        if first is None or "ready" not in first:
            error = self._refusal(first)
            self._end()
            raise error
        self.info = first["ready"]

    # --- the pins

    def set(self, **pins):
        """Sets the pins named ("high", "low" or "in"); the others keep what they had."""
        self._send("set " + " ".join(_pin_words(pins)))
        self._written.update(pins)

    def pulse(self, pin, level, seconds):
        """The pin at that level for at least that long, then back to what it was, in one timed
        sequence."""
        before = self._written.get(pin, "in")
        words = _pin_words({pin: level})
        self._send(f"set {words[0]} {_duration(seconds)} {pin}={before}")

    def sequence(self, *steps):
        """One timed sequence: dicts of pins, with the seconds to wait between two of them, as
        ``sequence({"CBUS0": "low"}, 0.1, {"CBUS0": "high"})``."""
        words = []
        written = dict(self._written)
        for step in steps:
            if isinstance(step, dict):
                words += _pin_words(step)
                written.update(step)
            else:
                words.append(_duration(step))
        if not words:
            raise ValueError("a sequence needs pins")
        self._send("set " + " ".join(words))
        self._written = written

    def read(self):
        """The four levels: {"CBUS0": "high", ...}."""
        return self._send("read")["levels"]

    def wait(self, timeout=None, every=None, **pins):
        """Reads until each pin named has its level ("high" or "low") and gives the levels; with
        a timeout in seconds, raises Timeout, whose levels are the last read, once it passed."""
        line = "wait " + " ".join(_pin_words(pins, ("high", "low")))
        if timeout is not None:
            line += " --timeout " + _duration(timeout)
        if every is not None:
            line += " --every " + _duration(every)
        return self._send(line)["levels"]

    def sleep(self, seconds):
        """Waits that long in the session, never less."""
        self._send("sleep " + _duration(seconds))

    @property
    def version(self):
        """quorrel-cli's version."""
        return self._send("version")["version"]

    # --- the end

    def close(self):
        """Ends the session (quit), waits for the program a few seconds, then ends it. Every
        method raises afterwards."""
        with self._lock:
            if self._closed:
                return
            self._closed = True
            if self._ended is None and self._process.poll() is None:
                try:
                    self._write("quit")
                    self._read_reply()
                except (OSError, ValueError):
                    pass
            self._end()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # pylint: disable=broad-except
            pass

    # --- the protocol

    def _send(self, line):
        with self._lock:
            if self._closed:
                raise Error(None, "the board is closed")
            if self._ended is not None:
                raise self._ended
            try:
                self._write(line)
                reply = self._read_reply()
            except (OSError, ValueError):
                reply = None
            if reply is None:
                self._ended = self._gone()
                raise self._ended
            if not reply.get("ok"):
                fields = {k: v for k, v in reply.items() if k not in ("ok", "status", "error")}
                message = reply.get("error") or ("timed out" if reply.get("timeout") else
                                                 "failed")
                raise _error(reply.get("status"), message, **fields)
            return reply

    def _write(self, line):
        self._process.stdin.write((line + "\n").encode("ascii", "backslashreplace"))
        self._process.stdin.flush()

    def _read_reply(self):
        """The next JSON line, or None at the end of the program's output."""
        raw = self._process.stdout.readline()
        if not raw:
            return None
        try:
            return json.loads(raw.decode("utf-8", "replace"))
        except ValueError:
            return None

    def _read_errors(self):
        for raw in iter(self._process.stderr.readline, b""):
            self._errors.append(raw.decode("utf-8", "replace").rstrip("\r\n"))

    def _refusal(self, first):
        """The error of a session that never became ready."""
        self._wait(CLOSE_WAIT)
        if isinstance(first, dict) and "error" in first:
            error = first["error"]
            return _error(error.get("status"), error.get("message", ""),
                          **{k: v for k, v in error.items() if k not in ("status", "message")})
        return self._gone()

    def _gone(self):
        """The error of a program that ended by itself: its status and last line of errors."""
        status = self._wait(CLOSE_WAIT)
        self._stderr.join(1)
        last = next((line for line in reversed(self._errors) if line.strip()), "")
        message = last[len("quorrel-cli: "):] if last.startswith("quorrel-cli: ") else last
        return _error(status, message or f"quorrel-cli ended with status {status}")

    def _wait(self, seconds):
        try:
            return self._process.wait(seconds)
        except subprocess.TimeoutExpired:
            self._process.kill()
            return self._process.wait()

    def _end(self):
        for stream in (self._process.stdin, self._process.stdout):
            try:
                stream.close()
            except OSError:
                pass
        self._wait(CLOSE_WAIT)
        self._stderr.join(1)
        self._process.stderr.close()

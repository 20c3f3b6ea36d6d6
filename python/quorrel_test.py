"""quorrel.py against the real quorrel-cli.exe beside the device simulator, under Wine.

QUORREL_CLI names the program beside the simulator (as "wine PATH"), QUORREL_CLI_BARE one with
no driver library beside it. Each test gives the simulator a bench of its own and reads the
simulator's call log: the masks written, and when each call began and ended.
"""

import contextlib
import ctypes
import gc
import json
import math
import os
import pwd
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

import quorrel

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "examples")
sys.path.insert(0, EXAMPLES)
import QuorrelLibrary  # noqa: E402  pylint: disable=wrong-import-position


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Bench:
    """A scenario for the simulator and its log, in a folder of the test's own."""

    def __init__(self, *devices):
        self.folder = tempfile.TemporaryDirectory()
        self.scenario = os.path.join(self.folder.name, "scenario.txt")
        self.log = os.path.join(self.folder.name, "calls.log")
        with open(self.scenario, "w", encoding="latin-1") as out:
            out.write("".join(device + "\n" for device in devices))
        os.environ["QUORREL_SIM_SCENARIO"] = windows_path(self.scenario)
        os.environ["QUORREL_SIM_LOG"] = windows_path(self.log)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="latin-1") as log:
            return [line.rstrip("\n") for line in log if line.strip()]

    def writes(self):
        """(mask, start in microseconds) of each set-bit-mode."""
        found = []
        for line in self.calls():
            if line.startswith("set-bit-mode"):
                mask = re.search(r"mask=(0x[0-9A-Fa-f]+)", line).group(1).lower()
                found.append((mask, int(re.search(r" t=(\d+)", line).group(1))))
        return found

    def masks(self):
        return [mask for mask, _ in self.writes()]

    def timed_calls(self):
        """(line, start, end) of each call, in microseconds."""
        found = []
        for line in self.calls():
            stamps = re.search(r" t=(\d+) end=(\d+)", line)
            if stamps:
                found.append((line, int(stamps.group(1)), int(stamps.group(2))))
        return found

    def close(self):
        self.folder.cleanup()


def after_call(calls, i):
    """Where a stamp taken once call i returned can lie: its end to the next call's start."""
    return (calls[i][2], calls[i + 1][1] if i + 1 < len(calls) else float("inf"))


def before_call(calls, i):
    """Where a stamp taken just before call i can lie: the previous call's end to its start."""
    return (calls[i - 1][2] if i > 0 else 0, calls[i][1])


def allowed_ms(earlier, later):
    """The whole milliseconds, rounded up as the programs round, that two stamps within these
    bounds can be apart."""
    def whole(microseconds):
        return math.ceil(max(microseconds, 0) / 1000)
    return (whole(later[0] - earlier[1]), whole(later[1] - earlier[0]))


class BoardTest(unittest.TestCase):
    def setUp(self):
        os.environ.setdefault("WINEDEBUG", "-all")
        self.bench = None

    def tearDown(self):
        if self.bench:
            self.bench.close()

    def attach(self, *devices):
        if self.bench:
            self.bench.close()
        self.bench = Bench(*devices)
        return self.bench

    def test_every_method_reaches_the_board_and_no_timed_gap_is_short(self):
        bench = self.attach('device 6 "Rig" serial=S1 location=0x0213 inputs=0x4')
        with quorrel.Board(serial="S1") as board:
            self.assertEqual(board.info, {"description": "Rig", "serial": "S1",
                                          "location": "0x0213", "in_use": False, "type": 6,
                                          "chip": "FT232R/FT245R", "pins": list(quorrel.PINS)})
            self.assertEqual(board.version(), "1.0")
            board.set(CBUS1="low")
            board.pulse("CBUS0", "low", 0.05)
            board.sequence({"CBUS3": "high"}, 0.02, {"CBUS3": "in"})
            self.assertEqual(board.read(), {"CBUS0": "low", "CBUS1": "low", "CBUS2": "high",
                                            "CBUS3": "low"}, "inputs read the bench's 0x4")
            self.assertEqual(board.wait(CBUS2="high", timeout=1)["CBUS2"], "high")
            board.sleep(0.01)
        self.assertEqual(bench.masks(), ["0x20", "0x30", "0x20", "0xa8", "0x20", "0x00"],
                         "only the pins named change; the pulse goes back to what it was; the "
                         "release makes every pin an input")
        starts = [start for _, start in bench.writes()]
        self.assertGreaterEqual(starts[2] - starts[1], 50000, "the pulse was shorter than asked")
        self.assertGreaterEqual(starts[4] - starts[3], 20000, "the gap was shorter than asked")
        self.assertTrue(bench.calls()[-1].startswith("close"))

    def test_each_failure_raises_its_own_class_and_the_board_stays_usable(self):
        self.attach('device 6 "B" serial=S1 inputs=0x0', 'device 7 "Other" serial=O1')
        with self.assertRaises(quorrel.DeviceError) as refused:
            quorrel.Board("Other")
        self.assertEqual(refused.exception.status, 1)
        self.assertIn("type code 7", refused.exception.message)
        with quorrel.Board("B") as board:
            with self.assertRaises(quorrel.Timeout) as timeout:
                board.wait(CBUS2="high", CBUS1="low", timeout=0.05)
            self.assertEqual(timeout.exception.status, 4)
            self.assertEqual(timeout.exception.levels["CBUS2"], "low")
            self.assertEqual(timeout.exception.message,
                             "timed out after 50ms waiting for CBUS2=high; last read "
                             "CBUS0=low CBUS1=low CBUS2=low CBUS3=low")
            self.assertFalse(board.closed)
            with self.assertRaises(quorrel.UsageError):
                board.sequence(0.1, {"CBUS0": "low"})
            board.set(CBUS0="low")  # still usable
        self.assertTrue(board.closed)
        bare = os.environ.get("QUORREL_CLI_BARE")
        if bare:
            with self.assertRaises(quorrel.LibraryError) as missing:
                quorrel.Board("B", cli=shlex.split(bare))
            self.assertIn("FTD2XX.dll", missing.exception.message)

    def test_closed_boards_leave_no_pipe_open(self):
        self.attach('device 6 "B"')
        with warnings.catch_warnings(record=True) as told:
            warnings.simplefilter("always")
            for _ in range(20):
                with quorrel.Board("B") as board:
                    board.read()
            del board
            gc.collect()
        self.assertEqual([str(w.message) for w in told if w.category is ResourceWarning], [])

    def test_quorrel_cli_named_by_a_path_with_a_space(self):
        self.attach('device 6 "B"')
        with tempfile.TemporaryDirectory(prefix="Program Files ") as folder:
            program = os.path.join(folder, "quorrel cli")
            with open(program, "w", encoding="utf-8") as script:
                script.write("#!/bin/sh\nexec " + " ".join(
                    shlex.quote(word) for word in shlex.split(os.environ["QUORREL_CLI"]))
                    + ' "$@"\n')
            os.chmod(program, 0o755)
            saved = os.environ["QUORREL_CLI"]
            os.environ["QUORREL_CLI"] = program
            try:
                self.assertEqual([d["description"] for d in quorrel.list_devices()], ["B"])
            finally:
                os.environ["QUORREL_CLI"] = saved

    def test_each_chip_by_its_own_pins(self):
        bench = self.attach('device 8 "Hi-speed" serial=H8 inputs=0x5',
                            'device 9 "Basic X" serial=X9 inputs=0x5')
        with quorrel.Board("Hi-speed") as board:
            self.assertEqual(board.pins, ("ACBUS5", "ACBUS6", "ACBUS8", "ACBUS9"))
            board.set(ACBUS5="low", ACBUS9="high")
            self.assertEqual(board.read(), {"ACBUS5": "low", "ACBUS6": "low", "ACBUS8": "high",
                                            "ACBUS9": "high"})
            self.assertEqual(board.wait(ACBUS8="high")["ACBUS8"], "high")
            before = len(bench.calls())
            with self.assertRaises(ValueError):
                board.set(CBUS0="low")
            self.assertEqual(len(bench.calls()), before, "refused before anything was sent")
        with quorrel.Board(serial="X9") as board:
            self.assertEqual(board.pins, quorrel.PINS)
            board.set(CBUS3="low")
            with self.assertRaises(ValueError):
                board.set(ACBUS5="low")
        self.assertEqual(bench.masks(), ["0x98", "0x00", "0x80", "0x00"])
        changes = list(quorrel.watch("Hi-speed", for_=0.05))
        self.assertEqual(changes[0][1], {"ACBUS5": "high", "ACBUS6": "low", "ACBUS8": "high",
                                         "ACBUS9": "low"})

    def test_a_description_that_starts_with_a_dash(self):
        bench = self.attach('device 6 "--serial" inputs=0x5')
        with quorrel.Board("--serial") as board:
            self.assertEqual(board.info["description"], "--serial")
            board.set(CBUS0="low")
        self.assertEqual(bench.masks(), ["0x10", "0x00"])

    def test_a_duration_outside_1ms_to_an_hour_is_refused_before_anything_is_sent(self):
        bench = self.attach('device 6 "B"')
        with quorrel.Board("B", release=False) as board:
            before = len(bench.calls())
            for seconds, error in ((0, ValueError), (0.0004, ValueError), (3600.001, ValueError),
                                   (-1, ValueError), (float("nan"), ValueError),
                                   (float("inf"), ValueError), (float("-inf"), ValueError),
                                   (1e308, ValueError), (-1e308, ValueError), ("1", TypeError),
                                   (None, TypeError), (True, TypeError)):
                with self.subTest(seconds=seconds):
                    with self.assertRaises(error):
                        board.sleep(seconds)
                    with self.assertRaises(error):
                        board.pulse("CBUS0", "low", seconds)
            with self.assertRaises(ValueError):
                board.set(CBUS4="low")
            with self.assertRaises(ValueError) as long_name:
                board.set(**{"X" * 1000000: "low"})
            self.assertLess(len(str(long_name.exception)), 200, "a long name is cut")
            with self.assertRaises(ValueError) as long_state:
                board.set(CBUS0="l" * 1000000)
            self.assertLess(len(str(long_state.exception)), 200, "a long state is cut")
            self.assertEqual(len(bench.calls()), before)
            board.pulse("CBUS0", "low", 0.0011)  # rounded up to 2 ms, never down
        starts = [start for _, start in bench.writes()]
        self.assertGreaterEqual(starts[1] - starts[0], 2000)

    def test_a_board_pulled_out_and_back_fails_once_then_works_with_its_pins_held_and_told(self):
        bench = self.attach('device 6 "B" serial=S1 inputs=0x3 unplugged-after=400ms:600ms')
        with quorrel.Board(serial="S1") as board:
            board.set(CBUS3="low")
            board.sleep(0.5)
            with self.assertRaises(quorrel.DeviceError):
                board.read()
            board.sleep(0.7)
            with warnings.catch_warnings(record=True) as told:
                warnings.simplefilter("always")
                self.assertEqual(board.read()["CBUS3"], "low", "held across the replug")
                board.read()
            self.assertEqual([w.category for w in told], [quorrel.ReopenedWarning],
                             "one warning, at the reply of the reopen")
            self.assertEqual(board.reopens, 1)
        self.assertEqual(bench.masks(), ["0x80", "0x80", "0x00"])

    def test_a_program_killed_under_a_wait_makes_the_call_raise_at_once(self):
        self.attach('device 6 "B" inputs=0x0')
        board = quorrel.Board("B")
        killer = threading.Timer(0.5, board._process.kill)  # pylint: disable=protected-access
        killer.start()
        began = time.monotonic()
        with self.assertRaises(quorrel.Error):
            board.wait(CBUS2="high")
        self.assertLess(time.monotonic() - began, 10)
        with self.assertRaises(quorrel.Error):
            board.read()
        board.close()
        with self.assertRaises(quorrel.Error):
            board.read()

    def test_a_callers_own_exception_mid_call_is_its_own_and_releases_the_board_at_once(self):
        # As pytest-timeout, a framework's signal handler or a thread-based phase limit ends a
        # test: an exception raised in the caller's thread in the middle of a call. It comes
        # back unchanged, the session ends at once with the board released, and no reply goes
        # to another call.
        caller = threading.get_ident()

        def by_signal(exception):
            def handler(*_):
                raise exception
            previous = signal.signal(signal.SIGUSR1, handler)
            threading.Timer(0.5, signal.pthread_kill, (caller, signal.SIGUSR1)).start()
            return lambda: signal.signal(signal.SIGUSR1, previous)

        def asynchronously(exception):
            threading.Timer(0.5, ctypes.pythonapi.PyThreadState_SetAsyncExc,
                            (ctypes.c_ulong(caller), ctypes.py_object(exception))).start()
            return lambda: None

        cases = (("Ctrl+C", by_signal, KeyboardInterrupt),
                 ("TimeoutError from a signal handler", by_signal, TimeoutError),
                 ("ConnectionError from a signal handler", by_signal, ConnectionError),
                 ("TimeoutError raised in the waiting thread", asynchronously, TimeoutError))
        for name, deliver, exception in cases:
            with self.subTest(name):
                bench = self.attach('device 6 "B" inputs=0x0')
                board = quorrel.Board("B")
                board.set(CBUS0="low")
                undo = deliver(exception)
                began = time.monotonic()
                try:
                    with self.assertRaises(exception) as raised:
                        board.wait(CBUS2="high", timeout=20)
                finally:
                    undo()
                self.assertIs(type(raised.exception), exception, "the caller's own, unchanged")
                self.assertLess(time.monotonic() - began, 0.5 + 1, "back within a second")
                with self.assertRaises(quorrel.SessionEnded) as ended:
                    board.read()
                self.assertIn("interrupted", ended.exception.message)
                self.assertTrue(board.closed)
                board.close()
                self.assertEqual(bench.masks(), ["0x10", "0x00"],
                                 "released when the call was cut short")
                self.assertTrue(bench.calls()[-1].startswith("close"), "and the board closed")
                self.assertIn("ended", repr(board))

    def test_ctrl_c_under_a_wait_in_a_with_block_ends_the_program_within_a_second(self):
        bench = self.attach('device 6 "B" inputs=0x0')
        child = subprocess.Popen(
            [sys.executable, "-c",
             "import quorrel\n"
             "with quorrel.Board('B') as board:\n"
             "    board.set(CBUS0='low')\n"
             "    print('waiting', flush=True)\n"
             "    board.wait(CBUS2='high')\n"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            cwd=os.path.dirname(os.path.abspath(quorrel.__file__)))
        self.assertEqual(child.stdout.readline().strip(), b"waiting")
        time.sleep(0.3)
        child.send_signal(signal.SIGINT)
        began = time.monotonic()
        try:
            child.wait(10)
        finally:
            child.kill()
        print(f"Ctrl+C to the end: {(time.monotonic() - began) * 1000:.0f} ms", file=sys.stderr)
        self.assertLess(time.monotonic() - began, 1.0, "ended within a second of Ctrl+C")
        self.assertIn(b"KeyboardInterrupt", child.stderr.read())
        child.stdout.close()
        child.stderr.close()
        self.assertEqual(bench.masks(), ["0x10", "0x00"], "released")
        self.assertTrue(bench.calls()[-1].startswith("close"), "and closed")

    def test_close_waits_for_nothing_else_that_runs_in_the_prefix(self):
        # Wine's services, started by the first program of a prefix, inherit its standard error
        # and may keep it open for seconds, or for ever with a server kept alive (-p): close()
        # must not wait for that pipe. Measured here in well under 0.2 s; the bound only tells
        # a close that waits for them (2 s and more) from one that does not.
        self.attach('device 6 "A"', 'device 6 "B"')
        with tempfile.TemporaryDirectory() as fresh:
            cases = (("a second board open", None),
                     ("a fresh prefix whose server is kept alive", fresh))
            for case, prefix in cases:
                with self.subTest(case):
                    saved = os.environ.get("WINEPREFIX")
                    if prefix:
                        os.environ["WINEPREFIX"] = prefix
                        subprocess.run(["wineserver", "-p"], check=False)
                    try:
                        # A fresh prefix is made at the first start, which may take long.
                        other = quorrel.Board("A", start_timeout=120)
                        board = quorrel.Board("B", start_timeout=120)
                        board.read()
                        began = time.monotonic()
                        board.close()
                        took = time.monotonic() - began
                        other.close()
                    finally:
                        if prefix:
                            subprocess.run(["wineserver", "-k"], check=False)
                            if saved is None:
                                del os.environ["WINEPREFIX"]
                            else:
                                os.environ["WINEPREFIX"] = saved
                    print(f"close() with {case}: {took * 1000:.0f} ms", file=sys.stderr)
                    self.assertLess(took, 1.0, f"close() took {took:.3f} s")

    def test_two_threads_on_one_board_keep_each_others_pins(self):
        bench = self.attach('device 6 "B"')
        failures = []
        with quorrel.Board("B") as board:
            def hold(pin, rounds):
                try:
                    for _ in range(rounds):
                        board.sequence({pin: "low"}, 0.001, {pin: "high"})
                        board.pulse(pin, "low", 0.001)
                except quorrel.Error as error:  # pragma: no cover - reported below
                    failures.append(error)

            threads = [threading.Thread(target=hold, args=(pin, 15)) for pin in ("CBUS0", "CBUS1")]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(60)
        self.assertEqual(failures, [])
        # Each write holds every pin as the last one set it: a thread's pin is never let go by
        # the other's write. Direction bits 4-7, levels 0-3.
        held = {0: None, 1: None}
        for mask in bench.masks()[:-1]:
            value = int(mask, 16)
            for pin in (0, 1):
                driven = bool(value >> (4 + pin) & 1)
                if held[pin] is not None:
                    self.assertTrue(driven, f"CBUS{pin} was let go in {mask}")
                held[pin] = driven or held[pin]
        self.assertEqual(bench.masks()[-1], "0x00", "released at the end")

    def test_a_wait_says_when_its_levels_came(self):
        # The first wait must come before the change, however slowly the session starts.
        bench = self.attach('device 6 "B" serial=S1 inputs=0x0 inputs-after=600ms:0x4')
        with quorrel.Board(serial="S1") as board:
            levels = board.wait(CBUS2="low")
            self.assertEqual((levels.after, levels.since_write), (0.0, None), "no write yet")
            board.set(CBUS0="low")
            levels = board.wait(CBUS2="high", every=0.005)
        self.assertIsInstance(levels, dict)
        self.assertEqual(levels["CBUS2"], "high")
        self.assertEqual(levels.every, 0.005)
        # The program stamps a read when it returns and a write just before it is made: each time
        # lies where the log's stamps of the calls around them allow, however busy the PC.
        calls = bench.timed_calls()
        last_read = [i for i, call in enumerate(calls) if call[0].startswith("get-bit-mode")][-1]
        write = [i for i, call in enumerate(calls)
                 if call[0].startswith("set-bit-mode") and i < last_read][-1]
        reads = [i for i, call in enumerate(calls)
                 if call[0].startswith("get-bit-mode") and i > write]
        least, most = allowed_ms(before_call(calls, write), after_call(calls, reads[-1]))
        self.assertTrue(least <= levels.since_write * 1000 <= most,
                        f"since_write {levels.since_write} s, the log allows {least}-{most} ms")
        least, most = allowed_ms(after_call(calls, reads[0]), after_call(calls, reads[-1]))
        self.assertTrue(least <= levels.after * 1000 <= most,
                        f"after {levels.after} s, the log allows {least}-{most} ms")

    def test_watch_gives_each_change_and_ends_the_program_when_closed(self):
        # Each level lasts 200 ms, longer than a busy PC's gap between two reads.
        bench = self.attach('device 6 "B" serial=S1 inputs=0x0 inputs-after=200ms:0x4 '
                            'inputs-after=400ms:0x0')
        changes = list(quorrel.watch(serial="S1", every=0.001, for_=0.7))
        self.assertEqual([(levels["CBUS2"], changed) for _, levels, changed in changes],
                         [("low", []), ("high", ["CBUS2"]), ("low", ["CBUS2"])])
        self.assertEqual(changes[0][0], 0.0)
        # Each change at a time its read's stamps allow, from the first read.
        calls = bench.timed_calls()
        reads = [i for i, call in enumerate(calls) if call[0].startswith("get-bit-mode")]
        seen = [i for n, i in enumerate(reads)
                if n == 0 or re.search(r"state=(\S+)", calls[i][0]).group(1)
                != re.search(r"state=(\S+)", calls[reads[n - 1]][0]).group(1)]
        self.assertEqual(len(seen), len(changes), "each change the reads show, once")
        for (when, _, _), i in zip(changes, seen):
            least, most = allowed_ms(after_call(calls, seen[0]), after_call(calls, i))
            self.assertTrue(least <= when * 1000 <= most,
                            f"a change at {when} s, the log allows {least}-{most} ms")
        self.assertEqual(bench.masks(), [], "watch drives nothing")
        watching = quorrel.watch(serial="S1", until={"CBUS2": "high"})
        first = next(watching)
        self.assertEqual(first[1]["CBUS2"], "low")
        watching.close()
        reads = len(bench.calls())
        time.sleep(0.3)
        self.assertEqual(len(bench.calls()), reads, "the program ended with the generator")

    def test_two_boards_in_two_threads(self):
        bench = self.attach('device 6 "A"', 'device 6 "B"')
        failures = []

        def drive(name):
            try:
                with quorrel.Board(name) as board:
                    for n in range(20):
                        board.set(CBUS0=("low", "high")[n % 2])
            except quorrel.Error as error:
                failures.append(error)

        threads = [threading.Thread(target=drive, args=(name,)) for name in ("A", "B")]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(60)
        self.assertEqual(failures, [], "every set of both boards was answered ok")
        opened = [line for line in bench.calls() if line.startswith("open ")]
        self.assertEqual(len(opened), 2, "each board opened once, in its own session")

    def test_the_guides_robot_library_drives_a_board(self):
        bench = self.attach('device 6 "Rig" serial=A10K1234 inputs=0x4')
        library = QuorrelLibrary.QuorrelLibrary("A10K1234")
        library.set_pins(CBUS1="low")
        library.pulse_pin("CBUS0", "low", "0.02")
        self.assertEqual(library.wait_for_pins(timeout="1", CBUS2="high")["CBUS2"], "high")
        library.close_board()
        self.assertEqual(bench.masks(), ["0x20", "0x30", "0x20", "0x00"])

    def test_list_devices(self):
        bench = self.attach('device 6 "beta" serial=B1', 'device 7 "Dual"', 'device 6 "Alpha"',
                            'device 5 "Gamma" serial=G5')
        self.assertEqual([(d["description"], d["type"]) for d in quorrel.list_devices()],
                         [("Alpha", 6), ("beta", 6), ("Gamma", 5)])
        self.assertEqual([d["type"] for d in quorrel.list_devices(all=True)], [6, 7, 6, 5])
        with quorrel.Board(serial="G5") as board:
            board.set(CBUS1="low")
        self.assertEqual(bench.masks(), ["0x20", "0x00"], "driven, then released at the close")
        self.attach()
        self.assertEqual(quorrel.list_devices(), [])


# A stand-in for quorrel-cli that breaks the protocol in one way each (its first word says
# which); it reads its input as a session does.
FAKE_CLI = r"""
import json, os, subprocess, sys, time
mode = sys.argv[1]
LEVELS = {"CBUS0": "high", "CBUS1": "low", "CBUS2": "high", "CBUS3": "low"}
def out(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
if mode == "flood":
    sys.stdout.write("x" * (1 << 20))
    sys.stdout.flush()
    time.sleep(60)
if mode == "not-json":
    out("hello")
    sys.exit(0)
if mode == "silent":
    time.sleep(60)
if mode == "deep-ready":
    out("[" * 60000)
    time.sleep(60)
if mode == "with-a-child":
    child = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
    with open(os.environ["FAKE_CLI_CHILD"], "w", encoding="ascii") as noted:
        noted.write(str(child.pid))
    time.sleep(60)
out(json.dumps({"ready": {"description": "B", "serial": "S1", "location": "0x0000",
                          "in_use": False, "type": 6}}))
# Each reply as a dict, given the number of the line it answers, or as the text of its line.
REPLIES = {
    "mute": [],
    "twice": [lambda n: {"ok": True, "levels": LEVELS, "line": n}] * 2,
    "shifted": [lambda n: {"ok": True, "levels": LEVELS, "line": n - 1}],
    "unsent": [lambda n: {"ok": True, "levels": LEVELS, "line": n + 5}],
    "no-line": [lambda n: {"ok": True, "levels": LEVELS}],
    "line-true": [lambda n: {"ok": True, "levels": LEVELS, "line": True}],
    "line-text": [lambda n: {"ok": True, "levels": LEVELS, "line": str(n)}],
    "ok-string": [lambda n: '{"ok": "false", "line": %d}' % n],
    "nan": [lambda n: '{"ok": true, "levels": %s, "after_ms": NaN, "every_ms": 10, "line": %d}'
            % (json.dumps(LEVELS), n)],
    "infinity": [lambda n: '{"ok": true, "levels": %s, "after_ms": Infinity, "every_ms": 10, '
                 '"line": %d}' % (json.dumps(LEVELS), n)],
    "huge": [lambda n: '{"ok": true, "levels": %s, "after_ms": %s, "every_ms": 10, "line": %d}'
             % (json.dumps(LEVELS), "9" * 4000, n)],
    "past-2-32": [lambda n: {"ok": True, "levels": LEVELS, "after_ms": 1 << 32, "every_ms": 10,
                             "line": n}],
    "deep": [lambda n: "[" * 60000],
    "negative": [lambda n: {"ok": True, "levels": LEVELS, "after_ms": -5, "every_ms": 10,
                            "line": n}],
    "true-time": [lambda n: {"ok": True, "levels": LEVELS, "after_ms": True, "every_ms": 10,
                             "line": n}],
    "unknown-pin": [lambda n: {"ok": True, "levels": {"CBUS0": "high", "CBUS1": "low",
                                                      "CBUS2": "high", "CBUS7": "low"},
                               "line": n}],
    "odd-level": [lambda n: {"ok": True, "levels": dict(LEVELS, CBUS0="maybe"), "line": n}],
    "long-reply": [lambda n: {"ok": True, "levels": LEVELS, "line": n, "x": "y" * 70000}],
    "three-pins": [lambda n: {"ok": True, "levels": {"CBUS0": "high", "CBUS1": "low",
                                                     "CBUS2": "high"}, "line": n}],
}[mode]
number = 0
for line in sys.stdin:
    number += 1
    if line.strip():
        for reply in REPLIES:
            made = reply(number)
            out(made if isinstance(made, str) else json.dumps(made))
time.sleep(60)
"""


class ProtocolTest(unittest.TestCase):
    """quorrel.py against a side that breaks the protocol: bounded in size, time and shape, and
    nothing of the other side left running."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.fake = os.path.join(self.folder.name, "fake_cli.py")
        with open(self.fake, "w", encoding="ascii") as out:
            out.write(FAKE_CLI)

    def tearDown(self):
        self.folder.cleanup()

    def cli(self, mode):
        return [sys.executable, self.fake, mode]

    def test_every_break_of_the_protocol_ends_the_session_within_its_bound(self):
        def board(mode, **options):
            return quorrel.Board("B", cli=self.cli(mode), **options)

        def call(mode, act, **options):
            opened = board(mode, **options)
            self.opened = opened
            act(opened)

        cases = (
            ("a flood: one line of 1 MiB", lambda: board("flood"), quorrel.ProtocolError, 5),
            ("no ready line", lambda: board("silent", start_timeout=1), quorrel.SessionEnded, 3),
            ("output that is no JSON", lambda: board("not-json"), quorrel.ProtocolError, 5),
            ("no reply", lambda: call("mute", lambda b: b.read(), reply_timeout=1),
             quorrel.SessionEnded, 5),
            ("a wait with a timeout, and no reply",
             lambda: call("mute", lambda b: b.wait(CBUS2="high", timeout=0.5), reply_timeout=1),
             quorrel.SessionEnded, 5),
            ("two lines for one command",
             lambda: call("twice", lambda b: (b.read(), b.read())), quorrel.ProtocolError, 5),
            ("a reply naming the line before", lambda: call("shifted", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a reply for a line never sent", lambda: call("unsent", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a reply naming no line", lambda: call("no-line", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("true as a line", lambda: call("line-true", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ('"1" as a line', lambda: call("line-text", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a ready line nested 60,000 deep", lambda: board("deep-ready"),
             quorrel.ProtocolError, 5),
            ("a reply nested 60,000 deep", lambda: call("deep", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a time of 4,000 digits", lambda: call("huge", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            ("a time of 2**32 ms", lambda: call("past-2-32", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            # The stand-in outlives its input, so the release's whole wait passes first.
            ("a caller's OSError from a signal handler",
             lambda: call("mute", lambda b: self.raised_by_a_signal(OSError(), b.read)),
             OSError, 0.5 + quorrel.CLOSE_WAIT + 2),
            ("a caller's ValueError from a signal handler",
             lambda: call("mute", lambda b: self.raised_by_a_signal(ValueError("the caller's"),
                                                                    b.read)),
             ValueError, 0.5 + quorrel.CLOSE_WAIT + 2),
            ("a caller's ConnectionResetError from a signal handler",
             lambda: call("mute", lambda b: self.raised_by_a_signal(ConnectionResetError(),
                                                                    b.read)),
             ConnectionResetError, 0.5 + quorrel.CLOSE_WAIT + 2),
            ("a stand-in that starts a child and goes silent",
             lambda: board("with-a-child", start_timeout=1), quorrel.SessionEnded, 5),
            ('"ok": "false"', lambda: call("ok-string", lambda b: b.set(CBUS0="low")),
             quorrel.ProtocolError, 5),
            ("NaN as a time", lambda: call("nan", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            ("Infinity as a time", lambda: call("infinity", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            ("a time below zero", lambda: call("negative", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            ("true as a time", lambda: call("true-time", lambda b: b.wait(CBUS2="high")),
             quorrel.ProtocolError, 5),
            ("a pin that is none", lambda: call("unknown-pin", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a level that is none", lambda: call("odd-level", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("a reply of the right shape but longer than 64 KiB",
             lambda: call("long-reply", lambda b: b.read()), quorrel.ProtocolError, 5),
            ("a reply of three pins", lambda: call("three-pins", lambda b: b.read()),
             quorrel.ProtocolError, 5),
            ("list: no JSON", lambda: quorrel.list_devices(cli=self.cli("not-json"), timeout=5),
             quorrel.ProtocolError, 10),
            ("list: no end", lambda: quorrel.list_devices(cli=self.cli("silent"), timeout=1),
             quorrel.SessionEnded, 5),
            ("watch: no JSON", lambda: list(quorrel.watch("B", cli=self.cli("not-json"))),
             quorrel.ProtocolError, 10),
            ("watch: no first line",
             lambda: list(quorrel.watch("B", cli=self.cli("silent"), start_timeout=1)),
             quorrel.SessionEnded, 5),
        )
        child = os.path.join(self.folder.name, "child.pid")
        os.environ["FAKE_CLI_CHILD"] = child
        for name, act, error, bound in cases:
            with self.subTest(name):
                self.opened = None
                began = time.monotonic()
                with self.assertRaises(error) as raised, self.bounded(name, bound + 5):
                    act()
                took = time.monotonic() - began
                self.assertIs(type(raised.exception), error, "that very exception")
                self.assertLess(took, bound, f"took {took:.1f} s")
                # Nothing of the other side outlives the error.
                leftover = [p for p in quorrel._LIVE  # pylint: disable=protected-access
                            if p.process.poll() is None]
                self.assertEqual(leftover, [], "a program still runs")
                if self.opened is not None:
                    self.assertTrue(self.opened.closed)
                    with self.assertRaises(quorrel.SessionEnded):
                        self.opened.read()
                if os.path.exists(child):
                    with open(child, encoding="ascii") as noted:
                        pid = int(noted.read())
                    os.remove(child)
                    self.assertFalse(self.runs(pid), "the program's child still runs")

    @staticmethod
    @contextlib.contextmanager
    def bounded(what, seconds):
        """Fails, naming what it waited for, when the block still runs after `seconds`: a wait
        that never ends fails here, far below the suite's own limit."""
        def too_long(*_):
            raise AssertionError(f"{what}: still waiting after {seconds:g} s")
        previous = signal.signal(signal.SIGALRM, too_long)
        signal.setitimer(signal.ITIMER_REAL, seconds)
        try:
            yield
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, previous)

    @staticmethod
    def runs(pid):
        """Whether the process runs (a zombie, ended but not yet waited for, does not)."""
        try:
            with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
                return stat.read().split(") ")[-1][0] != "Z"
        except OSError:
            return False

    @staticmethod
    def raised_by_a_signal(exception, act):
        """act() with `exception` raised by a signal handler half a second in."""
        def handler(*_):
            raise exception
        previous = signal.signal(signal.SIGUSR1, handler)
        timer = threading.Timer(0.5, signal.pthread_kill,
                                (threading.get_ident(), signal.SIGUSR1))
        timer.start()
        try:
            return act()
        finally:
            timer.cancel()
            signal.signal(signal.SIGUSR1, previous)

    def test_a_callers_mistake_stays_a_value_or_type_error(self):
        for act, error in ((lambda: quorrel.Board(), TypeError),
                           (lambda: quorrel.Board("B", serial="S1"), TypeError),
                           (lambda: quorrel.Board("B", lease=0), ValueError),
                           (lambda: quorrel.watch("B", every=-1).__next__(), ValueError),
                           (lambda: quorrel.Board("x", ssh="rig", remote_shell="zsh"),
                            ValueError)):
            with self.subTest(error=error):
                with self.assertRaises(error):
                    act()


class QuotingTest(unittest.TestCase):
    """Each word quorrel.py sends to a remote shell arrives whole or is refused, by that shell's
    own rules."""

    HOSTILE = ["Relay board", "a;b", "it's", "x'; rm -rf /; '", "-rig", "--json",
               "\u2018quoted\u2019", "x\u2019;ni C:/t7pwn;\u2019", "\u201alow\u201b",
               "\u201cdouble\u201d", "#1", "(2)", "a*b?", "~user", "{a,b}", "@rig", "é"]
    REFUSED = ["a & b", "a|b", "`id`", "$(id)", "$HOME", "%PATH%", "a^b", "bang!", 'say "hi"', "a<b", "a>b",
               "back\\slash", "new\nline", "tab\there", "cr\rhere", "\x7f"]

    @staticmethod
    def sh_words(command):
        return shlex.split(command, posix=True)

    @staticmethod
    def cmd_words(command):
        # As a Windows OpenSSH server with cmd as its shell runs it, cmd.exe /c followed by the
        # line: cmd drops the line's first and last quote when it starts with one; then as a
        # Windows program splits its command line: "..." groups, and nothing else is special
        # among the characters quorrel.py lets through.
        if command.startswith('"'):
            last = command.rindex('"')
            command = command[1:last] + command[last + 1:]
        words, word, quoted, started = [], "", False, False
        for c in command:
            if c == '"':
                quoted, started = not quoted, True
            elif c == " " and not quoted:
                if started:
                    words.append(word)
                word, started = "", False
            else:
                word, started = word + c, True
        if started:
            words.append(word)
        return words

    @staticmethod
    def powershell_words(command):
        # PowerShell's single-quoted strings: any of the five quotes ends one, two in a row
        # stand for one.
        quotes = "'\u2018\u2019\u201a\u201b"
        words, at = [], 0
        while at < len(command):
            if command[at] == " ":
                at += 1
                continue
            if command[at] not in quotes:
                end = command.find(" ", at)
                end = len(command) if end < 0 else end
                words.append(command[at:end])
                at = end
                continue
            at += 1
            word = ""
            while True:
                if at >= len(command):
                    raise AssertionError(f"an unterminated string in {command!r}")
                c = command[at]
                if c in quotes:
                    if at + 1 < len(command) and command[at + 1] in quotes:
                        word += c
                        at += 2
                        continue
                    at += 1
                    break
                word += c
                at += 1
            if at < len(command) and command[at] != " ":
                raise AssertionError(f"a word runs on after its string in {command!r}")
            words.append(word)
        return words

    def test_every_hostile_word_reaches_each_shell_as_one_word_or_is_refused(self):
        for shell, split in (("sh", self.sh_words), ("cmd", self.cmd_words),
                             ("powershell", self.powershell_words)):
            for word in self.HOSTILE:
                with self.subTest(shell=shell, word=word):
                    command = quorrel._command(  # pylint: disable=protected-access
                        ["read", word], None, "rig-3", "quorrel-cli", shell, "ssh")
                    self.assertEqual(command[:1], ["ssh"])
                    self.assertEqual(command[-2], "rig-3")
                    self.assertEqual(split(command[-1]), ["quorrel-cli", "read", word])
                    if shell == "cmd":
                        # The guide's remote_cli: a quoted path with a space.
                        path = '"C:\\Program Files\\quorrel\\quorrel-cli.exe"'
                        command = quorrel._command(  # pylint: disable=protected-access
                            ["read", word], None, "rig-3", path, shell, "ssh")
                        self.assertEqual(split(command[-1]), [path.strip('"'), "read", word])
            for word in self.REFUSED:
                with self.subTest(shell=shell, refused=word):
                    with self.assertRaises(ValueError):
                        quorrel._command(  # pylint: disable=protected-access
                            ["read", word], None, "rig-3", "quorrel-cli", shell, "ssh")

    def test_a_real_sh_and_wines_cmd_get_each_word_whole_and_run_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            planted = os.path.join(folder, "t7pwn")
            for word in self.HOSTILE + [f"x'; touch {planted}; '"]:
                with self.subTest(shell="sh", word=word):
                    remote = quorrel._command(  # pylint: disable=protected-access
                        [word], None, "rig", "printf '%s\\n'", "sh", "ssh")[-1]
                    shown = subprocess.run(["sh", "-c", remote], capture_output=True,
                                           check=True).stdout.decode("utf-8")
                    self.assertEqual(shown, word + "\n")
            self.assertFalse(os.path.exists(planted), "sh ran a word")
        cli = os.environ.get("QUORREL_CLI")
        if not cli:
            self.skipTest("QUORREL_CLI names no quorrel-cli to run under Wine's cmd")
        program = shlex.split(cli)[-1]
        bench = Bench('device 6 "Other"')
        # The guide's remote_cli, a quoted path with a space, in ASCII as a batch file holds it:
        # in /tmp itself, whatever the temporary folder's name.
        folder = os.path.join("/tmp", f"quorrel cmd {os.getpid()}")
        os.symlink(os.path.dirname(os.path.abspath(program)), folder)
        quoted_path = '"' + windows_path(os.path.join(folder, os.path.basename(program))) + '"'
        try:
            for word in self.HOSTILE:
                if word.startswith("-"):
                    continue  # read takes it as an option: no "--" in this command
                if not word.isascii():
                    continue  # the console's code page decides how it is shown
                for remote_cli in ("quorrel-cli.exe", quoted_path):
                    with self.subTest(shell="cmd", word=word, remote_cli=remote_cli):
                        # Found in cmd's current folder, the program's, or by its quoted path.
                        remote = quorrel._command(  # pylint: disable=protected-access
                            ["read", word], None, "rig", remote_cli, "cmd", "ssh")[-1]
                        # As a Windows OpenSSH server with cmd as its shell runs it: cmd.exe /c
                        # followed by the line as sent, here from a batch file's line, which
                        # cmd passes on as it is.
                        steps = os.path.join(bench.folder.name, "remote.cmd")
                        with open(steps, "w", encoding="ascii", newline="\r\n") as batch:
                            batch.write("@cmd /c " + remote + "\n")
                        run = subprocess.run(["wine", "cmd", "/c", windows_path(steps)],
                                             capture_output=True, check=False, timeout=60,
                                             cwd=os.path.dirname(program))
                        self.assertIn(f'has the description "{word}"'.encode("ascii"),
                                      run.stderr, "quorrel-cli got the word whole")
        finally:
            bench.close()
            os.remove(folder)


class RemoteLeaseTest(unittest.TestCase):
    """Over ssh, a session and a watch ask the rig for a lease unless told not to: a link that
    dies without closing leaves nothing holding the rig's board."""

    def test_over_ssh_a_session_and_a_watch_ask_for_a_lease_by_default(self):
        with tempfile.TemporaryDirectory() as folder:
            # An ssh that notes the line it would run on the rig and ends, as a refused login.
            recorded = os.path.join(folder, "remote.txt")
            ssh = os.path.join(folder, "ssh")
            # Beside itself, so that no path of the test's folder (which may be any) is in it.
            with open(ssh, "w", encoding="utf-8") as out:
                out.write(f"#!{sys.executable}\nimport os, sys\n"
                          "with open(os.path.join(os.path.dirname(__file__), 'remote.txt'), 'w',"
                          " encoding='utf-8') as out:\n    out.write(sys.argv[-1])\n"
                          "sys.exit(255)\n")
            os.chmod(ssh, 0o755)
            lease = quorrel._duration(quorrel.REMOTE_LEASE)  # pylint: disable=protected-access
            cases = (
                ("session", lambda **o: quorrel.Board("B", **o), {}, True),
                ("watch", lambda **o: next(quorrel.watch("B", **o)), {}, True),
                ("session, no lease asked", lambda **o: quorrel.Board("B", **o), {"lease": None},
                 False),
                ("watch, no lease asked", lambda **o: next(quorrel.watch("B", **o)),
                 {"lease": None}, False),
            )
            for name, start, options, leased in cases:
                with self.subTest(name):
                    if os.path.exists(recorded):
                        os.remove(recorded)
                    with self.assertRaises(quorrel.Error):
                        start(ssh="rig", ssh_program=ssh, remote_shell="sh", start_timeout=10,
                              **options)
                    with open(recorded, encoding="utf-8") as line:
                        words = shlex.split(line.read())
                    asked = [words[i + 1] for i, word in enumerate(words[:-1])
                             if word == "--lease"]
                    self.assertEqual(asked, [lease] if leased else [], words)


class SshServer:
    """Debian's OpenSSH server on 127.0.0.1, a port, a host key and a user key of its own."""

    def __init__(self):
        for program in ("/usr/sbin/sshd", shutil.which("ssh"), shutil.which("ssh-keygen")):
            if not program or not os.path.exists(program):
                raise AssertionError("openssh-server and openssh-client are needed: "
                                     "scripts/install-deps installs them")
        self.folder = tempfile.TemporaryDirectory()
        here = self.folder.name
        self.user_key = os.path.join(here, "user_key")
        for key in (os.path.join(here, "host_key"), self.user_key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        with open(self.user_key + ".pub", encoding="ascii") as public, \
                open(os.path.join(here, "authorized_keys"), "w", encoding="ascii") as allowed:
            allowed.write(public.read())
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        config = os.path.join(here, "sshd_config")
        # The temporary folder's path may hold spaces and any letter: sshd takes it quoted.
        with open(config, "w", encoding="utf-8") as out:
            out.write(f"Port {self.port}\nListenAddress 127.0.0.1\n"
                      f'HostKey "{here}/host_key"\nAuthorizedKeysFile "{here}/authorized_keys"\n'
                      "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                      "PermitRootLogin yes\nStrictModes no\nUsePAM no\n"
                      f'PidFile "{here}/sshd.pid"\n')
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", exist_ok=True)
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with socket.socket() as client:
                if client.connect_ex(("127.0.0.1", self.port)) == 0:
                    break
            time.sleep(0.05)
        self.user = pwd.getpwuid(os.getuid()).pw_name

    def words(self):
        """ssh's own words for it, the host last."""
        return ["-p", str(self.port), "-i", self.user_key, "-o", "StrictHostKeyChecking=no",
                "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR",
                f"{self.user}@127.0.0.1"]

    @staticmethod
    def remote_cli():
        """quorrel-cli under Wine as the remote shell runs it: ssh passes no environment on."""
        # The locale too: Wine reads a path with a letter such as "ë" only in a UTF-8 one.
        names = ("WINEPREFIX", "WINEDEBUG", "DISPLAY", "QUORREL_SIM_SCENARIO", "QUORREL_SIM_LOG",
                 "LANG", "LC_ALL", "LC_CTYPE")
        settings = [f"{name}={shlex.quote(os.environ[name])}" for name in names
                    if name in os.environ]
        return " ".join(["env"] + settings + [shlex.quote(word) for word in
                                              shlex.split(os.environ["QUORREL_CLI"])])

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.folder.cleanup()


class SshTest(unittest.TestCase):
    """A board on another PC: the session over ssh, and its lease."""

    @classmethod
    def setUpClass(cls):
        os.environ.setdefault("WINEDEBUG", "-all")
        cls.server = SshServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.bench = None

    def tearDown(self):
        if self.bench:
            self.bench.close()

    def board(self, device, description, **options):
        self.bench = Bench(device)
        return quorrel.Board(description, ssh=self.server.words(),
                             remote_cli=self.server.remote_cli(), remote_shell="sh", **options)

    def closed_within(self, seconds):
        """Whether the simulator logged the board's close within that many seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(call.startswith("close") for call in self.bench.calls()):
                return True
            time.sleep(0.05)
        return False

    def test_every_method_reaches_a_board_named_with_spaces_and_quotes(self):
        with self.board('device 6 "Rig (2); it\'s #1" serial=S1 inputs=0x4',
                        "Rig (2); it's #1") as board:
            board.set(CBUS1="low")
            board.pulse("CBUS0", "low", 0.02)
            self.assertEqual(board.wait(CBUS2="high", timeout=1)["CBUS2"], "high")
            self.assertEqual(board.read()["CBUS1"], "low")
            rounds = []
            for _ in range(50):
                began = time.perf_counter()
                board.read()
                rounds.append(time.perf_counter() - began)
            rounds.sort()
            print(f"a read over ssh on the loopback: {rounds[len(rounds) // 2] * 1000:.1f} ms "
                  "(median of 50)", file=sys.stderr)
        self.assertEqual(self.bench.masks(), ["0x20", "0x30", "0x20", "0x00"])
        self.assertEqual(
            [d["serial"] for d in quorrel.list_devices(ssh=self.server.words(),
                                                        remote_cli=self.server.remote_cli(),
                                                        remote_shell="sh")], ["S1"])
        with self.assertRaises(ValueError):
            quorrel.Board("A & B", ssh=self.server.words(), remote_shell="sh")

    def test_a_client_stopped_mid_wait_leaves_the_board_released_within_its_lease(self):
        board = self.board('device 6 "B" inputs=0x0', "B", lease=1)
        board.set(CBUS0="low")
        waiting = threading.Thread(target=self._wait_for_ever, args=(board,), daemon=True)
        waiting.start()
        time.sleep(0.3)
        os.kill(board._process.pid, signal.SIGSTOP)  # pylint: disable=protected-access
        try:
            self.assertTrue(self.closed_within(1 + 1.5), "not closed within the lease + 1.5 s")
            self.assertEqual(self.bench.masks(), ["0x10", "0x00"], "released before the close")
        finally:
            os.kill(board._process.pid, signal.SIGCONT)  # pylint: disable=protected-access
            board.close()

    def test_a_client_killed_mid_wait_leaves_the_board_released_at_once(self):
        board = self.board('device 6 "B" inputs=0x0', "B")
        board.set(CBUS0="low")
        waiting = threading.Thread(target=self._wait_for_ever, args=(board,), daemon=True)
        waiting.start()
        time.sleep(0.3)
        board._process.kill()  # pylint: disable=protected-access
        self.assertTrue(self.closed_within(1.5), "not closed within 1.5 s")
        self.assertEqual(self.bench.masks(), ["0x10", "0x00"])
        board.close()

    def test_the_keep_alive_holds_a_session_through_a_wait_three_leases_long(self):
        with self.board('device 6 "B" inputs=0x0', "B", lease=1) as board:
            with self.assertRaises(quorrel.Timeout):
                board.wait(CBUS2="high", timeout=3)
            self.assertEqual(board.read()["CBUS2"], "low", "the session is still there")

    def test_a_watch_closed_early_leaves_nothing_on_the_rig(self):
        # No change ever comes: the watch on the rig would run for ever but for its input's end
        # or its lease.
        for lease in (1, None):
            with self.subTest(lease=lease):
                self.bench = Bench('device 6 "B" inputs=0x0')
                watching = quorrel.watch("B", ssh=self.server.words(),
                                         remote_cli=self.server.remote_cli(), remote_shell="sh",
                                         lease=lease, every=0.005)
                first = next(watching)
                self.assertEqual(first[1]["CBUS2"], "low")
                watching.close()
                self.assertTrue(self.closed_within(1 + 1.5),
                                "the watch on the rig still holds the board")
                reads = len(self.bench.calls())
                time.sleep(0.2)
                self.assertEqual(len(self.bench.calls()), reads, "and reads no more")
                self.bench.close()
                self.bench = None

    def test_a_watch_whose_link_goes_silent_ends_on_the_rig_within_its_lease(self):
        self.bench = Bench('device 6 "B" inputs=0x0')
        watching = quorrel.watch("B", ssh=self.server.words(), remote_cli=self.server.remote_cli(),
                                 remote_shell="sh", lease=1, every=0.005)
        next(watching)
        ssh = [program.process for program in quorrel._LIVE  # pylint: disable=protected-access
               if program.process.poll() is None]
        self.assertEqual(len(ssh), 1, "the watch's ssh")
        os.kill(ssh[0].pid, signal.SIGSTOP)
        try:
            self.assertTrue(self.closed_within(1 + 1.5), "the rig's watch outlived its lease")
        finally:
            os.kill(ssh[0].pid, signal.SIGCONT)
            watching.close()

    @staticmethod
    def _wait_for_ever(board):
        try:
            board.wait(CBUS2="high")
        except quorrel.Error:
            pass


class LabgridTest(unittest.TestCase):
    """quorrel_labgrid.py under labgrid's own pytest plugin (Debian's python3-labgrid), against
    an environment file that imports it: quorrel_labgrid_test.py's cases, with a rig PC on the
    loopback reached through the user's ssh configuration, here an ssh that reads one of the
    test's own."""

    def test_labgrids_power_and_reset_drivers_over_quorrel_pins(self):
        here = os.path.dirname(os.path.abspath(__file__))
        try:
            import labgrid  # noqa: F401  pylint: disable=import-outside-toplevel,unused-import
        except ImportError:
            self.fail("labgrid is needed: scripts/install-deps installs python3-labgrid")
        if not os.environ.get("QUORREL_CLI"):
            self.skipTest("QUORREL_CLI names no quorrel-cli to run under Wine")
        server = SshServer()
        folder = tempfile.TemporaryDirectory()
        try:
            config = os.path.join(folder.name, "ssh_config")
            with open(config, "w", encoding="utf-8") as out:
                out.write(f"Host quorrel-rig\n  HostName 127.0.0.1\n  Port {server.port}\n"
                          f'  User {server.user}\n  IdentityFile "{server.user_key}"\n'
                          "  StrictHostKeyChecking no\n  UserKnownHostsFile /dev/null\n"
                          "  LogLevel ERROR\n")
            ssh = os.path.join(folder.name, "ssh")
            with open(ssh, "w", encoding="utf-8") as out:
                out.write(f"#!/bin/sh\nexec {shlex.quote(shutil.which('ssh'))} -F "
                          f'{shlex.quote(config)} "$@"\n')
            os.chmod(ssh, 0o755)
            rig = {"QUORREL_RIG_SCENARIO": os.path.join(folder.name, "rig-scenario.txt"),
                   "QUORREL_RIG_LOG": os.path.join(folder.name, "rig-calls.log")}
            remote = dict(os.environ, QUORREL_SIM_SCENARIO=windows_path(rig["QUORREL_RIG_SCENARIO"]),
                          QUORREL_SIM_LOG=windows_path(rig["QUORREL_RIG_LOG"]))
            saved = dict(os.environ)
            os.environ.update(remote)
            try:
                remote_cli = server.remote_cli()
            finally:
                os.environ.clear()
                os.environ.update(saved)
            environment = dict(os.environ, **rig, LG_QUORREL_RIG="quorrel-rig",
                               LG_QUORREL_REMOTE_CLI=remote_cli,
                               PATH=folder.name + os.pathsep + os.environ.get("PATH", ""),
                               PYTHONPATH=here)
            run = subprocess.run(
                [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "--lg-env",
                 os.path.join(here, "quorrel_labgrid_test_env.yaml"),
                 os.path.join(here, "quorrel_labgrid_test.py")],
                cwd=folder.name, env=environment, capture_output=True, text=True, timeout=240,
                check=False)
            self.assertEqual(run.returncode, 0, run.stdout[-6000:] + run.stderr[-3000:])
        finally:
            folder.cleanup()
            server.close()


class GuideTest(unittest.TestCase):
    def test_the_guide_prints_its_example_files_as_they_are(self):
        guide = os.path.join(EXAMPLES, "..", "user-guide.txt")
        with open(guide, encoding="utf-8") as text:
            printed = text.read()
        for name in sorted(os.listdir(EXAMPLES)):
            if not name.endswith(".py"):
                continue
            with open(os.path.join(EXAMPLES, name), encoding="utf-8") as example:
                lines = example.read().splitlines()
            indented = "\n".join("  " + line if line else "" for line in lines)
            self.assertIn(indented, printed, f"{name} is not in the guide as it is")


if __name__ == "__main__":
    unittest.main()

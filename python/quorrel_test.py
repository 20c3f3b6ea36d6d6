"""quorrel.py against the real quorrel-cli.exe beside the device simulator, under Wine.

QUORREL_CLI names the program beside the simulator (as "wine PATH"), QUORREL_CLI_BARE one with
no driver library beside it. Each test gives the simulator a bench of its own and reads the
simulator's call log: the masks written, and when each call began.
"""

import os
import re
import sys
import shlex
import tempfile
import threading
import time
import unittest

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

    def close(self):
        self.folder.cleanup()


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
                                          "location": "0x0213", "in_use": False, "type": 6})
            self.assertEqual(board.version, "1.0")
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
                board.wait(CBUS2="high", timeout=0.05)
            self.assertEqual(timeout.exception.status, 4)
            self.assertEqual(timeout.exception.levels["CBUS2"], "low")
            with self.assertRaises(quorrel.UsageError):
                board.sequence(0.1, {"CBUS0": "low"})
            board.set(CBUS0="low")  # still usable
        bare = os.environ.get("QUORREL_CLI_BARE")
        if bare:
            with self.assertRaises(quorrel.LibraryError) as missing:
                quorrel.Board("B", cli=shlex.split(bare))
            self.assertIn("FTD2XX.dll", missing.exception.message)

    def test_a_duration_outside_1ms_to_an_hour_is_refused_before_anything_is_sent(self):
        bench = self.attach('device 6 "B"')
        with quorrel.Board("B", release=False) as board:
            before = len(bench.calls())
            for seconds in (0, 0.0004, 3600.001, -1):
                with self.assertRaises(ValueError):
                    board.sleep(seconds)
            with self.assertRaises(ValueError):
                board.set(CBUS4="low")
            self.assertEqual(len(bench.calls()), before)
            board.pulse("CBUS0", "low", 0.0011)  # rounded up to 2 ms, never down
        starts = [start for _, start in bench.writes()]
        self.assertGreaterEqual(starts[1] - starts[0], 2000)

    def test_a_board_pulled_out_and_back_fails_once_then_works_with_its_pins_held(self):
        bench = self.attach('device 6 "B" serial=S1 inputs=0x3 unplugged-after=400ms:600ms')
        with quorrel.Board(serial="S1") as board:
            board.set(CBUS3="low")
            board.sleep(0.5)
            with self.assertRaises(quorrel.DeviceError):
                board.read()
            board.sleep(0.7)
            self.assertEqual(board.read()["CBUS3"], "low", "held across the replug")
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

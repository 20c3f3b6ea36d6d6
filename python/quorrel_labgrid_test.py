"""quorrel_labgrid.py under labgrid's own pytest plugin, against quorrel_labgrid_test_env.yaml:
labgrid's power and reset drivers over QuorrelDigitalOutputDriver, with quorrel-cli under Wine
and the simulator, judged by the simulator's log. quorrel_test.py's LabgridTest runs it:
    python3 -m pytest --lg-env quorrel_labgrid_test_env.yaml quorrel_labgrid_test.py
"""

import os
import shlex
import subprocess
import time

import pytest
from labgrid.driver.exception import ExecutionError

from quorrel_test import Bench

RIG = 'device 6 "Rig board" serial=R1 location=0x0213 inputs=0x1'


@pytest.fixture
def bench():
    """The rig board on a bench of this test's own."""
    made = []

    def attach(*devices):
        made.append(Bench(*devices))
        return made[-1]

    yield attach
    for each in made:
        each.close()


@pytest.fixture
def main(env):
    target = env.get_target("main")
    yield target
    target.deactivate_all_drivers()


def writes(bench):
    """(mask, start, end) of each write, in microseconds."""
    return [(mask, start, end) for (line, start, end), (mask, _) in
            zip([c for c in bench.timed_calls() if c[0].startswith("set-bit-mode")],
                bench.writes())]


def test_power_on_off_and_a_cycle_whose_off_time_is_its_delay_at_least(bench, main):
    rig = bench(RIG)
    power = main.get_driver("DigitalOutputPowerDriver")
    power.on()
    power.off()
    power.cycle()
    assert power.get() is True
    masks = [mask for mask, _, _ in writes(rig)]
    assert masks == ["0x11", "0x10", "0x10", "0x11"], "CBUS0 driven high, low, low, high"
    (_, _, off_ended), (_, on_began, _) = writes(rig)[2:4]
    assert on_began - off_ended >= power.delay * 1e6, "the cycle's off time"
    main.deactivate(power)
    main.deactivate_all_drivers()
    assert rig.masks()[-1] == "0x00", "the power line released once its driver is deactivated"
    assert rig.calls()[-1].startswith("close")


def test_a_reset_on_an_active_low_line_beside_the_power_line_keeps_each_pins_level(bench, main):
    rig = bench(RIG)
    power = main.get_driver("DigitalOutputPowerDriver")
    reset = main.get_driver("DigitalOutputResetDriver")
    power.on()
    reset.reset()
    opens = [call for call in rig.calls() if call.startswith("open")]
    assert len(opens) == 1, "one session for both pins: neither refused as in use"
    # CBUS0 high throughout; CBUS1 low (asserted) for the reset's delay, then high.
    assert rig.masks() == ["0x11", "0x31", "0x33"]
    (_, _, asserted), (_, released, _) = writes(rig)[1:3]
    assert released - asserted >= reset.delay * 1e6
    main.deactivate("QuorrelDigitalOutputDriver", name="reset-line")
    assert rig.masks()[-1] == "0x11", "only the reset line made an input; power stays on"


def test_get_reads_the_board_not_a_remembered_value(bench, main):
    rig = bench(RIG)  # CBUS0 reads high while nobody drives it
    line = main.get_driver("QuorrelDigitalOutputDriver", name="power-line")
    assert line.get() is True
    assert rig.masks() == [], "get drives nothing"
    assert any(call.startswith("get-bit-mode") for call in rig.calls())
    reset = main.get_driver("QuorrelDigitalOutputDriver", name="reset-line")
    assert reset.get() is True, "CBUS1 reads low: an active-low line that is on"


@pytest.mark.parametrize("target_name, words", [
    ("absent", 'no attached FT232R, FT245R, FT232H or X-series board has the description '
               '"Bench that is not there"'),
    ("wrong-chip", "CBUS0 is not a pin of the board 'Hi-speed': its pins are ACBUS5, ACBUS6, "
                   "ACBUS8, ACBUS9"),
])
def test_a_refused_activation_says_quorrels_own_line_and_writes_nothing(bench, env, target_name,
                                                                        words):
    rig = bench(RIG, 'device 8 "Hi-speed" serial=H8 location=0x0301')
    target = env.get_target(target_name)
    with pytest.raises(ExecutionError) as refused:
        target.get_driver("QuorrelDigitalOutputDriver")
    assert words in refused.value.msg
    assert "\n" not in refused.value.msg
    # No traceback from inside quorrel.py comes with it.
    assert refused.value.__cause__ is None
    assert refused.value.__context__ is None or refused.value.__suppress_context__
    assert rig.masks() == [], "a refused activation writes nothing, not even a release"
    target.deactivate_all_drivers()


def test_a_board_pulled_out_makes_the_next_call_raise_with_the_reason(bench, main):
    bench('device 6 "Rig board" serial=R1 inputs=0x1 unplugged-after=300ms:60s')
    line = main.get_driver("QuorrelDigitalOutputDriver", name="power-line")
    time.sleep(0.5)  # pulled 300 ms after the activation's open, whatever the PC's speed
    with pytest.raises(ExecutionError) as gone:
        line.get()
    assert gone.value.msg.startswith("Failed to read data from CBUS pins.")
    assert "\n" not in gone.value.msg


def test_a_board_in_use_by_another_program_fails_the_activation(bench, env):
    bench(RIG)
    holder = subprocess.Popen(shlex.split(os.environ["QUORREL_CLI"]) + ["session", "Rig board"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        assert holder.stdout.readline().startswith(b"ready"), "the other program holds it"
        with pytest.raises(ExecutionError) as refused:
            env.get_target("main").get_driver("DigitalOutputPowerDriver")
        assert "in use by another program" in refused.value.msg
    finally:
        holder.stdin.close()
        holder.wait(30)
        env.get_target("main").deactivate_all_drivers()


class RigBench(Bench):
    """The rig PC's bench, at the paths its quorrel-cli was given (ssh passes no environment)."""

    def __init__(self, *devices):  # pylint: disable=super-init-not-called
        self.scenario = os.environ["QUORREL_RIG_SCENARIO"]
        self.log = os.environ["QUORREL_RIG_LOG"]
        for path in (self.log, self.scenario + ".bench"):
            if os.path.exists(path):
                os.remove(path)
        with open(self.scenario, "w", encoding="latin-1") as out:
            out.write("".join(device + "\n" for device in devices))

    def close(self):
        pass


def test_a_pin_on_a_rig_pc_over_ssh(env):
    rig = RigBench(RIG)
    target = env.get_target("remote")
    power = target.get_driver("DigitalOutputPowerDriver")
    power.cycle()
    assert power.get() is True
    target.deactivate_all_drivers()
    assert rig.masks() == ["0x10", "0x11", "0x00"]

import quorrel


class QuorrelLibrary:
    """Robot Framework keywords over one board: Library  QuorrelLibrary.py  A10K1234"""

    ROBOT_LIBRARY_SCOPE = "SUITE"

    def __init__(self, serial):
        self.board = quorrel.Board(serial=serial)

    def set_pins(self, **pins):
        self.board.set(**pins)

    def pulse_pin(self, pin, level, seconds):
        self.board.pulse(pin, level, float(seconds))

    def wait_for_pins(self, timeout=5, **pins):
        return self.board.wait(timeout=float(timeout), **pins)

    def close_board(self):
        self.board.close()

def test_the_board_comes_up_after_a_reset(board):
    board.set(CBUS1="low")               # hold BOOT
    board.pulse("CBUS0", "low", 0.1)     # RESET low for at least 100 ms
    board.wait(CBUS2="high", timeout=5)  # READY, or quorrel.Timeout fails the test
    board.set(CBUS1="in")                # let BOOT go

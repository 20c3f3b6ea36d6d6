import pytest

import quorrel


@pytest.fixture
def board():
    with quorrel.Board(serial="A10K1234") as board:
        yield board

"""quorrel's pins as labgrid resources and drivers: a QuorrelPin names one pin of one board (here,
or on a rig PC reached over ssh), and a QuorrelDigitalOutputDriver bound to it implements
labgrid's DigitalOutputProtocol, so that labgrid's own DigitalOutputPowerDriver and
DigitalOutputResetDriver drive a power or reset line through it unchanged.

Load it from a labgrid environment with ``imports: [path/to/quorrel_labgrid.py]``; it takes
quorrel.py from beside itself. The drivers of the pins of one board (the same host and the same
name) in one process share one quorrel session, so each set changes its own pin only and the
others keep theirs. The session opens when the first of them is activated and closes when the
last is deactivated; a driver deactivated makes its own pin an input if it drove it. get() reads
the pin from the board, never a remembered value.
"""

import os
import sys
import threading
import types
from importlib.machinery import SourceFileLoader
from typing import Any, Dict, Optional, Set, Tuple

import attr
from labgrid.driver.common import Driver
from labgrid.driver.exception import ExecutionError
from labgrid.factory import target_factory
from labgrid.protocol import DigitalOutputProtocol
from labgrid.resource.common import Resource
from labgrid.step import step

__all__ = ["QuorrelPin", "QuorrelDigitalOutputDriver"]


def _quorrel_beside() -> Any:
    """quorrel.py from this file's folder: labgrid's imports: loads a file without putting its
    folder on the module path."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quorrel.py")
    loaded = sys.modules.get("quorrel")
    if loaded is not None and os.path.abspath(getattr(loaded, "__file__", "")) == path:
        return loaded
    if not os.path.isfile(path):
        raise ImportError(f"quorrel.py is not beside {__file__}")
    # Loaded by its path, as labgrid loads this file, under the name its users import it by.
    loader = SourceFileLoader("quorrel", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    loader.exec_module(module)
    sys.modules.setdefault("quorrel", module)
    return module


quorrel = _quorrel_beside()


def _optional(kind: Any) -> Any:
    return attr.validators.optional(attr.validators.instance_of(kind))


@target_factory.reg_resource
@attr.s(eq=False)
class QuorrelPin(Resource):
    """One pin of one board that quorrel-cli drives.

    Args:
        pin (str): CBUS0 to CBUS3, or an FT232H's ACBUS5, ACBUS6, ACBUS8 or ACBUS9
        description (str): the board by its description, or
        serial (str): by its serial number, or
        location (int or str): by the USB port it is plugged into (exactly one of the three)
        invert (bool): optional, true for an active-low line: "on" drives the pin low
        host (str): optional, the rig PC's ssh destination; ports, keys and other options come
            from the ssh configuration
        remote_cli (str), remote_shell (str), lease (number, seconds): optional, for a host, as
            quorrel.Board takes them

    Only data: the pin and the name are judged when a driver is activated."""

    pin = attr.ib(validator=attr.validators.instance_of(str))
    description = attr.ib(default=None, validator=_optional(str))
    serial = attr.ib(default=None, validator=_optional(str))
    location = attr.ib(default=None, validator=_optional((int, str)))
    invert = attr.ib(default=False, validator=attr.validators.instance_of(bool))
    host = attr.ib(default=None, validator=_optional(str))
    remote_cli = attr.ib(default="quorrel-cli", validator=attr.validators.instance_of(str))
    remote_shell = attr.ib(default="cmd", validator=attr.validators.instance_of(str))
    lease = attr.ib(default=None, validator=_optional((int, float)))

    def board_key(self) -> Tuple[Any, ...]:
        """What one session is shared by: the host and the board's name."""
        return (self.host, self.description, self.serial, self.location)


class _Shared:
    """One session for one board, and the pins its drivers drove."""

    def __init__(self, board: Any) -> None:
        self.board = board
        self.users = 0
        self.driven: Set[str] = set()


_SESSIONS: Dict[Tuple[Any, ...], _Shared] = {}
_SESSIONS_LOCK = threading.Lock()


def _failure(error: BaseException) -> ExecutionError:
    """quorrel's own one line, as labgrid reports a driver's failure."""
    message = getattr(error, "message", None) or str(error) or type(error).__name__
    return ExecutionError(message)


def _open(pin: QuorrelPin) -> Any:
    """A session on the pin's board, written nothing: the pins are released one by one, by the
    drivers that drove them, so that a refused activation leaves the board as it was."""
    options: Dict[str, Any] = {"description": pin.description, "serial": pin.serial,
                               "location": pin.location, "release": False}
    if pin.host is not None:
        options.update(ssh=pin.host, remote_cli=pin.remote_cli, remote_shell=pin.remote_shell)
        if pin.lease is not None:
            options["lease"] = pin.lease
    return quorrel.Board(**options)


@target_factory.reg_driver
@attr.s(eq=False)
class QuorrelDigitalOutputDriver(Driver, DigitalOutputProtocol):
    """A QuorrelPin as a digital output: set(True) drives the pin high (low with invert), and
    get() reads its level from the board. Activation opens the board's session, or joins the one
    the board's other pins share; a board not attached, named ambiguously or in use, or a pin its
    chip does not have, fails it with quorrel's own words."""

    bindings = {"pin": "QuorrelPin"}

    def __attrs_post_init__(self) -> None:
        super().__attrs_post_init__()
        self._shared: Optional[_Shared] = None

    def on_activate(self) -> None:
        key = self.pin.board_key()
        with _SESSIONS_LOCK:
            shared = _SESSIONS.get(key)
            if shared is None or shared.board.closed:
                try:
                    shared = _Shared(_open(self.pin))
                except (quorrel.Error, ValueError, TypeError, OSError) as error:
                    raise _failure(error) from None
                _SESSIONS[key] = shared
            if self.pin.pin not in shared.board.pins:
                if shared.users == 0:
                    shared.board.close()
                    del _SESSIONS[key]
                raise ExecutionError(f"{self.pin.pin} is not a pin of the board "
                                     f"{shared.board.info['description']!r}: its pins are "
                                     f"{', '.join(shared.board.pins)}")
            shared.users += 1
            self._shared = shared

    def on_deactivate(self) -> None:
        shared, self._shared = self._shared, None
        if shared is None:
            return
        with _SESSIONS_LOCK:
            shared.users -= 1
            try:
                if self.pin.pin in shared.driven and not shared.board.closed:
                    shared.board.set(**{self.pin.pin: "in"})
            except quorrel.Error:
                pass  # a board that is gone holds nothing to release
            finally:
                shared.driven.discard(self.pin.pin)
                if shared.users == 0:
                    shared.board.close()
                    if _SESSIONS.get(self.pin.board_key()) is shared:
                        del _SESSIONS[self.pin.board_key()]

    @Driver.check_active
    @step(args=["status"])
    def set(self, status: bool) -> None:
        assert self._shared is not None
        level = "high" if bool(status) != self.pin.invert else "low"
        try:
            self._shared.board.set(**{self.pin.pin: level})
        except quorrel.Error as error:
            raise _failure(error) from None
        self._shared.driven.add(self.pin.pin)

    @Driver.check_active
    @step(result=True)
    def get(self) -> bool:
        assert self._shared is not None
        try:
            level = self._shared.board.read()[self.pin.pin]
        except quorrel.Error as error:
            raise _failure(error) from None
        return (level == "high") != self.pin.invert

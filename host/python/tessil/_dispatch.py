"""The late-bound door: a control created by programmatic identifier, members called by name."""

from __future__ import annotations

import json
from typing import Any, Callable

from . import _tessil
from ._library import LIBRARY


def _is_query(name: str) -> bool:
    """Whether a member only reads the control: the getters, which change nothing."""
    return name[:3].lower() == "get"


class Member:
    """One member of a control, bound to it: calling it calls the member by name."""

    __slots__ = ("_control", "_name", "_after")

    def __init__(self, control: _tessil.Control, name: str, after: Callable[[], None] | None = None) -> None:
        self._control = control
        self._name = name
        self._after = after

    def __call__(self, *arguments: Any) -> Any:
        if self._after is None:
            return self._control.call(self._name, *arguments)
        try:
            return self._control.call(self._name, *arguments)
        finally:
            # A failing member may still have changed what the control shows.
            self._after()

    def __repr__(self) -> str:
        return f"<tessil member {self._name}>"


class Dispatch:
    """A control created through the registry by its programmatic identifier.

    Every member of the control's dispatch interface is an attribute, found by name without
    regard to case: ``c.setTitle("Lecturas")``, ``c.getMaxY()``. The property puts also take
    assignment: ``c.setTitle = "Lecturas"``. Arguments are converted as the dispatch
    interface converts them (None is no object; sequences and numpy arrays are arrays of
    doubles, the outer index the first subscript, lower bounds 1; ``tessil.Array`` gives
    other lower bounds; DB-API cursors and ``tessil.SqliteQuery``/``PostgresQuery`` are
    recordsets). A failing call raises ``tessil.Error``; an unknown member raises
    ``tessil.MemberNotFound`` (error 438), which is also an AttributeError.

    A control answers only on the thread that created it; a call from another thread raises
    tessil.WrongThread and changes nothing.

    ``tessil.Curvetta`` is registered from the library beside this package when the registry
    (``$TESSIL_REGISTRY``, else ``~/.local/share/tessil/registry.json``) lacks it.
    """

    __slots__ = ("_control", "_after")

    def __init__(self, prog_id: str) -> None:
        object.__setattr__(self, "_control", _tessil.Control(prog_id, LIBRARY))
        object.__setattr__(self, "_after", None)

    @classmethod
    def _of(cls, control: _tessil.Control, after: Callable[[], None] | None = None) -> Dispatch:
        """The late-bound door to a control made otherwise (a Chart's own).

        ``after`` is called once each member call that may change the control has ended
        (every member but the getters), so that whoever shows the control repaints it.
        """
        dispatch = object.__new__(cls)
        object.__setattr__(dispatch, "_control", control)
        object.__setattr__(dispatch, "_after", after)
        return dispatch

    # Host operations: what a host does to the control it embeds, not members of it.

    def resize(self, width: float, height: float) -> None:
        """Gives the control its size in twips (15 to a pixel): the resize event."""
        self._control.resize(width, height)

    def show(self) -> None:
        """The show event."""
        self._control.show()

    def set_decimal_separator(self, separator: str) -> None:
        """Writes the tick labels with ``separator`` in place of the locale's."""
        self._control.set_decimal_separator(separator)
        if self._after is not None:
            self._after()

    def dump(self) -> dict[str, Any]:
        """The extents and every element's geometry, texts, colours and font size."""
        return json.loads(self._control.dump())

    def snapshot(self, path: str) -> None:
        """Writes the whole control, as a user sees it, as a PNG file."""
        self._control.save_picture(path, "png")

    def __getattr__(self, name: str) -> Member:
        if name.startswith("_"):
            raise AttributeError(name)
        if not self._control.has_member(name):
            # The name lookup itself raises the dispatch interface's error 438.
            self._control.call(name)
        return Member(self._control, name, None if _is_query(name) else self._after)

    def __setattr__(self, name: str, value: Any) -> None:
        if name.startswith("_") or not self._control.has_member(name):
            raise AttributeError(f"the control has no member {name!r} to assign")
        Member(self._control, name, self._after)(value)

    def __dir__(self) -> list[str]:
        return sorted(set(super().__dir__()) | set(self._control.member_names()))

    def __repr__(self) -> str:
        return "<tessil.Dispatch>"

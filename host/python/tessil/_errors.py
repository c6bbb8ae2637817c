"""The control's runtime errors: tessil.Error, with a subclass for each common number."""

from __future__ import annotations


class Error(Exception):
    """A failure of the control or of the component model, as the dispatch interface reports it.

    ``number`` is the runtime's error number, ``description`` its text and ``source`` the
    object that raised it. ``str(error)`` reads ``error 9: Subscript out of range``, as the
    call-script host prints it.
    """

    number: int
    description: str
    source: str

    def __init__(self, number: int, description: str, source: str = "tessil") -> None:
        super().__init__(number, description)
        self.number = number
        self.description = description
        self.source = source

    def __str__(self) -> str:
        return f"error {self.number}: {self.description}"


class Overflow(Error):
    """Error 6: a number outside its type's range, or a floating-point overflow."""


class OutOfMemory(Error):
    """Error 7: the data does not fit in memory."""


class SubscriptOutOfRange(Error):
    """Error 9: an array without the element or dimension a member reads."""


class DivisionByZero(Error):
    """Error 11: a division by zero (a table whose x values are all equal)."""


class TypeMismatch(Error):
    """Error 13: a value of a kind the member cannot convert."""


class FileError(Error):
    """Errors 52, 61, 70, 75 and 76: a file that cannot be written."""


class ObjectNotSet(Error):
    """Error 91: no object where one is needed (None for a recordset)."""


class InvalidUseOfNull(Error):
    """Error 94: a Null (None) value where a number or text is needed."""


class InvalidPropertyValue(Error):
    """Error 380: a value a property does not accept."""


class CannotCreateObject(Error):
    """Error 429: a programmatic identifier that is not registered, or a library that cannot load."""


class MemberNotFound(Error, AttributeError):
    """Error 438: the object has no member of that name (also an AttributeError)."""


class WrongNumberOfArguments(Error, TypeError):
    """Error 450: a member called with too many or too few arguments (also a TypeError)."""


class NoCurrentRecord(Error):
    """Error 3021: a recordset without records, or one moved past its end."""


class RecordsetSourceError(Error):
    """Error 3146: the database failed the query or lost its connection."""


class ItemNotFound(Error):
    """Error 3265: a field ordinal the records do not have."""


class WrongThread(Error):
    """A call from a thread other than the one that created the control, which answers only
    there: nothing was done. Its number is the component model's status 0x8001010E."""


# The component model's status for a call from the wrong thread, as a signed 32-bit number.
_WRONG_THREAD = 0x8001010E - (1 << 32)


_BY_NUMBER: dict[int, type[Error]] = {
    6: Overflow,
    7: OutOfMemory,
    9: SubscriptOutOfRange,
    11: DivisionByZero,
    13: TypeMismatch,
    52: FileError,
    61: FileError,
    70: FileError,
    75: FileError,
    76: FileError,
    91: ObjectNotSet,
    94: InvalidUseOfNull,
    380: InvalidPropertyValue,
    429: CannotCreateObject,
    438: MemberNotFound,
    450: WrongNumberOfArguments,
    3021: NoCurrentRecord,
    3146: RecordsetSourceError,
    3265: ItemNotFound,
    _WRONG_THREAD: WrongThread,
}


def error_class(number: int) -> type[Error]:
    """The class raised for an error number: its subclass, or Error itself."""
    return _BY_NUMBER.get(number, Error)

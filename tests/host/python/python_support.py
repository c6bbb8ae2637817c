"""Helpers the Python package's tests share."""

import tessil


def extents(c):
    """The four stored extents, in the order of the instance state."""
    return (c.getMaxX(), c.getMinX(), c.getMaxY(), c.getMinY())


def error_number(call, *arguments):
    """The number of the tessil.Error `call(*arguments)` raises, or None when it succeeds."""
    try:
        call(*arguments)
    except tessil.Error as error:
        return error.number
    return None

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


def errors_on_another_thread(calls):
    """What each of `calls` (a dict of name: call) raises when made from another thread."""
    import threading

    raised = {}

    def call_all():
        for name, call in calls.items():
            try:
                call()
            except tessil.Error as error:
                raised[name] = error

    other = threading.Thread(target=call_all)
    other.start()
    other.join()
    return raised

"""The command line's one error type."""


class UserError(Exception):
    """A problem with the user's files or arguments, reported in one line without a traceback."""

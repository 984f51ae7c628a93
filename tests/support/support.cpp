// Support library anchor.

# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Drives programs on terminals, for the checks and the benchmarks.

- Pty: a pseudo-terminal of a given size. Runs commands with it as their
  standard descriptors (and their controlling terminal), one or several at
  once, and reads all they send until they end, within a deadline; whatever
  is still running when it gives up, or when the check is ended, is killed.
- Tmux: a tmux server of its own, on a socket in a temporary folder of its
  own (-S, never a shared socket) and without a configuration file: sessions
  of a given size, keys, captures of the screen, the cursor, waiting until
  a condition holds or the screen settles. The server is killed and the
  folder removed on every path: at the end of the `with` block, on an
  exception, and on SIGTERM or SIGHUP, which become SystemExit.
- Cases: the "ok"/"FAIL" lines of a table of cases, where an exception
  fails its own case only, and the count at the end.
"""

import contextlib
import fcntl
import os
import platform
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

# How often the loops look again at what they wait for.
TURN_SECONDS = 0.01
POLL_SECONDS = 0.02
# Once a run has ended, how long its last bytes may take to come out.
DRAIN_SECONDS = 0.05
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGHUP)


class Timeout(TimeoutError):
    """A run, a tmux command or a wait that did not end in time."""


class Deadline:
    def __init__(self, seconds):
        self.seconds = seconds
        self.end = time.monotonic() + seconds

    def left(self):
        return max(0.0, self.end - time.monotonic())

    def passed(self):
        return time.monotonic() >= self.end


def exit_on_signals():
    """SIGTERM and SIGHUP raise SystemExit, so that `with` blocks and
    `finally` clauses still end what they started. Only in the main thread
    (Python sets handlers there alone), and never over a handler of the
    check's own."""
    for number in ENDING_SIGNALS:
        if signal.getsignal(number) in (signal.SIG_DFL, None):
            try:
                signal.signal(number, _exit_on_signal)
            except ValueError:  # not the main thread
                return


def _exit_on_signal(number, _frame):
    raise SystemExit("ended by %s" % signal.Signals(number).name)


@contextlib.contextmanager
def ending_signals_held():
    """Cleaning up is not cut short by a second signal: it comes after."""
    held = signal.pthread_sigmask(signal.SIG_BLOCK, ENDING_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, held)


def read_available(fd, wait=DRAIN_SECONDS):
    """All that can be read from fd until nothing more comes for `wait`
    seconds, the end of the file or an error (a terminal whose other side
    is closed)."""
    data = b""
    while select.select([fd], [], [], wait)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


class Closing:
    """Something that a `with` block closes at its end, on an exception
    too; from the first one made, SIGTERM and SIGHUP end the check through
    SystemExit, which closes it as well."""

    def __init__(self):
        exit_on_signals()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        raise NotImplementedError


# ------------------------------------------------------------------ pseudo-terminals


class Run:
    """A run on a pseudo-terminal: its exit status (negative for a signal;
    None when it had not ended by the deadline and was killed), all it sent
    to the terminal, and the seconds from its start to its end."""

    def __init__(self, status, output, seconds):
        self.status, self.output, self.seconds = status, output, seconds

    def ended(self):
        """The run, when it ended by itself; Timeout otherwise."""
        if self.status is None:
            raise Timeout("no end within the deadline; sent %r" % self.output[-200:])
        return self


def _kill(pid):
    # The process group too: the runs start sessions of their own.
    for kill in (os.killpg, os.kill):
        try:
            kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class _Ending:
    """Waits for one process to end without reaping it: a Popen is reaped
    by its own wait(), a forked child by whoever forked it. A pidfd wakes
    select() the moment it ends, where the system has them."""

    def __init__(self, process):
        self.process = process
        self.pid = process if isinstance(process, int) else process.pid
        self.fd, self.ended_at = None, None
        if hasattr(os, "pidfd_open"):
            try:
                self.fd = os.pidfd_open(self.pid)
            except OSError:
                pass

    def poll(self):
        if self.ended_at is None:
            try:
                ended = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            except ChildProcessError:  # already reaped
                ended = True
            if ended is not None:
                self.ended_at = time.perf_counter()
        return self.ended_at is not None

    def kill(self):
        _kill(self.pid)
        if not isinstance(self.process, int):
            self.process.wait()

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class Pty(Closing):
    """A pseudo-terminal of `columns` x `rows`. `master` is the terminal's
    side, `slave` the programs'."""

    def __init__(self, columns=80, rows=24):
        super().__init__()
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def close(self):
        for name in ("master", "slave"):
            fd = getattr(self, name)
            if fd is not None:
                os.close(fd)
                setattr(self, name, None)

    def settings(self):
        return termios.tcgetattr(self.slave)

    def pass_output_as_written(self):
        """No line-end translation: the master reads what was written."""
        settings = self.settings()
        settings[1] &= ~termios.OPOST
        termios.tcsetattr(self.slave, termios.TCSANOW, settings)

    def type(self, keys):
        os.write(self.master, keys)

    def spawn(self, command, env=None, controlling=True, preexec=None, stdout=None):
        """The command with the terminal as its three standard descriptors
        (standard output `stdout` instead, when given), in a session of its
        own, with the terminal as its controlling one unless asked otherwise
        (a terminal controls one session only); `preexec` runs in the child
        before the exec."""

        def in_child():
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec:
                preexec()

        return subprocess.Popen(command, stdin=self.slave,
                                stdout=self.slave if stdout is None else stdout,
                                stderr=self.slave, start_new_session=True, env=env,
                                preexec_fn=in_child)

    def read_until_exit(self, processes, deadline_seconds, on_output=None):
        """All that the terminal is sent until every process has ended, and
        when each ended (perf_counter), None for one killed at the deadline.
        A process is a Popen or the pid of a forked child. on_output, when
        given, is called on every turn of the loop (about every
        TURN_SECONDS) with what was read in it, b"" for nothing: it may
        answer the programs through type()."""
        endings = [_Ending(process) for process in processes]
        deadline = Deadline(deadline_seconds)
        output = b""
        try:
            while not all([ending.poll() for ending in endings]):
                if deadline.passed():
                    break
                waiting = [self.master] + [e.fd for e in endings
                                           if e.fd is not None and e.ended_at is None]
                ready = select.select(waiting, [], [], min(TURN_SECONDS, deadline.left()))[0]
                data = b""
                if self.master in ready:
                    try:
                        data = os.read(self.master, 65536)
                    except OSError:
                        pass
                output += data
                if on_output:
                    on_output(data)
        finally:
            for ending in endings:
                if ending.ended_at is None:
                    ending.kill()
                ending.close()
        return output + read_available(self.master), [e.ended_at for e in endings]

    def _runs(self, commands, deadline_seconds, on_output=None, **spawn_options):
        """The processes of the commands started together, all they sent and
        when each ended; none of them is left running or unreaped."""
        processes = []
        try:
            for command in commands:
                processes.append(self.spawn(command, **spawn_options))
            output, ended = self.read_until_exit(processes, deadline_seconds, on_output)
        finally:
            for process in processes:
                if process.poll() is None:
                    _kill(process.pid)
                process.wait()
        return processes, output, ended

    def run_together(self, commands, deadline_seconds, **spawn_options):
        """Several commands at once: their statuses (None: killed at the
        deadline) and all they sent."""
        processes, output, ended = self._runs(commands, deadline_seconds, **spawn_options)
        return [p.returncode if end is not None else None
                for p, end in zip(processes, ended)], output

    def run(self, command, deadline_seconds, typed_ahead=b"", on_output=None, **spawn_options):
        """One command, with `typed_ahead` typed before it starts."""
        if typed_ahead:
            self.type(typed_ahead)
        started = time.perf_counter()
        (process,), output, (ended,) = self._runs([command], deadline_seconds, on_output,
                                                  **spawn_options)
        if ended is None:
            return Run(None, output, time.perf_counter() - started)
        return Run(process.returncode, output, ended - started)


def run_on_pty(command, columns=80, rows=24, deadline_seconds=60, **run_options):
    """One command on a pseudo-terminal of its own (Pty.run)."""
    with Pty(columns, rows) as pty:
        return pty.run(command, deadline_seconds, **run_options)


# ------------------------------------------------------------------ tmux


class Tmux(Closing):
    """A tmux server of its own. `folder` is a temporary folder of its own
    that holds the socket; a check may keep its scratch files there too.
    Both go at close(): at the end of a `with` block, on an exception, on
    SIGTERM and SIGHUP."""

    def __init__(self, prefix="vorka-tmux-", command_timeout=60):
        super().__init__()
        self.command_timeout = command_timeout
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.socket = os.path.join(self.folder, "tmux.socket")

    def close(self):
        if self.folder is None:
            return
        with ending_signals_held():
            try:
                self.command("kill-server", check=False)
            except Timeout:
                pass
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def command(self, *args, check=True, timeout=None):
        """One tmux command on this server; its standard output."""
        timeout = timeout or self.command_timeout
        try:
            done = subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null", *args],
                                  capture_output=True, timeout=timeout, text=True,
                                  encoding="utf-8", errors="replace", check=False)
        except subprocess.TimeoutExpired:
            raise Timeout("tmux %s: no answer within %d s" % (args[0], timeout)) from None
        if check and done.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def new_session(self, shell_command, columns, rows, cwd=None):
        """A detached session of the size running the shell command."""
        self.command("new-session", "-d", "-x", str(columns), "-y", str(rows),
                     *(["-c", cwd] if cwd else []), shell_command)

    def send_keys(self, keys, literal=True):
        self.command("send-keys", *(["-l"] if literal else []), keys)

    def capture(self, colours=False, joined=False, history=False, row=None):
        """The pane's rows: with colours (-e), with wrapped lines joined
        (-J), with the scrollback (-S -), or only the screen row `row`."""
        args = ["capture-pane", "-p"]
        args += ["-e"] if colours else []
        args += ["-J"] if joined else []
        args += ["-S", "-"] if history else []
        args += ["-S", str(row), "-E", str(row)] if row is not None else []
        return self.command(*args).split("\n")[:-1]

    def cursor(self):
        return tuple(int(n) for n in self.command(
            "display-message", "-p", "#{cursor_x} #{cursor_y}").split())

    def wait_for(self, channel, timeout):
        """Until `tmux wait-for -S channel` is run (or was, unwaited)."""
        self.command("wait-for", channel, timeout=timeout)

    def wait_until(self, condition, timeout, what):
        """condition()'s first true value; Timeout naming `what` when it
        has none within `timeout` seconds."""
        deadline = Deadline(timeout)
        while True:
            value = condition()
            if value:
                return value
            if deadline.passed():
                raise Timeout("%s: not within %d s" % (what, timeout))
            time.sleep(POLL_SECONDS)

    def settled(self, read, settle_seconds, timeout, what="the screen"):
        """What read() gives once it has stayed the same for settle_seconds:
        tmux may not have drawn yet all that a program sent before it
        ended."""
        deadline = Deadline(timeout)
        last, since = read(), time.monotonic()
        while not deadline.passed():
            time.sleep(POLL_SECONDS)
            value = read()
            if value != last:
                last, since = value, time.monotonic()
            elif time.monotonic() - since >= settle_seconds:
                return value
        raise Timeout("%s did not settle within %d s" % (what, timeout))


# ------------------------------------------------------------------ cases


def guarded(run, *args):
    """The failures of one case; an exception is one failure, not the end."""
    try:
        return run(*args)
    except Exception as error:  # pylint: disable=broad-except
        return ["%s: %s" % (type(error).__name__, error)]


class Cases:
    """The report of a check's cases: "ok   TITLE", or "FAIL TITLE" with
    each failure indented below it, and the count at the end.

    VORKA_CASE, a regular expression, runs only the cases whose titles it
    matches (searched anywhere in the title): `VORKA_CASE='one row' ctest
    -R '^terminal$'`. Matching no case fails, and so does a filter in the
    full run (VORKA_FULL_RUN=1), where every case must run."""

    def __init__(self):
        self.passed = self.failed = self.left_out = 0
        pattern = os.environ.get("VORKA_CASE", "")
        self.wanted = re.compile(pattern) if pattern else None

    def chosen(self, title):
        """Whether the case is to run; one left out is counted."""
        if self.wanted is None or self.wanted.search(title):
            return True
        self.left_out += 1
        return False

    def report(self, title, failures):
        """Prints the case; whether it failed."""
        print("%s %s" % ("FAIL" if failures else "ok  ", title))
        for failure in failures:
            print("     " + failure.replace("\n", "\n     "))
        if failures:
            self.failed += 1
        else:
            self.passed += 1
        return bool(failures)

    def run(self, title, case, *args):
        """Runs the case guarded and reports it; its failures. A case that
        VORKA_CASE leaves out does not run and has none."""
        if not self.chosen(title):
            return []
        failures = guarded(case, *args)
        self.report(title, failures)
        return failures

    def exit_status(self):
        ran = self.passed + self.failed
        print("%d of %d cases passed" % (self.passed, ran))
        if self.wanted is not None:
            print("%d cases left out by VORKA_CASE=%r" % (self.left_out, self.wanted.pattern))
            if os.environ.get("VORKA_FULL_RUN") == "1":
                print("FAIL: VORKA_CASE leaves cases out, which the full run allows no check")
                return 1
            if ran == 0:
                print("FAIL: VORKA_CASE=%r matches no case" % self.wanted.pattern)
                return 1
        return 1 if self.failed else 0


def skip(reason):
    """The skip of a check (tests/run_check.sh): its line and status."""
    print("SKIP: " + reason)
    return 125


# ELF e_machine of the processors that `platform.machine()` names.
ELF_MACHINES = {"x86_64": 62, "amd64": 62, "aarch64": 183, "arm64": 183, "i686": 3, "i386": 3,
                "riscv64": 243}


def not_native_reason(program):
    """None when the program is an ELF file for this machine's processor;
    otherwise why it cannot be measured natively here."""
    try:
        with open(program, "rb") as f:
            header = f.read(20)
    except OSError as error:
        return "cannot read %s: %s" % (program, error.strerror)
    if header[:4] != b"\x7fELF" or len(header) < 20:
        return "%s is not an ELF program (a script or an emulator's wrapper?)" % program
    order = "little" if header[5] == 1 else "big"
    machine = int.from_bytes(header[18:20], order)
    host = platform.machine()
    if ELF_MACHINES.get(host) != machine:
        return "%s is not a program for this machine's processor (%s)" % (program, host)
    return None

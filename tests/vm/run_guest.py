"""Boots a guest test program as PID 1 and returns its tests' status.

  run_guest.py PROGRAM [--far NAME]... [--module NAME[ PARAMS]]...
               [--file GUEST_PATH=HOST_PATH]... [--kernel-arg ARG]...
               [--qemu ARG]... [-- GUEST ARGS]

--far NAME gives the guest a chardev NAME whose far end the host holds, for
a device given with --qemu (-device isa-serial,chardev=NAME, say).
--file puts another program (or any file) into the guest, executable.
TESTRS232_VM_KVM=1 runs under KVM instead of TCG, where KVM works."""

import argparse
import sys

from machine import Machine


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--far", action="append", default=[])
    parser.add_argument("--module", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--kernel-arg", action="append", default=[])
    parser.add_argument("--qemu", action="append", default=[])
    parser.add_argument("--memory", type=int, default=256, help="MB")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds for the whole run")
    own = sys.argv[1:]
    guest_args = []
    if "--" in own:
        guest_args = own[own.index("--") + 1:]
        own = own[:own.index("--")]
    arguments = parser.parse_args(own)
    machine = Machine(arguments.program, far_ends=arguments.far, modules=arguments.module,
                      qemu_args=arguments.qemu, kernel_args=arguments.kernel_arg,
                      guest_args=guest_args, files=dict(f.split("=", 1) for f in arguments.file), memory_mb=arguments.memory, timeout=arguments.timeout)
    return machine.run()


if __name__ == "__main__":
    sys.exit(main())
